// UTF-8 text made code page 437 text by the C library's iconv, with its transliteration
// ("Ł" becomes "L", "€" becomes "EUR") where a character has no code page 437 form.
#pragma once

#include <string>
#include <string_view>

namespace telvora {

struct Cp437Text {
  std::string text;  // code page 437 bytes
  // True where `text` is not the UTF-8 text character for character: a transliteration, a
  // '?', or a control character (a line end, a tab) made a blank.
  bool changed = false;
  // The characters (UTF-8) that have no code page 437 form nor a transliteration and became
  // '?' in `text`, each once, in their order; a byte that starts no UTF-8 character is
  // shown as "\xNN".
  std::string unmapped;
};

// Converts as in the locale C.UTF-8 whatever the process's locale: glibc's transliteration
// follows LC_CTYPE, and the C locale knows next to none. Line ends (CRLF counts as one),
// tabs and the other control characters become one blank each, as a field holds no
// control character.
Cp437Text Utf8ToCp437(std::string_view utf8);

}  // namespace telvora
