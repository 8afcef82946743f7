#include "platform/terminal/screen_place.h"

namespace telvora {

ScreenPlace::ScreenPlace(int window_rows, int window_columns, int rows, int columns)
    : window_rows_(window_rows),
      window_columns_(window_columns),
      rows_(rows),
      columns_(columns),
      top_(window_rows > rows ? (window_rows - rows) / 2 : 0),
      left_(window_columns > columns ? (window_columns - columns) / 2 : 0) {}

Picture ScreenPlace::Frame(const Picture& screen) const {
  Picture frame(window_columns_, window_rows_, OutCell{});  // the terminal's own colours
  for (int row = 0; row < screen.height && top_ + row < window_rows_; ++row) {
    for (int column = 0; column < screen.width && left_ + column < window_columns_; ++column) {
      frame.At(top_ + row, left_ + column) = screen.At(row, column);
    }
  }
  frame.cursor_visible = screen.cursor_visible;
  frame.cursor_row = screen.cursor_row + top_;
  frame.cursor_column = screen.cursor_column + left_;
  return frame;
}

std::optional<InputEvent> ScreenPlace::Take(const InputEvent& event) {
  if (event.kind == EventKind::MouseMove) {
    const int row = event.row - top_, column = event.column - left_;
    pointer_inside_ = row >= 1 && row <= rows_ && column >= 1 && column <= columns_;
    if (!pointer_inside_) return std::nullopt;
    return InputEvent::Move(column, row);
  }
  if (event.kind == EventKind::MouseButton && !pointer_inside_) return std::nullopt;
  return event;
}

}  // namespace telvora
