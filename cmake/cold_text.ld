/* Added to the linker's own script (INSERT): code that hardly ever runs in a section after
   the program's text, so that the code that does run lies together in fewer pages. GCC
   puts the cold parts of functions (error paths, code after a throw) in .text.unlikely;
   the C++ runtime's name demangler serves only the message of std::terminate. */
SECTIONS
{
  .text.cold : {
    *(.text.unlikely .text.*_unlikely .text.unlikely.*)
    *libstdc++.a:cp-demangle.o(.text .text.*)
  }
}
INSERT AFTER .text;
