#include "store/name_match.h"

#include <algorithm>
#include <cstdint>

#include "screen/cp437.h"

namespace telvora {
namespace {

// The capital of a letter that has one in code page 437; every other character as it is.
uint8_t Folded(uint8_t ch) {
  switch (ch) {
    case 0x87:  // ç
      return 0x80;
    case 0x81:  // ü
      return 0x9A;
    case 0x82:  // é
      return 0x90;
    case 0x84:  // ä
      return 0x8E;
    case 0x86:  // å
      return 0x8F;
    case 0x91:  // æ
      return 0x92;
    case 0x94:  // ö
      return 0x99;
    case 0xA4:  // ñ
      return 0xA5;
    case 0xE5:  // σ
      return 0xE4;
    case 0xED:  // φ
      return 0xE8;
    default:
      return UpperCase(ch);
  }
}

}  // namespace

bool NameContains(std::string_view name, std::string_view text) {
  const auto same = [](char a, char b) {
    return Folded(static_cast<uint8_t>(a)) == Folded(static_cast<uint8_t>(b));
  };
  return std::search(name.begin(), name.end(), text.begin(), text.end(), same) != name.end() ||
         text.empty();
}

}  // namespace telvora
