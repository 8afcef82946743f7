// Works out the bytes that bring a terminal from what it shows to a new picture: only the
// cells that changed, the shortest cursor moves, and colour changes only where needed.
// The terminal's state (colours, attributes, cursor) is kept from one update to the next,
// so a typed character in an input field costs the character alone. Pure: the control
// strings of the terminal are given.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace telvora {

// How a cell is drawn. A colour of -1 is the terminal's default.
struct Rendition {
  short foreground = -1;
  short background = -1;
  bool bold = false;
  bool reverse = false;
  bool underline = false;
  bool line_drawing = false;  // the character is from the terminal's line-drawing set
  bool operator==(const Rendition&) const = default;
};

struct OutCell {
  char32_t ch = ' ';
  Rendition rendition;
  bool operator==(const OutCell&) const = default;
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<OutCell> cells;  // row by row
  bool cursor_visible = false;
  int cursor_row = 0;  // from 0
  int cursor_column = 0;

  Picture() = default;
  Picture(int w, int h, OutCell blank = {}) : width(w), height(h), cells(w * h, blank) {}
  OutCell& At(int row, int column) { return cells[row * width + column]; }
  const OutCell& At(int row, int column) const { return cells[row * width + column]; }
};

// The terminal's control strings (from terminfo). Empty strings or functions: not available.
struct TerminalCodes {
  std::function<std::string(int row, int column)> move;  // from 0
  std::function<std::string(int count)> right;
  std::function<std::string(int colour)> foreground;
  std::function<std::string(int colour)> background;
  std::string reset;  // all attributes and colours off
  std::string bold, reverse, underline;
  std::string line_drawing_on, line_drawing_off;
  std::string clear;  // clears the screen and puts the cursor at the top-left
  std::string hide_cursor, show_cursor;
  bool erase_in_colour = false;  // clearing fills with the current background
  bool last_cell_safe = true;    // writing the bottom-right cell does not scroll the screen
  bool utf8 = true;              // characters go out as UTF-8, else as single bytes
};

class ScreenWriter {
 public:
  explicit ScreenWriter(TerminalCodes codes) : codes_(std::move(codes)) {}

  // The terminal's contents are unknown: the next update clears it and sends everything.
  void Invalidate() { full_ = true; }
  // The bytes that make the terminal show `picture`.
  std::string Update(const Picture& picture);
  // The cursor's visibility as last sent, if known.
  std::optional<bool> cursor_visible() const { return cursor_visible_; }

 private:
  void SetRendition(const Rendition& wanted, std::string* out);
  void MoveTo(int row, int column, std::string* out);
  void PutGlyph(char32_t ch, std::string* out) const;

  TerminalCodes codes_;
  bool full_ = true;
  Picture shown_;
  std::optional<Rendition> current_;  // the terminal's rendition, if known
  std::optional<bool> line_drawing_;  // whether the line-drawing set is selected, if known
  std::optional<bool> cursor_visible_;
  bool cursor_known_ = false;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
};

}  // namespace telvora
