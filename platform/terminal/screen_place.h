// Where the program's screen stands in a terminal window: centred in a larger window, the
// margin blank in the terminal's own colours, and the mouse taken relative to the screen.
// Pure: the sizes are given.
#pragma once

#include <optional>

#include "platform/terminal/screen_writer.h"
#include "screen/input_event.h"

namespace telvora {

class ScreenPlace {
 public:
  ScreenPlace() = default;
  // A screen of `rows` x `columns` in a window of at least that size.
  ScreenPlace(int window_rows, int window_columns, int rows, int columns);

  int top() const { return top_; }  // the rows above the screen
  int left() const { return left_; }

  // The picture of the whole window: `screen` at its place, its cursor with it.
  Picture Frame(const Picture& screen) const;
  // A mouse event of the terminal (positions from 1) as one of the screen: moves within it
  // relative to its top-left cell; a move into the margin, and a press while the pointer is
  // there, dropped. Other events pass as they are.
  std::optional<InputEvent> Take(const InputEvent& event);

 private:
  int window_rows_ = 0, window_columns_ = 0;
  int rows_ = 0, columns_ = 0;
  int top_ = 0, left_ = 0;
  bool pointer_inside_ = true;  // until a move says otherwise
};

}  // namespace telvora
