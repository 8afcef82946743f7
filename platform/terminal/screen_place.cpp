/*
 * Centres the screen by margins fixed at construction, then subtracts them from mouse events,
 * remembering whether the last move fell inside.
 */
#include "platform/terminal/screen_place.h"

namespace telvora {

// An odd spare row goes below: 25 rows in a window of 30 leave 2 above and 3 below.
ScreenPlace::ScreenPlace(int window_rows, int window_columns, int rows, int columns)
    : window_rows_(window_rows),
      window_columns_(window_columns),
      rows_(rows),
      columns_(columns),
      top_(window_rows > rows ? (window_rows - rows) / 2 : 0),
      left_(window_columns > columns ? (window_columns - columns) / 2 : 0) {}

std::optional<InputEvent> ScreenPlace::Take(const InputEvent& event) {
  if (event.kind == EventKind::MouseMove) {
    const int row = event.row - top_, column = event.column - left_;
    // Positions count from 1: with left_ at 10, terminal column 11 becomes 1, and 10 becomes 0, in
    // the margin.
    pointer_inside_ = row >= 1 && row <= rows_ && column >= 1 && column <= columns_;
    if (!pointer_inside_) return std::nullopt;
    return InputEvent::Move(column, row);
  }
  if (event.kind != EventKind::MouseButton) return event;
  // Row 0 means no position, so this comes before the margins are subtracted, which would put it
  // outside.
  if (event.row == 0) return pointer_inside_ ? std::optional(event) : std::nullopt;
  // A press that says where it was is judged by that place, not by the last move.
  const int row = event.row - top_, column = event.column - left_;
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return std::nullopt;
  return InputEvent::Button(event.code, column, row);
}

}  // namespace telvora
