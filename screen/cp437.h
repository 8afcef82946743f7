// Code page 437, the PC's text-mode character set, and its Unicode equivalents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace telvora {

char32_t Cp437ToUnicode(uint8_t ch);
// The code page 437 character that shows `code_point`, if there is one.
std::optional<uint8_t> UnicodeToCp437(char32_t code_point);
void AppendUtf8(char32_t code_point, std::string* out);
// A code page 437 text as UTF-8.
std::string Cp437ToUtf8(std::string_view text);

// The character at the front of a UTF-8 text.
struct Utf8Char {
  enum class Status : uint8_t {
    Valid,      // the first `length` bytes encode `code_point`
    Invalid,    // the first `length` bytes (one or more) start no character: skip them
    Truncated,  // the whole text (`length` bytes) begins a character whose rest is missing
  };
  Status status;
  size_t length;
  char32_t code_point;  // when Valid
};
// Decodes one character, refusing what UTF-8 forbids: stray continuation bytes, overlong
// forms, the surrogates D800 to DFFF and values above 10FFFF. A refused form counts as its
// longest valid-looking start, so that what follows it is decoded on its own. An empty text
// is Truncated with length 0.
Utf8Char DecodeUtf8Char(std::string_view text);

// The capital of a letter a to z; every other character, the accented ones included, as
// it is. The one case rule of the program: searches, the help word and the menu keys.
uint8_t UpperCase(uint8_t ch);

}  // namespace telvora
