// Where the program's screen stands in a terminal window: centred in a larger window, the
// margin blank in the terminal's own colours, and the mouse taken relative to the screen.
// Pure: the sizes are given.
#pragma once

#include <algorithm>
#include <optional>

#include "platform/terminal/screen_writer.h"
#include "screen/input_event.h"

namespace telvora {

// The screen's cursor, from 0, and whether it shows.
struct ScreenCursor {
  bool visible = false;
  int row = 0;
  int column = 0;
};

class ScreenPlace {
 public:
  ScreenPlace() = default;
  // A screen of `rows` x `columns` in a window of at least that size.
  ScreenPlace(int window_rows, int window_columns, int rows, int columns);

  int top() const { return top_; }  // the rows above the screen
  int left() const { return left_; }

  // The picture of the whole window in `frame`, its storage used again: the screen's cells,
  // `cell(row, column)` from 0 (an OutCell), at their place, the margin in the terminal's
  // own colours, and the screen's cursor with them. A template, not a std::function: it
  // is called for every cell each time the program waits for a key.
  template <typename CellOf>
  void Frame(const CellOf& cell, ScreenCursor cursor, Picture* frame) const;
  // A mouse event of the terminal (positions from 1) as one of the screen: moves and presses
  // within it relative to its top-left cell; a move or a press in the margin dropped (a
  // press without a position where the last move was). Other events pass as they are.
  std::optional<InputEvent> Take(const InputEvent& event);

 private:
  int window_rows_ = 0, window_columns_ = 0;
  int rows_ = 0, columns_ = 0;
  int top_ = 0, left_ = 0;
  bool pointer_inside_ = true;  // until a move says otherwise
};

template <typename CellOf>
void ScreenPlace::Frame(const CellOf& cell, ScreenCursor cursor, Picture* frame) const {
  frame->width = window_columns_;
  frame->height = window_rows_;
  frame->cells.resize(static_cast<size_t>(window_columns_) * window_rows_);
  const int shown_columns = std::min(columns_, window_columns_ - left_);
  for (int row = 0; row < window_rows_; ++row) {
    OutCell* out = &frame->cells[static_cast<size_t>(row) * window_columns_];
    const int screen_row = row - top_;
    if (screen_row < 0 || screen_row >= rows_) {
      std::fill(out, out + window_columns_, OutCell{});
      continue;
    }
    std::fill(out, out + left_, OutCell{});
    for (int column = 0; column < shown_columns; ++column)
      out[left_ + column] = cell(screen_row, column);
    std::fill(out + left_ + shown_columns, out + window_columns_, OutCell{});
  }
  frame->cursor_visible = cursor.visible;
  frame->cursor_row = cursor.row + top_;
  frame->cursor_column = cursor.column + left_;
}

}  // namespace telvora
