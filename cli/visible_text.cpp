/*
 * Decodes the text one UTF-8 character at a time, copies the valid ones that are not controls, and
 * passes the bytes of the rest to AppendEscaped.
 */
#include "cli/visible_text.h"

#include <cstdint>

#include "screen/cp437.h"

namespace telvora {
namespace {

bool IsControl(char32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
}

void AppendEscaped(std::string_view bytes, std::string* out) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : bytes) {
    // Unsigned first: where char is signed, 0xC2 would be negative and index outside kHex.
    const auto byte = static_cast<uint8_t>(c);
    *out += "\\x";
    *out += kHex[byte >> 4];
    *out += kHex[byte & 0x0F];
  }
}

}  // namespace

std::string VisibleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const Utf8Char next = DecodeUtf8Char(text);
    const std::string_view bytes = text.substr(0, next.length);
    if (next.status == Utf8Char::Status::Valid && !IsControl(next.code_point)) {
      out += bytes;
    } else {
      // U+0085 is valid UTF-8 but a control, so both its bytes come out: \xc2\x85.
      AppendEscaped(bytes, &out);
    }
    text.remove_prefix(next.length);
  }
  return out;
}

}  // namespace telvora
