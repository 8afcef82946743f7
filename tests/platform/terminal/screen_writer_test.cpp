#include "platform/terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telvora {
namespace {

// Readable stand-ins for the terminal's control strings.
TerminalCodes Codes() {
  TerminalCodes codes;
  codes.move = [](int row, int column) {
    return "<" + std::to_string(row) + "," + std::to_string(column) + ">";
  };
  codes.right = [](int n) { return ">" + std::to_string(n); };
  codes.foreground = [](int c) { return "F" + std::to_string(c); };
  codes.background = [](int c) { return "B" + std::to_string(c); };
  codes.reset = "R";
  codes.bold = "b";
  codes.reverse = "v";
  codes.underline = "u";
  codes.clear = "CLR";
  codes.hide_cursor = "H";
  codes.show_cursor = "S";
  return codes;
}

Rendition Colours(short fg, short bg) {
  Rendition r;
  r.foreground = fg;
  r.background = bg;
  return r;
}

void Put(Picture* picture, int row, int column, const std::string& text, Rendition r) {
  for (char c : text) picture->At(row, column++) = OutCell{static_cast<char32_t>(c), r};
}

TEST(ScreenWriter, SendsOnlyWhatChangedWithTheShortestMoves) {
  ScreenWriter writer(Codes());
  Picture picture(10, 3);
  Put(&picture, 0, 0, "ab   ", Colours(1, 2));
  EXPECT_EQ(writer.Update(picture), "HRCLRF1B2ab   ");
  EXPECT_EQ(writer.Update(picture), "");

  // Back on the row: a carriage return and a relative move. Right of the cursor over
  // cells already in the current colours: those cells written again.
  Put(&picture, 0, 1, "B", Colours(1, 2));
  Put(&picture, 0, 4, "c", Colours(1, 2));
  EXPECT_EQ(writer.Update(picture), "\r>1B  c");
  // Over cells in other colours: a relative move; far away: an absolute move.
  Put(&picture, 0, 9, "d", Colours(1, 2));
  EXPECT_EQ(writer.Update(picture), ">4d");
  Put(&picture, 2, 5, "e", Colours(1, 2));
  EXPECT_EQ(writer.Update(picture), "<2,5>e");
  Put(&picture, 2, 0, "f", Colours(1, 2));
  EXPECT_EQ(writer.Update(picture), "\rf");
  Put(&picture, 2, 1, "g", Colours(3, 2));  // only the foreground changes
  EXPECT_EQ(writer.Update(picture), "F3g");
}

TEST(ScreenWriter, TypedCharacterCostsTheCharacterAlone) {
  TerminalCodes codes = Codes();
  codes.erase_in_colour = true;
  ScreenWriter writer(codes);
  Picture picture(10, 3, OutCell{' ', Colours(4, 2)});
  Put(&picture, 1, 2, "......", Colours(0, 7));
  Put(&picture, 2, 0, "x", Colours(4, 2));  // drawn after the field
  picture.cursor_visible = true;
  picture.cursor_row = 1;
  picture.cursor_column = 2;
  EXPECT_EQ(writer.Update(picture), "RF4B2CLR<1,2>F0B7......<2,0>F4B2x<1,2>F0B7S");
  Put(&picture, 1, 2, "J", Colours(0, 7));
  picture.cursor_column = 3;
  EXPECT_EQ(writer.Update(picture), "J");
  picture.cursor_visible = false;
  EXPECT_EQ(writer.Update(picture), "H");
}

TEST(ScreenWriter, AttributesOffMeanAResetAndTheColoursAgain) {
  ScreenWriter writer(Codes());
  Picture picture(6, 1);
  Rendition bold = Colours(1, 2);
  bold.bold = true;
  Rendition reverse;
  reverse.reverse = true;
  Put(&picture, 0, 0, "a", bold);
  Put(&picture, 0, 1, "b", Colours(1, 2));
  Put(&picture, 0, 2, "c", reverse);
  Put(&picture, 0, 3, "d", Rendition{});
  EXPECT_EQ(writer.Update(picture), "HRCLRbF1B2aRF1B2bRvcRd");
}

// Underlines come from the monochrome look (key boxes, labels): the next cell without one
// must not inherit it.
TEST(ScreenWriter, UnderlineEndsWhereTheNextCellHasNone) {
  Rendition key_box;
  key_box.underline = true;
  Rendition label;
  label.reverse = true;
  label.underline = true;
  Rendition field;
  field.reverse = true;
  Rendition underlined_colours = Colours(1, 2);
  underlined_colours.underline = true;
  struct Case {
    const char* what;
    Rendition first, second;
    int second_column;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"underline, then nothing", key_box, Rendition{}, 1, "HRCLRuaRb"},
      {"reverse and underline, then reverse", label, field, 1, "HRCLRvuaRvb"},
      {"underline in colours, then the colours", underlined_colours, Colours(1, 2), 1,
       "HRCLRuF1B2aRF1B2b"},
      {"underline, then a cell further on", key_box, Rendition{}, 4, "HRCLRua>3Rb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenWriter writer(Codes());
    Picture picture(6, 1);
    Put(&picture, 0, 0, "a", c.first);
    Put(&picture, 0, c.second_column, "b", c.second);
    EXPECT_EQ(writer.Update(picture), c.expected);
  }
}

TEST(ScreenWriter, ClearsInTheCommonestColoursWhereClearingFillsInColour) {
  TerminalCodes codes = Codes();
  codes.erase_in_colour = true;
  ScreenWriter writer(codes);
  Picture picture(5, 2, OutCell{' ', Colours(1, 2)});
  Put(&picture, 0, 0, "  ", Colours(7, 0));
  Put(&picture, 1, 1, "z", Colours(1, 2));
  EXPECT_EQ(writer.Update(picture), "HRF1B2CLRF7B0  <1,1>F1B2z");
}

TEST(ScreenWriter, BottomRightCellIsLeftAloneWhereWritingItScrolls) {
  TerminalCodes codes = Codes();
  codes.last_cell_safe = false;
  ScreenWriter writer(codes);
  Picture picture(3, 2);
  Put(&picture, 1, 1, "ab", Rendition{});
  EXPECT_EQ(writer.Update(picture), "HRCLR<1,1>a");
}

// With automatic margins and no deferred wrap, writing the last column puts the cursor on
// the next row at once; elsewhere it stays in the last column. Either way the writer must
// not move relative to a place it cannot know.
TEST(ScreenWriter, CursorIsPlacedAgainAfterTheLastColumn) {
  TerminalCodes codes = Codes();
  codes.last_cell_safe = false;
  ScreenWriter writer(codes);
  Picture picture(3, 2);
  Put(&picture, 0, 0, "abc", Rendition{});
  EXPECT_EQ(writer.Update(picture), "HRCLRabc");
  // From (0, 2) a return and one step right would be shorter, and land on the next row.
  Put(&picture, 0, 1, "B", Rendition{});
  EXPECT_EQ(writer.Update(picture), "<0,1>B");
}

TEST(ScreenWriter, NewSizeOrInvalidateSendsEverythingAgain) {
  ScreenWriter writer(Codes());
  Picture small(3, 1);
  Put(&small, 0, 0, "a", Rendition{});
  EXPECT_EQ(writer.Update(small), "HRCLRa");
  Picture large(4, 2);
  Put(&large, 0, 0, "a", Rendition{});
  EXPECT_EQ(writer.Update(large), "CLRa");
  writer.Invalidate();
  EXPECT_EQ(writer.Update(large), "CLRa");
}

TEST(ScreenWriter, LineDrawingSetIsSelectedOnlyWhenItChanges) {
  TerminalCodes codes = Codes();
  codes.utf8 = false;
  codes.line_drawing_on = "{";
  codes.line_drawing_off = "}";
  ScreenWriter writer(codes);
  Picture picture(6, 1);
  Rendition lines;
  lines.line_drawing = true;
  Put(&picture, 0, 0, "lqk", lines);
  Put(&picture, 0, 3, "ab", Rendition{});
  EXPECT_EQ(writer.Update(picture), "HR}CLR{lqk}ab");
}

}  // namespace
}  // namespace telvora
