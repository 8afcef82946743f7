// Text writes and framed windows on the screen model.
#include <gtest/gtest.h>

#include "platform/scripted/screen_dump.h"
#include "screen/toolkit.h"
#include "screen/window_frame.h"
#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

// Writes text and opens and closes framed windows on a screen model, then compares single cells,
// rows of text or the whole screen. The screen starts full of dots in Attr(7, 0), so an untouched
// cell differs from the blanks and frames a window draws. PushWindow draws over the screen and
// PopWindow brings back what was there, so windows close in the reverse of the order they opened.
// Toolkit calls take column before row, both counted from 1, and then foreground before
// background.
constexpr Cell kBackground{'.', Attr(7, 0)};

// The base builds the program first, and only then is its screen filled with dots; tests start
// from that picture unless they draw their own.
struct WindowFixture : TestProgram {
  WindowFixture() { screen.Fill(kBackground); }
  Toolkit& tk() { return program.toolkit; }
  uint8_t Ch(int column, int row) const { return screen.At(column, row).ch; }
  uint8_t AttrAt(int column, int row) const { return screen.At(column, row).attr; }
};

TEST(PutText, WrapsPastColumn80AndStopsAtTheEndOfTheScreen) {
  WindowFixture t;
  // a and b take columns 79 and 80 of row 1, c and d go on at the start of row 2 in the same
  // colours, and the dot after them is untouched.
  t.tk().PutText(79, 1, 14, 4, "abcd");
  EXPECT_EQ(TextAt(t.screen, 79, 1, 2), "ab");
  EXPECT_EQ(TextAt(t.screen, 1, 2, 3), "cd.");
  EXPECT_EQ(t.AttrAt(1, 2), Attr(14, 4));
  t.tk().PutText(79, 25, 1, 2, "xyz");  // the last character falls off the screen
  EXPECT_EQ(TextAt(t.screen, 79, 25, 2), "xy");
  EXPECT_EQ(t.screen.cursor(), Cursor{});  // text never moves the cursor
}

TEST(PutText, CenteringAndPlainWrites) {
  WindowFixture t;
  // An odd remainder leaves the extra column on the right: 80 - 25 = 55 gives 27 columns before
  // the text and 28 after.
  t.tk().PutCentered(3, 0, 2, std::string(25, 'n'));
  EXPECT_EQ(TextAt(t.screen, 27, 3, 27), "." + std::string(25, 'n') + ".");  // 28 to 52
  t.tk().PutCentered(4, 0, 2, std::string(11, 'e'));
  EXPECT_EQ(TextAt(t.screen, 34, 4, 13), "." + std::string(11, 'e') + ".");  // 35 to 45
  // Columns 34 to 54 are 21 cells; the 10 characters leave 11, of which 5 go before the text, so
  // it starts at 39.
  t.tk().PutCenteredBetween(34, 54, 5, 12, 4, "Version 6b");
  EXPECT_EQ(TextAt(t.screen, 39, 5, 10), "Version 6b");
  // Text that does not fit starts at the first column of the span and runs on past its end, here
  // to column 18.
  t.tk().PutCenteredBetween(10, 12, 6, 12, 4, "long text");  // longer than the span
  EXPECT_EQ(TextAt(t.screen, 10, 6, 9), "long text");
  // PutPlain takes no colours: it replaces the characters and leaves each cell's attribute.
  t.tk().PutPlain(1, 7, "kept");
  EXPECT_EQ(t.AttrAt(1, 7), kBackground.attr);
  EXPECT_EQ(TextAt(t.screen, 1, 7, 4), "kept");
}

struct StyleCase {
  int style;
  FrameChars frame;  // top-left, top-right, bottom-left, bottom-right, horizontal, vertical
  bool shadow;
};

