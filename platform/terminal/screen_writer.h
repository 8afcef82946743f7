// Works out the bytes that bring a terminal from what it shows to a new picture: only the
// cells that changed, the shortest cursor moves by the terminal's own strings, colour
// changes only of what changes, blanks erased and runs repeated where that is shorter;
// short runs in a rendition of their own may go out in a second pass, together.
// The terminal's state (colours, attributes, cursor) is kept from one update to the next,
// so a typed character in an input field costs the character alone. Pure: the control
// strings of the terminal are given.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/terminal/code_table.h"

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
  size_t move_least = 0;                          // no `move` is shorter than this (0: not known)
  std::string home;                               // to the top-left cell
  std::function<std::string(int column)> column;  // to a column of the row, from 0
  std::function<std::string(int row)> row;        // to a row, the column kept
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
  explicit ScreenWriter(TerminalCodes codes);

  // The terminal's contents are unknown: the next update clears it and sends everything.
  void Invalidate() { full_ = true; }
  // The bytes that make the terminal show `picture`.
  std::string Update(const Picture& picture);
  // The cursor's visibility as last sent, if known.
  std::optional<bool> cursor_visible() const { return pen_.cursor_visible; }

 private:
  // What the terminal has selected: its rendition and character set, where known.
  struct Modes {
    std::optional<Rendition> rendition;
    std::optional<bool> line_drawing;
    bool operator==(const Modes&) const = default;
  };
  // All the terminal's state that drawing changes but its cells.
  struct Pen {
    Modes modes;
    std::optional<bool> cursor_visible;
    // Where the next character written lands, if known; and whether the cursor itself is
    // there, for relative movements and erasing (not so after the last column).
    bool next_known = false;
    bool cursor_known = false;
    int cursor_row = 0;
    int cursor_column = 0;
    bool operator==(const Pen&) const = default;
  };
  // What a pass did on one row: the pen it found and left, and the bytes it wrote. A row
  // is drawn the same from the same pen, whatever came before it.
  struct RowPass {
    Pen before;
    Pen after;
    size_t bytes = 0;
  };
  // A draw's passes by row, so that a try against it need draw again only the rows that
  // it changes or that it comes to with another pen.
  struct DrawRecord {
    std::vector<RowPass> first, second;
  };
  // The codes from one rendition to another, kept once worked out: the rendition is
  // changed at every run of cells, and weighed for many more. The key holds the modes
  // from and the rendition to, as their bytes.
  struct ChangeKey {
    uint64_t from_colours, from_rest, to_colours, to_rest;
    bool operator==(const ChangeKey&) const = default;
  };
  struct ChangeHash {
    size_t operator()(const ChangeKey& key) const;
  };
  struct Change {
    std::string codes;
    Modes after;
  };
  // The changes last looked up, by a hash of their keys: most look-ups end here.
  struct RecentChange {
    ChangeKey key;
    const Change* change = nullptr;
  };
  static constexpr int kRecentBits = 6;
  // The picture's cursor as last drawn: the picture's cells the same as shown and these
  // the same, an update sends nothing.
  struct DrawnCursor {
    bool visible = false;
    int row = 0;
    int column = 0;
    Rendition rendition;  // of the cell under it, where it is inside
    bool operator==(const DrawnCursor&) const = default;
  };
  // A cell shown before a try wrote over it.
  struct Overwritten {
    int index;
    OutCell cell;
  };
  class Output;
  struct Way;

  // Whether `picture` is what the terminal shows already, with the same cursor.
  bool Unchanged(const Picture& picture, const DrawnCursor& cursor) const;
  // The clearing that a full update starts with.
  std::string Clear(const Picture& picture);
  // The rest of an update: the cells row by row, those marked in `deferred` (if any) in a
  // second pass after the others, and then the cursor; the passes in `record`, if given.
  void Draw(const Picture& picture, const std::vector<uint8_t>* deferred, Output* out,
            DrawRecord* record = nullptr);
  // The bytes that Draw would write with trial_ deferred, given that it differs from
  // deferred_, whose draw best_ records, only in the rows marked in island_rows_; at least
  // `limit` once they reach it. The passes in try_.
  size_t Try(const Picture& picture, size_t limit);
  // A row of the picture as it is.
  static const OutCell* RowOf(const Picture& picture, int row) {
    return &picture.cells[static_cast<size_t>(row) * picture.width];
  }
  // Short runs of changed cells in a rendition that neither neighbour on the row has, as
  // cell indices by rendition, the most cells first, in islands_: candidates for the second
  // pass.
  void Islands(const Picture& picture);
  // A row of `picture` for the first pass, in first_row_: a deferred cell holds a blank in
  // the rendition of the cell before it where that one is written too (a byte, no change of
  // colours), else what the terminal shows there (nothing to write).
  const OutCell* FirstPassRow(const Picture& picture, const std::vector<uint8_t>& deferred,
                              int row);
  // The cells of a row (`cells`, of the picture's width) that differ from what the terminal
  // shows; false once `out` reaches `limit` bytes.
  bool WriteRow(const Picture& picture, const OutCell* cells, int row, size_t limit, Output* out);
  // After the character just written at (`row`, `column`): the rest of its run as repeats
  // where that is shorter; the last column done.
  int RepeatRun(const Picture& picture, const OutCell* cells, int row, int column, Output* out);
  void PlaceCursor(const Picture& picture, Output* out);
  // The codes that take `modes` to `wanted`, with the attribute and colour sequences of
  // the same kind joined into one. The string stays valid for the writer's life.
  const std::string& RenditionCodes(const Rendition& wanted, Modes* modes);
  Change WorkOutChange(const Rendition& wanted, Modes modes) const;
  static ChangeKey KeyOf(const Modes& from, const Rendition& to);
  // The shortest movement from the known cursor (or an absolute one) to a cell.
  Way Movement(int row, int column);
  // The relative ways to go `n` cells forward (n > 0) or back (n < 0) along a row or a
  // column, added to `ways`: by count, and one step at a time where the steps are few.
  static void Relative(int n, NumberCode& forward, NumberCode& back, const std::string& forward1,
                       const std::string& back1, Way* ways, int* count);
  // The bytes that bring the cursor to a cell in `rendition`: a movement, or the cells on
  // the way written again where that is shorter. `place`: the cursor is to be shown there,
  // not only write there.
  void Reach(int row, int column, const Rendition& rendition, bool place, Output* out);
  // The cells from the cursor up to `column` on its row written again as they are shown,
  // then `rendition` selected, into `out` until it passes `limit`; the modes after it in
  // `modes`, the renditions written in `used`. The number of cells written.
  int Rewrite(int column, const Rendition& rendition, size_t limit, Modes* modes, Rendition* used,
              Output* out);
  // Blanks from (`row`, `column`) in `rendition` by erasing instead of writing, where that
  // is shorter; the number of cells done (0: none).
  int EraseBlanks(const Picture& picture, const OutCell* cells, int row, int column,
                  const Rendition& rendition, Output* out);
  // The rendition to write a blank in: any with its background will do, so the cheapest
  // from the terminal's now and towards the next cell to write.
  Rendition BlankRendition(const Picture& picture, const OutCell* cells, int row, int column);
  // The cursor has written the cell (`row`, `column`).
  void Advance(int row, int column);
  bool Erasable(const Rendition& rendition) const;
  // A cell of what the terminal shows, about to be written over: kept while a try goes on.
  OutCell& Overwrite(int row, int column) {
    const int index = row * shown_.width + column;
    if (trying_) overwritten_.push_back({index, shown_.cells[index]});
    return shown_.cells[index];
  }
  // What the terminal showed before the try.
  void Restore();

  TerminalCodes codes_;  // its strings and flags; its functions through the tables below
  PlaceCode move_;
  NumberCode column_, row_, right_, left_, up_, down_, erase_, repeat_;
  NumberCode foreground_, background_;
  std::unordered_map<ChangeKey, Change, ChangeHash> changes_;
  std::array<RecentChange, 1 << kRecentBits> recent_changes_{};

  bool full_ = true;
  Picture shown_;  // what the terminal shows
  Pen pen_;
  DrawnCursor drawn_cursor_;
  // Kept from one update to the next so that their storage is used again.
  std::vector<std::vector<int>> islands_;
  std::vector<uint8_t> deferred_, trial_;  // by cell: left for the second pass
  std::vector<uint8_t> island_rows_;       // by row: holds cells of the island tried
  std::vector<uint8_t> same_rows_;         // by row: the try's first pass as the best's
  std::vector<uint8_t> drawn_rows_;        // by row: the try's first pass drawn, not known
  DrawRecord best_, try_;
  std::vector<OutCell> first_row_;
  std::vector<Overwritten> overwritten_;  // while a try goes on
  bool trying_ = false;
};

}  // namespace telvora
