// Works out the bytes that bring a terminal from what it shows to a new picture: only the
// cells that changed, the shortest cursor moves by the terminal's own strings, colour
// changes only of what changes, blanks erased and runs repeated where that is shorter;
// short runs in a rendition of their own may go out in a second pass, together.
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

// A colour of a rendition: -1 the terminal's default, 0-255 a number of its palette, or a
// red, green and blue of their own (0xRRGGBB) marked with kDirectColour.
constexpr int kDirectColour = 1 << 24;
constexpr int DirectColour(uint32_t rgb) {
  return kDirectColour | static_cast<int>(rgb & 0xFFFFFF);
}

// How a cell is drawn.
struct Rendition {
  int foreground = -1;
  int background = -1;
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
// Every movement keeps the other coordinate; none of them may scroll or wrap (a line feed
// that the terminal line turns into a return and a line feed is not a `down1`).
struct TerminalCodes {
  std::function<std::string(int row, int column)> move;  // from 0
  std::string home;                                      // to the top-left cell
  std::function<std::string(int column)> column;         // to a column of the row, from 0
  std::function<std::string(int row)> row;               // to a row, the column kept
  std::function<std::string(int count)> right, left, up, down;
  std::string right1, left1, up1, down1;  // one step
  std::string carriage_return;
  std::function<std::string(int colour)> foreground;  // a colour as Rendition has them
  std::function<std::string(int colour)> background;
  std::string reset;  // all attributes and colours off
  std::string bold, reverse, underline;
  // The line-drawing set on and off; off alone: the set is never selected, but the reset's
  // part that selects the normal set is known.
  std::string line_drawing_on, line_drawing_off;
  std::string clear;       // clears the screen and puts the cursor at the top-left
  std::string erase_line;  // blanks from the cursor to the end of the row
  std::function<std::string(int count)> erase;   // blanks `count` cells from the cursor
  std::function<std::string(int count)> repeat;  // the character just written `count` times more
  std::string hide_cursor, show_cursor;
  bool erase_in_colour = false;  // clearing and erasing fill with the current background
  bool auto_margins = true;      // a character in the last column sends the next to the next row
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
  std::optional<bool> cursor_visible() const { return state_.cursor_visible; }

 private:
  // What the terminal has selected: its rendition and character set, where known.
  struct Modes {
    std::optional<Rendition> rendition;
    std::optional<bool> line_drawing;
  };
  // What the terminal shows and has selected: all that drawing changes.
  struct State {
    Picture shown;
    Modes modes;
    std::optional<bool> cursor_visible;
    // Where the next character written lands, if known; and whether the cursor itself is
    // there, for relative movements and erasing (not so after the last column).
    bool next_known = false;
    bool cursor_known = false;
    int cursor_row = 0;
    int cursor_column = 0;
  };
  // The clearing that a full update starts with.
  std::string Clear(const Picture& picture);
  // The rest of an update: the cells row by row, those marked in `deferred` in a second
  // pass after the others, and then the cursor; given up (cut short, the state unfinished)
  // once the bytes reach `limit`.
  std::string Draw(const Picture& picture, const std::vector<bool>& deferred,
                   size_t limit = std::string::npos);
  // Short runs of changed cells in a rendition that neither neighbour on the row has, as
  // cell indices by rendition, the most cells first: candidates for the second pass.
  std::vector<std::vector<int>> Islands(const Picture& picture) const;
  // `picture` for the first pass, in `first`: a deferred cell holds a blank in the
  // rendition of the cell before it where that one is written too (a byte, no change of
  // colours), else what the terminal shows there (nothing to write).
  void FirstPass(const Picture& picture, const std::vector<bool>& deferred, Picture* first) const;
  // The cells that differ from what the terminal shows, row by row, until `out` reaches
  // `limit` bytes.
  void WriteCells(const Picture& picture, size_t limit, std::string* out);
  // After the character just written at (`row`, `column`): the rest of its run as repeats
  // where that is shorter; the last column done.
  int RepeatRun(const Picture& picture, int row, int column, std::string* out);
  void PlaceCursor(const Picture& picture, std::string* out);
  // The codes that take `modes` to `wanted`, with the attribute and colour sequences of
  // the same kind joined into one.
  std::string RenditionCodes(const Rendition& wanted, Modes* modes) const;
  // The shortest movement from the known cursor (or an absolute one) to a cell.
  std::string Movement(int row, int column) const;
  // The bytes that bring the cursor to a cell in `rendition`: a movement, or the cells on
  // the way written again where that is shorter. `place`: the cursor is to be shown there,
  // not only write there.
  void Reach(int row, int column, const Rendition& rendition, bool place, std::string* out);
  // Blanks from (`row`, `column`) in `rendition` by erasing instead of writing, where that
  // is shorter; the number of cells done (0: none).
  int EraseBlanks(const Picture& picture, int row, int column, const Rendition& rendition,
                  std::string* out);
  // The rendition to write a blank in: any with its background will do, so the cheapest
  // from the terminal's now and towards the next cell to write.
  Rendition BlankRendition(const Picture& picture, int row, int column) const;
  // The cursor has written the cell (`row`, `column`).
  void Advance(int row, int column);
  void PutGlyph(char32_t ch, std::string* out) const;
  bool Erasable(const Rendition& rendition) const;

  TerminalCodes codes_;
  bool full_ = true;
  State state_;
  // Kept from one update to the next so that their storage is used again: the state an
  // update's tries all start from, and the picture of a first pass.
  State before_;
  Picture first_pass_;
};

}  // namespace telvora