TEST(PushWindow, EveryFrameStyle) {
  // Styles 5 to 9 repeat the frames of 0 to 4 with a shadow. The last two rows show a larger style
  // number serving as the character of the whole frame.
  const StyleCase cases[] = {
      {0, {32, 32, 32, 32, 32, 32}, false},         {1, {218, 191, 192, 217, 196, 179}, false},
      {2, {201, 187, 200, 188, 205, 186}, false},   {3, {214, 183, 211, 189, 196, 186}, false},
      {4, {213, 184, 212, 190, 205, 179}, false},   {5, {32, 32, 32, 32, 32, 32}, true},
      {6, {218, 191, 192, 217, 196, 179}, true},    {7, {201, 187, 200, 188, 205, 186}, true},
      {8, {214, 183, 211, 189, 196, 186}, true},    {9, {213, 184, 212, 190, 205, 179}, true},
      {176, {176, 176, 176, 176, 176, 176}, false}, {42, {42, 42, 42, 42, 42, 42}, false},
  };
  for (const StyleCase& c : cases) {
    // The shadow falls to the left. A window at column 2 has just one column for it, and one at
    // column 1 has none, so it is drawn without a shadow in every style.
    for (int left : {1, 2}) {
      SCOPED_TRACE("style " + std::to_string(c.style) + " left " + std::to_string(left));
      WindowFixture t;
      const int top = 3, right = left + 6, bottom = 6;
      t.tk().PushWindow(left, top, right, bottom, 15, 3, c.style);
      const uint8_t attr = Attr(15, 3);
      EXPECT_EQ(t.Ch(left, top), c.frame.top_left);
      EXPECT_EQ(t.Ch(right, top), c.frame.top_right);
      EXPECT_EQ(t.Ch(left, bottom), c.frame.bottom_left);
      EXPECT_EQ(t.Ch(right, bottom), c.frame.bottom_right);
      EXPECT_EQ(t.Ch(left + 1, top), c.frame.horizontal);
      EXPECT_EQ(t.Ch(left + 1, bottom), c.frame.horizontal);
      EXPECT_EQ(t.Ch(left, top + 1), c.frame.vertical);
      EXPECT_EQ(t.Ch(right, top + 1), c.frame.vertical);
      EXPECT_EQ(t.Ch(left + 1, top + 1), ' ');
      EXPECT_EQ(t.AttrAt(left + 1, top + 1), attr);
      EXPECT_EQ(t.AttrAt(right, bottom), attr);
      const bool shadow = c.shadow && left >= 2;
      const Cell shadow_cell{219, Attr(0, 0)};
      // Column left of the window from its second row to one below the bottom row, and
      // the row below it from the left column to two short of the right column.
      EXPECT_EQ(left >= 2 && t.screen.At(left - 1, top + 1) == shadow_cell, shadow);
      EXPECT_EQ(left >= 2 && t.screen.At(left - 1, bottom + 1) == shadow_cell, shadow);
      EXPECT_EQ(t.screen.At(right - 2, bottom + 1) == shadow_cell, shadow);
      if (left >= 2) {
        // The shadow starts one row below the window's top, so the cell beside the top row stays
        // background.
        EXPECT_EQ(t.screen.At(left - 1, top), kBackground);
      }
      EXPECT_EQ(t.screen.At(right - 1, bottom + 1), kBackground);
      EXPECT_EQ(t.screen.At(right + 1, bottom + 1), kBackground);
      // Closing must bring back the shadow's cells as well as the window's own, which comparing
      // with a freshly filled screen shows.
      t.tk().PopWindow();
      ScreenModel clean;
      clean.Fill(kBackground);
      EXPECT_EQ(t.screen, clean) << DumpScreen(t.screen);
    }
  }
}

TEST(PushWindow, NeitherCursorNorConsoleColoursChange) {
  WindowFixture t;
  t.screen.cursor() = Cursor{7, 8, CursorShape::HalfBlock};
  const uint8_t console = t.program.console.attr();
  t.tk().PushWindow(5, 5, 20, 10, 14, 5, 9);
  EXPECT_EQ(t.screen.cursor(), (Cursor{7, 8, CursorShape::HalfBlock}));
  EXPECT_EQ(t.program.console.attr(), console);
}

TEST(PushWindow, TenNestedWindowsRestoreByteForByteAndAnEleventhIsRefused) {
  WindowFixture t;
  for (int column = 1; column <= kColumns; ++column) {
    for (int row = 1; row <= kRows; ++row) {
      // The character is column + row and the attribute is the row, so no two cells are alike and
      // one restored to the wrong place shows up.
      t.screen.At(column, row) =
          Cell{static_cast<uint8_t>(column + row), static_cast<uint8_t>(row)};
    }
  }
  std::vector<ScreenModel> before;
  for (int i = 0; i < kMaxWindows; ++i) {
    // The cursor is changed before each snapshot, so the windows open over different cursor
    // positions and shapes.
    t.screen.cursor() = Cursor{i + 1, i + 2, i % 2 ? CursorShape::Hidden : CursorShape::HalfBlock};
    before.push_back(t.screen);
    // Each window lies one cell right of and below the one before and has a shadow, so it covers
    // parts of earlier windows and their shadows.
    t.tk().PushWindow(2 + i, 2 + i, 30 + i, 12 + i, i, 7 - i % 8, 5 + i % 5);
  }
  const ScreenModel ten_open = t.screen;
  // This window would cover all 80 by 25 cells, so opening it could not go unnoticed.
  t.tk().PushWindow(1, 1, 80, 25, 15, 3, 176);
  EXPECT_EQ(t.screen, ten_open);
  EXPECT_EQ(t.tk().OpenWindows(), kMaxWindows);
  for (int i = kMaxWindows - 1; i >= 0; --i) {
    t.tk().PopWindow();
    // Window i must give back the snapshot taken just before it opened. ASSERT ends the test at
    // the first difference, as the screens below build on one another.
    ASSERT_EQ(t.screen, before[i]) << "after popping window " << i + 1;
  }
  t.tk().PopWindow();  // nothing open: nothing happens
  EXPECT_EQ(t.screen, before[0]);
}

TEST(PushWindow, GoldenShadowAtTheScreensEdges) {
  WindowFixture t;
  // Column 1 just has room for this shadow: it runs down rows 3 to 7 there and along row 7 to
  // column 10.
  t.tk().PushWindow(2, 2, 12, 6, 14, 5, 9);
  t.tk().PushWindow(1, 9, 10, 12, 14, 5, 9);    // left column 1: no shadow
  t.tk().PushWindow(60, 20, 80, 25, 15, 1, 7);  // shadow row falls off the screen
  ExpectGoldenScreen(t.screen, "windows_shadows");
}

}  // namespace
}  // namespace telvora::testing
