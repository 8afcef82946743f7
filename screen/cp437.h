// Code page 437, the PC's text-mode character set, and its Unicode equivalents.
#pragma once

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

}  // namespace telvora
