// What a keyboard, a mouse or the system delivers to the program, in PC terms.
#pragma once

#include <cstdint>

namespace telvora {

enum class EventKind : uint8_t {
  Character,    // an ordinary key: `code` is its code page 437 character (Ctrl-C is 3)
  Extended,     // a function or cursor key: `code` is its PC scan code
  MouseMove,    // the pointer is now at `column`, `row`
  MouseButton,  // a button was pressed: `code` is kLeftButton or kRightButton, at `column`,
                // `row` (0 where the host does not know where)
  Hangup,       // SIGTERM or SIGHUP: end the program like the break key
  Unheld,       // a typed character that code page 437 cannot hold as text; `code` is 0
};

constexpr uint8_t kLeftButton = 0;
constexpr uint8_t kRightButton = 1;
constexpr uint8_t kCtrlC = 3;

struct InputEvent {
  EventKind kind = EventKind::Character;
  uint8_t code = 0;
  int column = 0;
  int row = 0;

  bool IsKeyboard() const {
    return kind == EventKind::Character || kind == EventKind::Unheld || kind == EventKind::Extended;
  }
  bool IsMouse() const { return kind == EventKind::MouseMove || kind == EventKind::MouseButton; }
  bool operator==(const InputEvent&) const = default;

  static InputEvent Char(uint8_t c) { return {EventKind::Character, c, 0, 0}; }
  static InputEvent Unheld() { return {EventKind::Unheld, 0, 0, 0}; }
  static InputEvent Scan(uint8_t s) { return {EventKind::Extended, s, 0, 0}; }
  static InputEvent Move(int column, int row) { return {EventKind::MouseMove, 0, column, row}; }
  static InputEvent Button(uint8_t b, int column = 0, int row = 0) {
    return {EventKind::MouseButton, b, column, row};
  }
  static InputEvent Hang() { return {EventKind::Hangup, 0, 0, 0}; }
};

// PC scan codes of the extended keys the terminal side produces.
namespace scan {
constexpr uint8_t kShiftTab = 15;
constexpr uint8_t kF1 = 59;  // F1..F10 are 59..68
constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77;
constexpr uint8_t kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
constexpr uint8_t kShiftF1 = 84, kCtrlF1 = 94, kAltF1 = 104;
constexpr uint8_t kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlPgDn = 118;
constexpr uint8_t kCtrlHome = 119, kAlt1 = 120, kCtrlPgUp = 132;
constexpr uint8_t kF11 = 133, kF12 = 134, kShiftF11 = 135, kShiftF12 = 136;
constexpr uint8_t kCtrlF11 = 137, kCtrlF12 = 138, kAltF11 = 139, kAltF12 = 140;
constexpr uint8_t kCtrlUp = 141, kCtrlDown = 145, kCtrlIns = 146, kCtrlDel = 147;
constexpr uint8_t kAltHome = 151, kAltUp = 152, kAltPgUp = 153, kAltLeft = 155;
constexpr uint8_t kAltRight = 157, kAltEnd = 159, kAltDown = 160, kAltPgDn = 161;
constexpr uint8_t kAltIns = 162, kAltDel = 163;
}  // namespace scan

}  // namespace telvora
