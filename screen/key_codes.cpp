/*
 * Folds PC scan codes into named key codes; a scan code outside the listed ranges gives nothing.
 */
#include "screen/key_codes.h"

namespace telvora {

std::optional<KeyCode> FoldScanCode(uint8_t s) {
  const bool shifted_by_128 = s == 15 || (s >= 16 && s <= 25) || (s >= 30 && s <= 38) ||
                              (s >= 44 && s <= 50) || (s >= 59 && s <= 68) ||
                              (s >= 71 && s <= 73) || s == 75 || s == 77 || (s >= 79 && s <= 127);
  // Scan code 72 becomes 256 + 200, which is key::kUp.
  if (shifted_by_128) return key::Named(static_cast<uint8_t>(s + 128));
  // Adding 6 starts these at 134, just past the mouse actions.
  if (s >= 128 && s <= 140) return key::Named(static_cast<uint8_t>(s + 6));
  return std::nullopt;
}

}  // namespace telvora
