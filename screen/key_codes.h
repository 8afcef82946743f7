// One-byte key codes of GetKeyCode: ordinary keys give their character, extended keys
// and mouse actions are folded into the codes 128 and up.
#pragma once

#include <cstdint>
#include <optional>

namespace telvora {

namespace key {
constexpr uint8_t kBackspace = 8, kEnter = 13, kEscape = 27;
constexpr uint8_t kMouseUp = 128, kMouseDown = 129, kMouseLeft = 130, kMouseRight = 131;
constexpr uint8_t kRightButton = 132, kLeftButton = 133;
constexpr uint8_t kAltD = 160, kF1 = 187;
constexpr uint8_t kHome = 199, kUp = 200, kLeft = 203, kRight = 205, kEnd = 207, kDown = 208;
constexpr uint8_t kIns = 210, kDel = 211;
}  // namespace key

// The code of an extended key with PC scan code `scan`, or nothing for a key that is dropped.
std::optional<uint8_t> FoldScanCode(uint8_t scan);

}  // namespace telvora
