/*
 * Checks how an 80 x 25 screen is placed in a larger terminal window, in both directions. Going
 * out, Frame asks a callback for the screen's cells and fills a picture of the window's size,
 * margin and cursor included. Coming in, Take turns a mouse event's window position into a screen
 * position, or gives nullopt for the margin. Cells and the cursor count from 0, row first; mouse
 * positions count from 1, column first. Take depends on earlier calls, since a press without a
 * place is judged by the last move, so the order of events matters.
 */
#include "platform/terminal/screen_place.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace telvora {
namespace {

TEST(ScreenPlace, StandsCentredWithTheMarginInTheTerminalsColours) {
  struct Case {
    int window_rows, window_columns;
    int top, left;
  };
  // The offsets are half the spare rows and columns, rounded down: 27 x 83 leaves 2 and 3 spare,
  // so 1 and 1. With a single spare row and column, as in 26 x 81, the screen stays at 0, 0 and
  // the margin is at the bottom and right.
  const std::vector<Case> cases = {
      {25, 80, 0, 0}, {30, 100, 2, 10}, {40, 120, 7, 20}, {26, 81, 0, 0}, {27, 83, 1, 1}};
  Rendition blue;
  blue.foreground = 7;
  blue.background = 4;
  // Each cell of the screen its own, to tell where it went.
  auto screen_cell = [&blue](int row, int column) {
    // Letters repeat every 26 cells, yet a shift by one column changes the letter by one and a
    // shift by one row by two (80 % 26), so either shows.
    return OutCell{static_cast<char32_t>('a' + (row * 80 + column) % 26), blue};
  };
  // One frame for all the cases: each draws over the last, of another size.
  Picture frame(90, 27, OutCell{'?', blue});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.window_columns) + " x " + std::to_string(c.window_rows));
    const ScreenPlace place(c.window_rows, c.window_columns, 25, 80);
    EXPECT_EQ(place.top(), c.top);
    EXPECT_EQ(place.left(), c.left);
    place.Frame(
        [&](int row, int column) {
          // The callback must be asked for screen cells alone, never for the margin.
          EXPECT_TRUE(row >= 0 && row < 25 && column >= 0 && column < 80);
          return screen_cell(row, column);
        },
        {true, 3, 5}, &frame);
    ASSERT_EQ(frame.width, c.window_columns);
    ASSERT_EQ(frame.height, c.window_rows);
    int screen_cells = 0;
    for (int row = 0; row < frame.height; ++row) {
      for (int column = 0; column < frame.width; ++column) {
        const bool inside =
            row >= c.top && row < c.top + 25 && column >= c.left && column < c.left + 80;
        const OutCell& cell = frame.At(row, column);
        if (inside) {
          ++screen_cells;
          EXPECT_EQ(cell, screen_cell(row - c.top, column - c.left));
        } else {
          EXPECT_EQ(cell, OutCell{}) << "margin cell " << row << "," << column;
        }
      }
    }
    EXPECT_EQ(screen_cells, 80 * 25);
    EXPECT_TRUE(frame.cursor_visible);
    // The cursor moves with the screen: at 30 x 100, row 3 and column 5 become 5 and 15.
    EXPECT_EQ(frame.cursor_row, 3 + c.top);
    EXPECT_EQ(frame.cursor_column, 5 + c.left);
  }
}

// In a window of 100 x 30 the screen's top-left cell is the terminal's column 11, row 3.
TEST(ScreenPlace, MouseIsTakenRelativeToTheScreenAndIgnoredInTheMargin) {
  struct Case {
    const char* what;
    std::vector<InputEvent> events;
    std::vector<std::optional<InputEvent>> taken;
  };
  const InputEvent press = InputEvent::Button(kLeftButton);
  // The screen covers columns 11 to 90 and rows 3 to 27, so Move(50, 10) becomes (50 - 10, 10 -
  // 2).
  const std::vector<Case> cases = {
      {"a move onto the top-left cell", {InputEvent::Move(11, 3)}, {InputEvent::Move(1, 1)}},
      {"a move onto the bottom-right cell", {InputEvent::Move(90, 27)}, {InputEvent::Move(80, 25)}},
      {"a click inside", {InputEvent::Move(50, 10), press}, {InputEvent::Move(40, 8), press}},
      {"a click in the left margin",
       {InputEvent::Move(10, 10), press},
       {std::nullopt, std::nullopt}},
      {"a click in the bottom margin",
       {InputEvent::Move(50, 28), press},
       {std::nullopt, std::nullopt}},
      {"back inside after the margin",
       {InputEvent::Move(91, 5), press, InputEvent::Move(90, 5), press},
       {std::nullopt, std::nullopt, InputEvent::Move(80, 3), press}},
      {"keys pass",
       {InputEvent::Move(1, 1), InputEvent::Char('a')},
       {std::nullopt, InputEvent::Char('a')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new place for each case, so that no case starts from the last move of another.
    ScreenPlace place(30, 100, 25, 80);
    ASSERT_EQ(c.events.size(), c.taken.size());
    for (size_t i = 0; i < c.events.size(); ++i) EXPECT_EQ(place.Take(c.events[i]), c.taken[i]);
  }
}

// A press that says where it was (every decoded one) is judged by its own place.
TEST(ScreenPlace, APressWithItsPlaceIsTakenThere) {
  // One place serves the whole test: the margin presses follow a move inside, and the last press
  // follows a move in the margin, so neither result can come from the remembered move.
  ScreenPlace place(30, 100, 25, 80);
  EXPECT_EQ(place.Take(InputEvent::Button(kLeftButton, 11, 3)),
            InputEvent::Button(kLeftButton, 1, 1));
  EXPECT_EQ(place.Take(InputEvent::Button(kRightButton, 90, 27)),
            InputEvent::Button(kRightButton, 80, 25));
  EXPECT_EQ(place.Take(InputEvent::Move(50, 10)), InputEvent::Move(40, 8));
  EXPECT_EQ(place.Take(InputEvent::Button(kLeftButton, 10, 10)), std::nullopt);  // margin
  EXPECT_EQ(place.Take(InputEvent::Button(kLeftButton, 91, 10)), std::nullopt);
  EXPECT_EQ(place.Take(InputEvent::Button(kLeftButton, 50, 28)), std::nullopt);
  EXPECT_EQ(place.Take(InputEvent::Move(10, 10)), std::nullopt);
  EXPECT_EQ(place.Take(InputEvent::Button(kLeftButton, 50, 10)),
            InputEvent::Button(kLeftButton, 40, 8));  // the press is inside, the move was not
}

TEST(ScreenPlace, AClickBeforeAnyMoveCounts) {
  ScreenPlace place(30, 100, 25, 80);
  // With no move to judge by, a press without a place passes unchanged instead of being dropped as
  // in the margin.
  EXPECT_EQ(place.Take(InputEvent::Button(kRightButton)), InputEvent::Button(kRightButton));
}

}  // namespace
}  // namespace telvora
