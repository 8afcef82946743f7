// UTF-8 text made code page 437 text. What code page 437 cannot hold is romanised by ICU's
// transliteration (romaniser.h), loaded the first time a text needs it: 王小明 becomes
// "Wang Xiao Ming", Иван Петров "Ivan Petrov", Łódź "Lódz" (ó is a letter of the code page).
// Where ICU cannot be loaded, the C library's iconv transliterates instead, character by
// character ("Ł" becomes "L", "€" becomes "EUR", 王 a '?').
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace telvora {

struct Cp437Text {
  std::string text;  // code page 437 bytes
  // True where `text` is not the UTF-8 text character for character: a romanisation, a
  // transliteration, a '?', or a control character (a line end, a tab) made a blank.
  bool changed = false;
  // True where ICU romanised some of it (a name in another script: the book holds its
  // Latin form, which the card's own name is not).
  bool romanised = false;
  // The characters (UTF-8) that have no code page 437 form nor a transliteration and became
  // '?' in `text` (or, left over by a romanisation as a modifier letter or mark, were left
  // out), each once, in their order; a byte that starts no UTF-8 character is shown as
  // "\xNN".
  std::string unmapped;
  // Where some of it wanted romanising but ICU could not be loaded, so iconv transliterated
  // it: one line that says why ("cannot load libicui18n.so.72: ..."); else empty.
  std::string romaniser_missing;
};

enum class Romanising {
  WhereLoaded,  // ICU where it can be loaded, else iconv
  Never,        // iconv alone
};

// Converts as in the locale C.UTF-8 whatever the process's locale: glibc's transliteration
// follows LC_CTYPE, and the C locale knows next to none. Line ends (CRLF counts as one),
// tabs and the other control characters become one blank each, as a field holds no
// control character. A text that code page 437 holds whole comes back as it is, and never
// loads ICU.
//
// Romanising: the text is first composed (NFC); each run of characters that code page 437
// lacks (with the Greek letters it has, where they stand beside Greek ones it lacks, so
// that a Greek word is romanised whole) goes through ICU's Any-Latin and Latin-ASCII, so a
// Latin letter the code page holds (ó, Æ, ñ) stays and every other comes out plain; the
// words of a script without capitals (Han, Hangul, Arabic, kana) get capitals. Japanese in
// kanji is read as Chinese: ICU has no Japanese reading.
//
// With `enough`, the conversion stops once the text is longer than that (a field cut to it
// needs no more, and a name of megabytes costs no more than one of a field's length);
// `changed` and `unmapped` then tell of what was converted.
Cp437Text Utf8ToCp437(std::string_view utf8, Romanising romanising = Romanising::WhereLoaded,
                      size_t enough = static_cast<size_t>(-1));

}  // namespace telvora
