// The key codes of GetKeyCode. A typed character is its code page 437 byte, 0 to 255; an
// extended key or a mouse action has a named code from 256 up, so that no typed character
// can ever equal one. A named code is kNamed plus the key's one-byte folded code: the
// extended keys fold from their scan codes into 128 and up, the mouse actions are 128 to 133.
#pragma once

#include <cstdint>
#include <optional>

namespace telvora {

using KeyCode = uint16_t;

namespace key {
constexpr KeyCode kNamed = 256;
constexpr KeyCode Named(uint8_t folded) {
  return static_cast<KeyCode>(kNamed + folded);
}

// Typed characters the readers name.
constexpr KeyCode kBackspace = 8, kEnter = 13, kEscape = 27;

constexpr KeyCode kMouseUp = Named(128), kMouseDown = Named(129), kMouseLeft = Named(130);
constexpr KeyCode kMouseRight = Named(131), kRightButton = Named(132), kLeftButton = Named(133);
constexpr KeyCode kAltD = Named(160), kF1 = Named(187), kAlt1 = Named(248);
constexpr KeyCode kHome = Named(199), kUp = Named(200), kLeft = Named(203), kRight = Named(205);
constexpr KeyCode kEnd = Named(207), kDown = Named(208), kIns = Named(210), kDel = Named(211);
// A typed character that code page 437 cannot hold (or holds only as a control code).
constexpr KeyCode kUnheldChar = 2 * kNamed;
}  // namespace key

// Whether `code` is a typed code page 437 character, as opposed to a named key or a
// character that is not held.
constexpr bool IsTypedChar(KeyCode code) {
  return code < key::kNamed;
}

// The code of an extended key with PC scan code `scan`, or nothing for a key that is dropped.
std::optional<KeyCode> FoldScanCode(uint8_t scan);

}  // namespace telvora
