// The 80 x 25 text screen: one code page 437 byte and one colour attribute per cell,
// plus the cursor. Everything the program shows is drawn here first; a host presents it.
#pragma once

#include <array>
#include <cstdint>

namespace telvora {

constexpr int kColumns = 80;
constexpr int kRows = 25;

// A colour attribute is background * 16 + foreground (PC text colours).
constexpr uint8_t Attr(int foreground, int background) {
  return static_cast<uint8_t>(((background & 0x0F) << 4) | (foreground & 0x0F));
}
constexpr int ForegroundOf(uint8_t attr) {
  return attr & 0x0F;
}
constexpr int BackgroundOf(uint8_t attr) {
  return (attr >> 4) & 0x0F;
}

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = Attr(7, 0);
  bool operator==(const Cell&) const = default;
};

enum class CursorShape : uint8_t { Hidden, Underline, HalfBlock };

struct Cursor {
  int column = 1;
  int row = 1;
  CursorShape shape = CursorShape::Underline;
  bool operator==(const Cursor&) const = default;
};

class ScreenModel {
 public:
  static bool OnScreen(int column, int row) {
    return column >= 1 && column <= kColumns && row >= 1 && row <= kRows;
  }
  // Coordinates are 1-based; callers keep them on the screen.
  Cell& At(int column, int row) { return cells_[Index(column, row)]; }
  const Cell& At(int column, int row) const { return cells_[Index(column, row)]; }

  Cursor& cursor() { return cursor_; }
  const Cursor& cursor() const { return cursor_; }

  void Fill(Cell cell) { cells_.fill(cell); }
  // Moves rows 2..25 up one row and blanks row 25 in the given attribute.
  void ScrollUp(uint8_t attr);

  bool operator==(const ScreenModel&) const = default;

 private:
  static int Index(int column, int row) { return (row - 1) * kColumns + (column - 1); }

  std::array<Cell, kColumns * kRows> cells_{};
  Cursor cursor_{};
};

}  // namespace telvora
