#include "store/name_match.h"

#include <algorithm>
#include <cstdint>

#include "screen/cp437.h"

namespace telvora {

bool NameContains(std::string_view name, std::string_view text) {
  const auto same = [](char a, char b) {
    return UpperCase(static_cast<uint8_t>(a)) == UpperCase(static_cast<uint8_t>(b));
  };
  return std::search(name.begin(), name.end(), text.begin(), text.end(), same) != name.end() ||
         text.empty();
}

}  // namespace telvora
