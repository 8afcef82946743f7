#include "platform/terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/terminal/cell_look.h"
#include "platform/terminal/codes_probe.h"
#include "screen/cp437.h"

namespace telvora {
namespace {

// Readable stand-ins for the terminal's control strings.
TerminalCodes Codes() {
  TerminalCodes codes;
  codes.move = [](int row, int column) {
    return "<" + std::to_string(row) + "," + std::to_string(column) + ">";
  };
  codes.right = [](int n) { return ">" + std::to_string(n); };
  codes.carriage_return = "\r";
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

// Single bytes with the line-drawing set through SO and SI, the reset selecting the normal
// set as vt100's does.
TerminalCodes Ecma48CodesForReset() {
  TerminalCodes codes = Codes();
  codes.utf8 = false;
  codes.reset = "\x1b[m\x0f";
  codes.bold = "\x1b[1m";
  codes.line_drawing_on = "\x0e";
  codes.line_drawing_off = "\x0f";
  return codes;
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
  // The field in colours of its own goes out after the rest; the cursor is placed in them.
  EXPECT_EQ(writer.Update(picture), "RF4B2CLR<2,0>x<1,2>F0B7......\r>2S");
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

// A picture drawn already sends nothing, at once; but a cursor cell in other colours that
// look the same (a blank's foreground) still has them selected for what is typed next.
TEST(ScreenWriter, SamePictureAgainSendsOnlyWhatTheTerminalLacks) {
  TerminalCodes codes = Codes();
  codes.erase_in_colour = true;
  ScreenWriter writer(codes);
  Picture picture(10, 3, OutCell{' ', Colours(4, 2)});
  Put(&picture, 1, 2, "ab  ", Colours(0, 7));
  picture.cursor_visible = true;
  picture.cursor_row = 1;
  picture.cursor_column = 5;
  EXPECT_EQ(writer.Update(picture), "RF4B2CLR<1,2>F0B7ab  \r>5S");
  EXPECT_EQ(writer.Update(picture), "");
  struct Case {
    const char* what;
    std::function<void(Picture*)> change;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a blank in another foreground elsewhere",
       [](Picture* p) { Put(p, 2, 0, " ", Colours(5, 2)); }, ""},
      {"the blank under the cursor in another foreground",
       [](Picture* p) { Put(p, 1, 5, " ", Colours(3, 7)); }, "F3"},
      {"the cursor hidden", [](Picture* p) { p->cursor_visible = false; }, "H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picture changed = picture;
    c.change(&changed);
    EXPECT_EQ(writer.Update(changed), c.expected);
    EXPECT_EQ(writer.Update(changed), "");
    writer.Update(picture);
  }
  writer.Invalidate();
  EXPECT_EQ(writer.Update(picture), "F4B2CLR<1,2>F0B7ab  \r>5");
}

// A cursor placed left of the picture leaves no cells between it and the next one written:
// none are read to be written again (there are none to read).
TEST(ScreenWriter, CursorLeftOfThePictureHasNoCellsToWriteAgain) {
  ScreenWriter writer(Codes());
  Picture picture(10, 3);
  picture.cursor_visible = true;
  picture.cursor_column = -1;
  EXPECT_EQ(writer.Update(picture), "RCLR\r>-1S");
  Put(&picture, 0, 1, "x", Rendition{});
  EXPECT_EQ(writer.Update(picture), ">2x\r>-1");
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
  // Too long a run to be left for a second pass.
  const std::string kRun(9, 'a');
  const std::vector<Case> cases = {
      {"underline, then nothing", key_box, Rendition{}, 9, "HRCLRu" + kRun + "Rb"},
      {"reverse and underline, then reverse", label, field, 9, "HRCLRvu" + kRun + "Rvb"},
      {"underline in colours, then the colours", underlined_colours, Colours(1, 2), 9,
       "HRCLRuF1B2" + kRun + "RF1B2b"},
      {"underline, then a cell further on", key_box, Rendition{}, 12, "HRCLRu" + kRun + ">3Rb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenWriter writer(Codes());
    Picture picture(14, 1);
    Put(&picture, 0, 0, kRun, c.first);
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
  // Blanks show their background alone: the foreground stays as it is.
  EXPECT_EQ(writer.Update(picture), "HRF1B2CLRB0  <1,1>B2z");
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

// Short runs in a rendition of their own (a shadow beside a box, a mark in a row) go out in
// a second pass, together, where that is shorter than changing colours twice for each.
TEST(ScreenWriter, ShortRunsInColoursOfTheirOwnGoOutInASecondPass) {
  TerminalCodes codes = Codes();
  codes.down1 = "\n";
  codes.left1 = "\b";
  const Rendition box = Colours(7, 6);
  const Rendition shadow = Colours(0, 0);
  const Rendition mark = Colours(1, 3);
  struct Case {
    const char* what;
    std::function<void(Picture*)> draw;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a shadow left of a box: the box rows, then the shadow down its column",
       [&](Picture* p) {
         for (int row = 0; row < 3; ++row) {
           Put(p, row, 1, "S", shadow);
           Put(p, row, 2, "bbbb", box);
         }
       },
       "  F7B6bbbb\n\r>2bbbb\n\r>2bbbb<0,1>F0B0S\n\bS\n\bS"},
      {"a mark inside rows: a blank in the row's colours first, the marks after",
       [&](Picture* p) {
         for (int row = 0; row < 3; ++row) {
           Put(p, row, 0, "aa", box);
           Put(p, row, 2, "X", mark);
           Put(p, row, 3, "aa", box);
         }
       },
       "F7B6aa aa\n\raa aa\n\raa aa<0,2>F1B3X\n\bX\n\bX"},
      {"a single mark: not worth a pass of its own",
       [&](Picture* p) {
         Put(p, 0, 0, "aa", box);
         Put(p, 0, 2, "X", mark);
         Put(p, 0, 3, "aa", box);
       },
       "F7B6aaF1B3XF7B6aa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenWriter writer(codes);
    Picture picture(8, 3);
    writer.Update(picture);
    c.draw(&picture);
    EXPECT_EQ(writer.Update(picture), c.expected);
  }
}

// Typed text is never from the line-drawing set, and goes on in the rendition of what was
// just typed: where the cursor waits, that is set beforehand, so each typed character
// costs the character alone.
TEST(ScreenWriter, CursorWaitsInTheRenditionOfTheNextTypedCharacter) {
  TerminalCodes codes = Codes();
  codes.utf8 = false;
  codes.line_drawing_on = "{";
  codes.line_drawing_off = "}";
  Rendition filler;  // an input field's dots, from the line-drawing set
  filler.reverse = true;
  filler.line_drawing = true;
  Rendition typed = filler;
  typed.line_drawing = false;
  Rendition underlined;
  underlined.underline = true;
  struct Case {
    const char* what;
    Rendition field, text;
    std::string placed, first, second;
  };
  const std::vector<Case> cases = {
      {"a field of line-drawing dots", filler, typed, " v{~~~~\r>1}S", "a", "b"},
      {"typed text underlined in a plain field", Rendition{}, underlined, " ~~~~\r>1S", "ua", "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenWriter writer(codes);
    Picture picture(8, 1);
    writer.Update(picture);
    Put(&picture, 0, 1, "~~~~", c.field);
    picture.cursor_visible = true;
    picture.cursor_column = 1;
    EXPECT_EQ(writer.Update(picture), c.placed);
    for (const char* typed_now : {"a", "b"}) {
      Put(&picture, 0, picture.cursor_column, typed_now, c.text);
      ++picture.cursor_column;
      EXPECT_EQ(writer.Update(picture), typed_now == std::string("a") ? c.first : c.second);
    }
  }
}

// A reset that also selects the normal character set leaves that part out where the normal
// set is known to be selected: the rest joins the rendition codes after it.
TEST(ScreenWriter, ResetSelectsTheNormalSetOnlyWhereNeeded) {
  const std::string run(9, 'x');  // too long to be left for a second pass
  Rendition bold;
  bold.bold = true;
  Rendition bold_lines = bold;
  bold_lines.line_drawing = true;
  TerminalCodes utf8 = Ecma48CodesForReset();
  utf8.utf8 = true;
  utf8.line_drawing_on.clear();  // never selected, but the reset's part is known
  struct Case {
    const char* what;
    TerminalCodes codes;
    Rendition third;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"single bytes: kept after the line-drawing set", Ecma48CodesForReset(), bold_lines,
       "H\x1b[m\x0f"
       "CLR\x1b[1m" +
           run + "\x1b[m" + run + "\x1b[1m\x0e" + run + "\x1b[m\x0f" + run},
      {"UTF-8: only the first time", utf8, bold,
       "H\x1b[m\x0f"
       "CLR\x1b[1m" +
           run + "\x1b[m" + run + "\x1b[1m" + run + "\x1b[m" + run},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenWriter writer(c.codes);
    Picture picture(36, 1);
    Put(&picture, 0, 0, run, bold);
    Put(&picture, 0, 9, run, Rendition{});
    Put(&picture, 0, 18, run, c.third);
    Put(&picture, 0, 27, run, Rendition{});
    EXPECT_EQ(writer.Update(picture), c.expected);
  }
}

}  // namespace
}  // namespace telvora

// --- The writer against a small terminal interpreter, with the codes of real terminals --

namespace telvora {
namespace {

std::string Csi(int n, char final) {
  return "\x1b[" + std::to_string(n) + final;
}

// What a terminal type is: its codes (as terminfo gives them) and how it behaves.
struct TerminalType {
  const char* name;
  TerminalCodes codes;
  bool bce;
  TerminalForms forms;
  bool deferred_wrap = true;  // xenl: after the last column the cursor waits there
  bool repeats = true;        // carries out REP where the codes have it
};

TerminalCodes Ecma48Codes(bool utf8) {
  TerminalCodes codes;
  codes.move = [](int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  };
  codes.home = "\x1b[H";
  codes.column = [](int column) { return Csi(column + 1, 'G'); };
  codes.row = [](int row) { return Csi(row + 1, 'd'); };
  codes.right = [](int n) { return Csi(n, 'C'); };
  codes.left = [](int n) { return Csi(n, 'D'); };
  codes.up = [](int n) { return Csi(n, 'A'); };
  codes.down = [](int n) { return Csi(n, 'B'); };
  codes.right1 = "\x1b[C";
  codes.left1 = "\b";
  codes.up1 = "\x1b[A";
  codes.down1 = "\n";
  codes.carriage_return = "\r";
  codes.reset = "\x1b[m\x0f";
  codes.bold = "\x1b[1m";
  codes.reverse = "\x1b[7m";
  codes.underline = "\x1b[4m";
  if (!utf8) {
    codes.line_drawing_on = "\x0e";
    codes.line_drawing_off = "\x0f";
  }
  codes.clear = "\x1b[H\x1b[J";
  codes.erase_line = "\x1b[K";
  codes.hide_cursor = "\x1b[?25l";
  codes.show_cursor = "\x1b[?12l\x1b[?25h";
  codes.utf8 = utf8;
  return codes;
}

std::function<std::string(int)> Colours256(int base, int bright_base) {
  return
      [=](int c) { return "\x1b[" + std::to_string(c < 8 ? base + c : bright_base + c - 8) + "m"; };
}

constexpr const char* kVt100Acsc = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";

TerminalForms Forms(CharacterForm characters, ColourForm colours, std::string acsc = "") {
  TerminalForms forms;
  forms.characters = characters;
  forms.colours = colours;
  forms.acsc = std::move(acsc);
  return forms;
}

// Palette numbers as xterm-256color's setaf and setab give them; red, green and blue as the
// host sends them.
std::function<std::string(int)> PaletteAndDirect(int base, int bright_base, int select) {
  return [=](int c) {
    if (c & kDirectColour) {
      return "\x1b[" + std::to_string(select) + ";2;" + std::to_string(c >> 16 & 0xFF) + ";" +
             std::to_string(c >> 8 & 0xFF) + ";" + std::to_string(c & 0xFF) + "m";
    }
    if (c >= 16) return "\x1b[" + std::to_string(select) + ";5;" + std::to_string(c) + "m";
    return "\x1b[" + std::to_string(c < 8 ? base + c : bright_base + c - 8) + "m";
  };
}

// The codes of `type` that its terminal has shown it carries out, by the probe's questions
// answered as it would answer them.
ProvenCodes Probe(const TerminalType& type);

std::vector<TerminalType> TerminalTypes() {
  std::vector<TerminalType> types;
  {  // xterm-256color: erases in colour, erases characters, repeats
    TerminalCodes codes = Ecma48Codes(true);
    codes.reset = "\x1b(B\x1b[m";
    codes.foreground = Colours256(30, 90);
    codes.background = Colours256(40, 100);
    codes.erase = [](int n) { return Csi(n, 'X'); };
    codes.repeat = [](int n) { return Csi(n, 'b'); };
    codes.clear = "\x1b[H\x1b[2J";
    codes.erase_in_colour = true;
    types.push_back(
        {"xterm-256color", codes, true, Forms(CharacterForm::Utf8, ColourForm::Sixteen)});
  }
  {  // the same under LANG=C: line drawing through ESC ( 0, which the reset leaves
    TerminalCodes codes = Ecma48Codes(false);
    codes.reset = "\x1b(B\x1b[m";
    codes.line_drawing_on = "\x1b(0";
    codes.line_drawing_off = "\x1b(B";
    codes.foreground = Colours256(30, 90);
    codes.background = Colours256(40, 100);
    codes.erase = [](int n) { return Csi(n, 'X'); };
    codes.repeat = [](int n) { return Csi(n, 'b'); };
    codes.erase_in_colour = true;
    types.push_back({"xterm-256color, LANG=C", codes, true,
                     Forms(CharacterForm::LineDrawing, ColourForm::Sixteen, kVt100Acsc)});
  }
  {  // tmux-256color: no erasing in colour, no ech, no rep; up is a reverse index
    TerminalCodes codes = Ecma48Codes(true);
    codes.up1 = "\x1bM";
    codes.foreground = Colours256(30, 90);
    codes.background = Colours256(40, 100);
    types.push_back(
        {"tmux-256color", codes, false, Forms(CharacterForm::Utf8, ColourForm::Sixteen)});
  }
  {  // screen: eight colours, bright through bold
    TerminalCodes codes = Ecma48Codes(true);
    codes.up1 = "\x1bM";
    codes.foreground = [](int c) { return "\x1b[3" + std::to_string(c) + "m"; };
    codes.background = [](int c) { return "\x1b[4" + std::to_string(c) + "m"; };
    types.push_back({"screen", codes, false, Forms(CharacterForm::Utf8, ColourForm::Eight)});
  }
  {  // linux under LANG=C: erases in colour, line drawing through SO and SI
    TerminalCodes codes = Ecma48Codes(false);
    codes.foreground = [](int c) { return "\x1b[3" + std::to_string(c) + "m"; };
    codes.background = [](int c) { return "\x1b[4" + std::to_string(c) + "m"; };
    codes.erase = [](int n) { return Csi(n, 'X'); };
    codes.erase_in_colour = true;
    types.push_back({"linux, LANG=C", codes, true,
                     Forms(CharacterForm::LineDrawing, ColourForm::Eight, kVt100Acsc)});
  }
  {  // an xterm-like terminal without the deferred wrap: the last column moves the cursor on
    TerminalCodes codes = Ecma48Codes(true);
    codes.foreground = Colours256(30, 90);
    codes.background = Colours256(40, 100);
    codes.erase = [](int n) { return Csi(n, 'X'); };
    codes.repeat = [](int n) { return Csi(n, 'b'); };
    codes.erase_in_colour = true;
    codes.last_cell_safe = false;
    types.push_back({"without deferred wrap", codes, true,
                     Forms(CharacterForm::Utf8, ColourForm::Sixteen), false});
  }
  {  // vt100: no colours, no absolute column or row, no erasing in colour
    TerminalCodes codes = Ecma48Codes(false);
    codes.column = nullptr;
    codes.row = nullptr;
    types.push_back(
        {"vt100", codes, false, Forms(CharacterForm::LineDrawing, ColourForm::Mono, kVt100Acsc)});
  }
  {  // xterm-256color in the PC's own colours: the palette's nearest, then red, green, blue
    TerminalCodes codes = Ecma48Codes(true);
    codes.reset = "\x1b(B\x1b[m";
    codes.foreground = PaletteAndDirect(30, 90, 38);
    codes.background = PaletteAndDirect(40, 100, 48);
    codes.erase = [](int n) { return Csi(n, 'X'); };
    codes.repeat = [](int n) { return Csi(n, 'b'); };
    codes.erase_in_colour = true;
    types.push_back({"xterm-256color, the PC's colours by the palette", codes, true,
                     Forms(CharacterForm::Utf8, ColourForm::PcPalette)});
    types.push_back({"xterm-256color, the PC's colours exactly", codes, true,
                     Forms(CharacterForm::Utf8, ColourForm::PcDirect)});
  }
  {  // rxvt-unicode as xterm-256color: terminfo has rep, the terminal ignores it
    TerminalCodes codes = Ecma48Codes(true);
    codes.reset = "\x1b(B\x1b[m";
    codes.foreground = Colours256(30, 90);
    codes.background = Colours256(40, 100);
    codes.erase = [](int n) { return Csi(n, 'X'); };
    codes.repeat = [](int n) { return Csi(n, 'b'); };
    codes.erase_in_colour = true;
    TerminalType type{"rxvt-unicode as xterm-256color", codes, true,
                      Forms(CharacterForm::Utf8, ColourForm::Sixteen)};
    type.repeats = false;
    type.codes = WithoutUnproven(codes, Probe(type));
    types.push_back(type);
  }
  return types;
}

// Enough of an ECMA-48 terminal with automatic margins and the deferred wrap of xterm:
// what it shows after the writer's bytes.
class Interpreter {
 public:
  Interpreter(int width, int height, const TerminalType& type)
      : width_(width),
        height_(height),
        utf8_(type.codes.utf8),
        bce_(type.bce),
        deferred_wrap_(type.deferred_wrap),
        repeats_(type.repeats),
        cells_(width * height) {}

  void Feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) i = Step(bytes, i);
  }
  const OutCell& At(int row, int column) const { return cells_[row * width_ + column]; }
  int row() const { return row_; }
  int column() const { return column_; }
  bool cursor_visible() const { return cursor_visible_; }
  int scrolled() const { return scrolled_; }

 private:
  size_t Step(const std::string& b, size_t i) {
    const unsigned char c = static_cast<unsigned char>(b[i]);
    if (c == 0x1b) return Escape(b, i);
    switch (c) {
      case '\r':
        column_ = 0;
        wrap_ = false;
        return i + 1;
      case '\n':
        LineFeed();
        wrap_ = false;
        return i + 1;
      case '\b':
        if (column_ > 0) --column_;
        wrap_ = false;
        return i + 1;
      case 0x0e:
        shifted_ = true;
        return i + 1;
      case 0x0f:
        shifted_ = false;
        return i + 1;
      default:
        break;
    }
    if (c < 32) return i + 1;
    char32_t ch = c;
    size_t next = i + 1;
    if (utf8_ && c >= 0x80) {
      const Utf8Char decoded = DecodeUtf8Char(std::string_view(b).substr(i));
      ch = decoded.code_point;
      next = i + (decoded.length > 0 ? decoded.length : 1);
    }
    last_ = ch;
    Print(ch);
    return next;
  }

  void Print(char32_t ch) {
    if (wrap_) {
      wrap_ = false;
      column_ = 0;
      LineFeed();
    }
    OutCell& cell = cells_[row_ * width_ + column_];
    cell.ch = ch;
    cell.rendition = rendition_;
    cell.rendition.line_drawing = shifted_ || g0_lines_;
    if (column_ == width_ - 1) {
      wrap_ = true;
      if (!deferred_wrap_) {
        wrap_ = false;
        column_ = 0;
        LineFeed();
      }
    } else {
      ++column_;
    }
  }

  void LineFeed() {
    if (row_ < height_ - 1) {
      ++row_;
      return;
    }
    ++scrolled_;
    cells_.erase(cells_.begin(), cells_.begin() + width_);
    cells_.resize(width_ * height_, Erased());
  }

  OutCell Erased() const {
    OutCell cell;
    if (bce_) cell.rendition.background = rendition_.background;
    return cell;
  }

  size_t Escape(const std::string& b, size_t i) {
    if (i + 1 >= b.size()) return b.size();
    const char kind = b[i + 1];
    if (kind == '(' && i + 2 < b.size()) {
      g0_lines_ = b[i + 2] == '0';
      return i + 3;
    }
    if (kind == 'M') {
      if (row_ > 0)
        --row_;
      else
        ++scrolled_;  // a reverse index at the top scrolls down: never wanted
      wrap_ = false;
      return i + 2;
    }
    if (kind != '[') return i + 2;
    size_t j = i + 2;
    const bool private_mode = j < b.size() && b[j] == '?';
    if (private_mode) ++j;
    std::vector<int> p;
    std::string number;
    while (j < b.size() && ((b[j] >= '0' && b[j] <= '9') || b[j] == ';')) {
      if (b[j] == ';') {
        p.push_back(number.empty() ? 0 : std::stoi(number));
        number.clear();
      } else {
        number += b[j];
      }
      ++j;
    }
    p.push_back(number.empty() ? 0 : std::stoi(number));
    if (j >= b.size()) return b.size();
    const char final = b[j];
    if (private_mode) {
      if (p[0] == 25) cursor_visible_ = final == 'h';
      return j + 1;
    }
    const int n = std::max(p[0], 1);
    switch (final) {
      case 'H':
        row_ = std::clamp(n - 1, 0, height_ - 1);
        column_ = std::clamp((p.size() > 1 ? std::max(p[1], 1) : 1) - 1, 0, width_ - 1);
        break;
      case 'G':
        column_ = std::clamp(n - 1, 0, width_ - 1);
        break;
      case 'd':
        row_ = std::clamp(n - 1, 0, height_ - 1);
        break;
      case 'A':
        row_ = std::max(row_ - n, 0);
        break;
      case 'B':
        row_ = std::min(row_ + n, height_ - 1);
        break;
      case 'C':
        column_ = std::min(column_ + n, width_ - 1);
        break;
      case 'D':
        column_ = std::max(column_ - n, 0);
        break;
      case 'K':
        for (int k = column_; k < width_; ++k) cells_[row_ * width_ + k] = Erased();
        break;
      case 'X':
        for (int k = column_; k < std::min(column_ + n, width_); ++k) {
          cells_[row_ * width_ + k] = Erased();
        }
        break;
      case 'J':
        for (int k = p[0] == 2 ? 0 : row_ * width_ + column_; k < width_ * height_; ++k) {
          cells_[k] = Erased();
        }
        break;
      case 'b':
        for (int k = 0; k < n && repeats_; ++k) Print(last_);
        return j + 1;  // the deferred wrap stays
      case 'm':
        Sgr(p);
        return j + 1;
      default:
        return j + 1;
    }
    wrap_ = false;
    return j + 1;
  }

  void Sgr(const std::vector<int>& p) {
    for (size_t k = 0; k < p.size(); ++k) {
      const int v = p[k];
      if (v == 0)
        rendition_ = Rendition{};
      else if (v == 1)
        rendition_.bold = true;
      else if (v == 4)
        rendition_.underline = true;
      else if (v == 7)
        rendition_.reverse = true;
      else if (v >= 30 && v <= 37)
        rendition_.foreground = static_cast<short>(v - 30);
      else if (v >= 40 && v <= 47)
        rendition_.background = static_cast<short>(v - 40);
      else if (v >= 90 && v <= 97)
        rendition_.foreground = static_cast<short>(v - 90 + 8);
      else if (v >= 100 && v <= 107)
        rendition_.background = static_cast<short>(v - 100 + 8);
      else if (v == 39)
        rendition_.foreground = -1;
      else if (v == 49)
        rendition_.background = -1;
      else if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5) {
        (v == 38 ? rendition_.foreground : rendition_.background) = p[k + 2];
        k += 2;
      } else if ((v == 38 || v == 48) && k + 4 < p.size() && p[k + 1] == 2) {
        (v == 38 ? rendition_.foreground : rendition_.background) =
            DirectColour(static_cast<uint32_t>(p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4]));
        k += 4;
      }
    }
  }

  int width_, height_;
  bool utf8_, bce_, deferred_wrap_, repeats_;
  std::vector<OutCell> cells_;
  int row_ = 0, column_ = 0;
  bool wrap_ = false;
  Rendition rendition_;
  bool shifted_ = false, g0_lines_ = false;
  char32_t last_ = ' ';
  bool cursor_visible_ = true;
  int scrolled_ = 0;
};

ProvenCodes Probe(const TerminalType& type) {
  const std::string ask = "\x1b[6n";
  const CodesProbe probe(type.codes, ask, 25, 80);
  Interpreter terminal(80, 25, type);
  std::vector<CursorPosition> answers;
  const std::string& question = probe.question();
  for (size_t at = 0, next = 0; (next = question.find(ask, at)) != std::string::npos;
       at = next + ask.size()) {
    terminal.Feed(question.substr(at, next - at));
    answers.push_back({terminal.row() + 1, terminal.column() + 1});
  }
  return probe.Judge(answers);
}

// What a person sees of a cell: a blank without reverse video or an underline shows its
// background alone.
std::string Seen(const OutCell& cell) {
  const Rendition& r = cell.rendition;
  if (cell.ch == ' ' && !r.reverse && !r.underline)
    return "blank on " + std::to_string(r.background);
  std::string out;
  AppendUtf8(cell.ch, &out);
  return out + (r.line_drawing ? " lines" : "") + " fg " + std::to_string(r.foreground) + " bg " +
         std::to_string(r.background) + (r.bold ? " bold" : "") + (r.reverse ? " reverse" : "") +
         (r.underline ? " underline" : "");
}

// The first difference between what the terminal shows and the picture, or "". Where
// writing the bottom-right cell would scroll, that cell is left as it is.
std::string Difference(const Interpreter& terminal, const Picture& picture,
                       const TerminalType& type) {
  if (terminal.scrolled() > 0) return "the screen scrolled";
  for (int row = 0; row < picture.height; ++row) {
    for (int column = 0; column < picture.width; ++column) {
      const bool last = row == picture.height - 1 && column == picture.width - 1;
      if (last && !type.codes.last_cell_safe) continue;
      const std::string want = Seen(picture.At(row, column));
      const std::string got = Seen(terminal.At(row, column));
      if (want != got) {
        return "at " + std::to_string(row) + "," + std::to_string(column) + ": shows " + got +
               ", the picture has " + want;
      }
    }
  }
  if (picture.cursor_visible) {
    if (!terminal.cursor_visible()) return "the cursor is hidden";
    if (terminal.row() != picture.cursor_row || terminal.column() != picture.cursor_column) {
      return "the cursor is at " + std::to_string(terminal.row()) + "," +
             std::to_string(terminal.column());
    }
  } else if (terminal.cursor_visible()) {
    return "the cursor is shown";
  }
  return "";
}

// Screens of the program's kind, from code page 437 cells: boxes with borders and shadows
// in colour, text, runs of the same character and of blanks.
class PictureMaker {
 public:
  PictureMaker(const TerminalForms& forms, unsigned seed) : look_(forms), random_(seed) {}

  Picture Blank(int width, int height) {
    screen_.assign(width * height, Cell{' ', Attr(7, 0)});
    width_ = width;
    height_ = height;
    return Render();
  }

  // A few changes of the kinds the program makes.
  Picture Change() {
    const int changes = 1 + Pick(4);
    for (int i = 0; i < changes; ++i) {
      const int top = Pick(height_), left = Pick(width_);
      const int bottom = std::min(height_ - 1, top + Pick(height_));
      const int right = std::min(width_ - 1, left + Pick(width_));
      const uint8_t attr = kAttrs[Pick(std::size(kAttrs))];
      switch (Pick(5)) {
        case 0:  // a filled area
          for (int r = top; r <= bottom; ++r) {
            for (int c = left; c <= right; ++c) Set(r, c, ' ', attr);
          }
          break;
        case 1:  // a framed window
          for (int r = top; r <= bottom; ++r) {
            for (int c = left; c <= right; ++c) {
              const bool edge_row = r == top || r == bottom;
              const bool edge_column = c == left || c == right;
              uint8_t ch = ' ';
              if (edge_row && edge_column) {
                ch = r == top ? (c == left ? 201 : 187) : (c == left ? 200 : 188);
              } else if (edge_row) {
                ch = 205;
              } else if (edge_column) {
                ch = 186;
              }
              Set(r, c, ch, attr);
            }
          }
          break;
        case 2:  // text
          for (int c = left; c <= right; ++c)
            Set(top, c, static_cast<uint8_t>('a' + Pick(26)), attr);
          break;
        case 3:  // a run of one character: a shadow, a shade, a line
          for (int c = left; c <= right; ++c) Set(top, c, kRuns[Pick(std::size(kRuns))], attr);
          break;
        default:  // single cells anywhere, the last column and the bottom-right one among them
          for (int k = 0; k < 6; ++k) {
            const int r = Pick(3) == 0 ? height_ - 1 : Pick(height_);
            const int c = Pick(3) == 0 ? width_ - 1 : Pick(width_);
            Set(r, c, static_cast<uint8_t>(Pick(2) ? 'A' + Pick(26) : 176 + Pick(48)), attr);
          }
          break;
      }
    }
    Picture picture = Render();
    picture.cursor_visible = Pick(2) == 0;
    picture.cursor_row = Pick(height_);
    picture.cursor_column = Pick(width_);
    return picture;
  }

 private:
  static constexpr uint8_t kAttrs[] = {0x07, 0x12, 0x1F, 0x4C, 0x70, 0x74, 0x30, 0x3F,
                                       0x0F, 0x71, 0x17, 0x00, 0x7F, 0x1E, 0x2A};
  static constexpr uint8_t kRuns[] = {219, 205, 196, 176, 178, ' ', '-'};

  int Pick(size_t n) { return static_cast<int>(random_() % n); }
  void Set(int row, int column, uint8_t ch, uint8_t attr) {
    screen_[row * width_ + column] = Cell{ch, attr};
  }
  Picture Render() const {
    Picture picture(width_, height_);
    for (int k = 0; k < width_ * height_; ++k) picture.cells[k] = look_.Of(screen_[k]);
    return picture;
  }

  CellLook look_;
  std::mt19937 random_;
  std::vector<Cell> screen_;
  int width_ = 0, height_ = 0;
};

TEST(ScreenWriterOnTerminals, ShowsExactlyThePictureAfterRandomUpdates) {
  for (const TerminalType& type : TerminalTypes()) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE(std::string(type.name) + ", seed " + std::to_string(seed));
      PictureMaker maker(type.forms, seed);
      const int width = seed % 2 ? 80 : 23, height = seed % 2 ? 25 : 7;
      ScreenWriter writer(type.codes);
      Interpreter terminal(width, height, type);
      Picture picture = maker.Blank(width, height);
      terminal.Feed(writer.Update(picture));
      ASSERT_EQ(Difference(terminal, picture, type), "");
      for (int update = 0; update < 150; ++update) {
        picture = maker.Change();
        if (update % 50 == 49) writer.Invalidate();
        terminal.Feed(writer.Update(picture));
        ASSERT_EQ(Difference(terminal, picture, type), "") << "after update " << update;
      }
    }
  }
}

OutCell Glyph(uint8_t ch, uint8_t attr, const TerminalForms& forms) {
  return CellLook(forms).Of(Cell{ch, attr});
}

// Updates at the places where terminals differ, each shown exactly on every terminal type.
TEST(ScreenWriterOnTerminals, TrickyUpdatesShowExactly) {
  struct Tricky {
    const char* what;
    std::function<void(Picture*, const TerminalForms&)> change;
  };
  auto row_of = [](Picture* p, int row, int from, int to, uint8_t ch, uint8_t attr,
                   const TerminalForms& forms) {
    for (int c = from; c <= to; ++c) p->At(row, c) = Glyph(ch, attr, forms);
  };
  const std::vector<Tricky> cases = {
      {"the last column, then the start of the next row",
       [&](Picture* p, const TerminalForms& f) {
         row_of(p, 2, 8, 9, 'x', 0x1F, f);
         row_of(p, 3, 0, 1, 'y', 0x1F, f);
       }},
      {"the whole last row, bottom-right cell included",
       [&](Picture* p, const TerminalForms& f) { row_of(p, 4, 0, 9, 'z', 0x4E, f); }},
      {"the bottom-right cell alone",
       [&](Picture* p, const TerminalForms& f) { row_of(p, 4, 9, 9, 'q', 0x70, f); }},
      {"line drawing on and off within a row",
       [&](Picture* p, const TerminalForms& f) {
         row_of(p, 1, 0, 3, 205, 0x1F, f);
         row_of(p, 1, 4, 5, 'a', 0x1F, f);
         row_of(p, 1, 6, 9, 196, 0x70, f);
       }},
      {"a repeated line-drawing character to the last column",
       [&](Picture* p, const TerminalForms& f) { row_of(p, 0, 1, 9, 205, 0x3F, f); }},
      {"a repeated character through the bottom-right cell",
       [&](Picture* p, const TerminalForms& f) { row_of(p, 4, 2, 9, 219, 0x12, f); }},
      {"a wide run of blanks in colour to the end of the row",
       [&](Picture* p, const TerminalForms& f) { row_of(p, 2, 1, 9, ' ', 0x4C, f); }},
      {"a wide run of blanks in colour inside a row",
       [&](Picture* p, const TerminalForms& f) {
         row_of(p, 3, 0, 9, 'k', 0x30, f);
         row_of(p, 3, 1, 8, ' ', 0x12, f);
       }},
      {"blanks in the terminal's colours after coloured text",
       [&](Picture* p, const TerminalForms& f) {
         row_of(p, 1, 0, 9, 'w', 0x1E, f);
         for (int c = 3; c < 10; ++c) p->At(1, c) = OutCell{};
       }},
      {"a shadow left of a box with a mark inside: a second pass",
       [&](Picture* p, const TerminalForms& f) {
         for (int row = 1; row <= 3; ++row) {
           row_of(p, row, 1, 1, 219, 0x08, f);
           row_of(p, row, 2, 8, 196, 0x1F, f);
           row_of(p, row, 5, 5, 'X', 0x4E, f);
         }
       }},
      {"bold off and colours kept",
       [&](Picture* p, const TerminalForms& f) {
         row_of(p, 0, 0, 4, 'B', 0x1F, f);
         row_of(p, 0, 5, 9, 'n', 0x17, f);
       }},
  };
  for (const TerminalType& type : TerminalTypes()) {
    for (const Tricky& tricky : cases) {
      SCOPED_TRACE(std::string(type.name) + ": " + tricky.what);
      ScreenWriter writer(type.codes);
      Interpreter terminal(10, 5, type);
      Picture picture(10, 5, Glyph(' ', 0x07, type.forms));
      picture.At(2, 4) = Glyph('m', 0x1E, type.forms);
      terminal.Feed(writer.Update(picture));
      ASSERT_EQ(Difference(terminal, picture, type), "");
      tricky.change(&picture, type.forms);
      terminal.Feed(writer.Update(picture));
      EXPECT_EQ(Difference(terminal, picture, type), "");
      // And once more on a fresh terminal, all of it at once.
      ScreenWriter again(type.codes);
      Interpreter fresh(10, 5, type);
      fresh.Feed(again.Update(picture));
      EXPECT_EQ(Difference(fresh, picture, type), "");
    }
  }
}

// The bytes themselves, with xterm-256color's codes.
TEST(ScreenWriterOnTerminals, TakesTheCheapestWayByTheTerminalsStrings) {
  const TerminalType xterm = TerminalTypes()[0];
  const OutCell blank = Glyph(' ', 0x17, xterm.forms);  // white on blue
  struct Case {
    const char* what;
    std::function<void(Picture*)> change;
    std::string expected;
  };
  const Rendition white_on_blue = blank.rendition;
  Rendition yellow_on_blue = white_on_blue;
  yellow_on_blue.foreground = 11;
  Rendition white_on_red = white_on_blue;
  white_on_red.background = 1;
  auto put = [](Picture* p, int row, int column, const std::string& text, Rendition r) {
    Put(p, row, column, text, r);
  };
  // Before each case: "abcdefgh" at 3,2 in white on blue, the cursor hidden after the 'h'.
  const std::vector<Case> cases = {
      {"a step left: a backspace", [&](Picture* p) { put(p, 3, 9, "H", white_on_blue); }, "\bH"},
      {"further left: a relative move", [&](Picture* p) { put(p, 3, 2, "A", white_on_blue); },
       "\x1b[8DA"},
      {"right over unchanged cells: written again",
       [&](Picture* p) {
         put(p, 3, 2, "A", white_on_blue);
         put(p, 3, 5, "D", white_on_blue);
       },
       "\x1b[8DAbcD"},
      {"a row down in the same column: a line feed",
       [&](Picture* p) { put(p, 4, 10, "v", white_on_blue); }, "\nv"},
      {"far away: the absolute move", [&](Picture* p) { put(p, 20, 60, "f", white_on_blue); },
       "\x1b[21;61Hf"},
      {"the foreground alone", [&](Picture* p) { put(p, 3, 10, "y", yellow_on_blue); },
       "\x1b[93my"},
      {"the background alone", [&](Picture* p) { put(p, 3, 10, "r", white_on_red); }, "\x1b[41mr"},
      {"a run of one character: repeated",
       [&](Picture* p) { put(p, 5, 0, std::string(30, '='), white_on_blue); }, "\n\n\r=\x1b[29b"},
      {"a run of a character beyond ASCII: written out, not repeated",
       [&](Picture* p) {
         for (int column = 0; column < 4; ++column) {
           p->At(5, column) = OutCell{U'\u2550', white_on_blue};
         }
       },
       "\n\n\r\u2550\u2550\u2550\u2550"},
      {"blanks to the end of the row: erased",
       [&](Picture* p) { put(p, 3, 2, std::string(78, ' '), white_on_blue); }, "\x1b[8D\x1b[K"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenWriter writer(xterm.codes);
    Picture picture(80, 25, blank);
    put(&picture, 3, 2, "abcdefgh", white_on_blue);
    writer.Update(picture);
    c.change(&picture);
    EXPECT_EQ(writer.Update(picture), c.expected);
  }
}

// Each terminal type's probe proves the codes it has and carries out, and no other.
TEST(ScreenWriterOnTerminals, ProbeProvesWhatEachTerminalCarriesOut) {
  for (const TerminalType& type : TerminalTypes()) {
    SCOPED_TRACE(type.name);
    const ProvenCodes proven = Probe(type);
    EXPECT_EQ(proven.repeat, type.codes.repeat != nullptr && type.repeats);
    EXPECT_EQ(proven.column, type.codes.column != nullptr);
    EXPECT_EQ(proven.row, type.codes.row != nullptr);
  }
}

// rxvt-unicode as xterm-256color: by terminfo's claim a run goes out repeated, the terminal
// ignores it, and what follows on the row stands too far left; the probe finds the repeat
// missing and the run goes out written.
TEST(ScreenWriterOnTerminals, RepeatIgnoredByTheTerminalIsFoundAndNotSent) {
  TerminalType urxvt = TerminalTypes().back();
  TerminalCodes claimed = urxvt.codes;
  claimed.repeat = [](int n) { return Csi(n, 'b'); };
  urxvt.codes = claimed;
  const ProvenCodes proven = Probe(urxvt);
  EXPECT_FALSE(proven.repeat);
  EXPECT_TRUE(proven.column);
  EXPECT_TRUE(proven.row);

  Picture picture(80, 25, Glyph(' ', 0x17, urxvt.forms));
  for (int column = 0; column < 30; ++column) picture.At(5, column) = Glyph('=', 0x1F, urxvt.forms);
  picture.At(5, 30) = Glyph('x', 0x1E, urxvt.forms);
  struct Case {
    const char* what;
    TerminalCodes codes;
    bool exact;
  } cases[] = {{"as terminfo claims", claimed, false},
               {"as the probe proved", WithoutUnproven(claimed, proven), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenWriter writer(c.codes);
    Interpreter terminal(80, 25, urxvt);
    terminal.Feed(writer.Update(picture));
    EXPECT_EQ(Difference(terminal, picture, urxvt).empty(), c.exact)
        << Difference(terminal, picture, urxvt);
  }
}

// The PC's colours: by the palette's numbers, or by red, green and blue joined with the
// other attributes into one sequence.
TEST(ScreenWriterOnTerminals, PcColoursGoOutAsPaletteNumbersOrRedGreenBlue) {
  const std::vector<TerminalType> types = TerminalTypes();
  auto of = [&](const char* name) {
    return *std::find_if(types.begin(), types.end(),
                         [&](const TerminalType& t) { return std::string(t.name) == name; });
  };
  struct Case {
    const char* type;
    std::string expected;
  } cases[] = {
      {"xterm-256color, the PC's colours by the palette", "\x1b[1;38;5;227;48;5;19mY"},
      {"xterm-256color, the PC's colours exactly", "\x1b[1;38;2;255;255;85;48;2;0;0;170mY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const TerminalType type = of(c.type);
    ScreenWriter writer(type.codes);
    Picture picture(80, 25);
    writer.Update(picture);
    OutCell yellow_on_blue = Glyph('Y', 0x1E, type.forms);
    yellow_on_blue.rendition.bold = true;
    picture.At(0, 0) = yellow_on_blue;
    EXPECT_EQ(writer.Update(picture), c.expected);
  }
}

}  // namespace
}  // namespace telvora
