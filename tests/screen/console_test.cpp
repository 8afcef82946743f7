// The console: writes at the cursor with wrap and scroll, and the typed line.
#include "screen/console.h"

#include <gtest/gtest.h>

#include "platform/scripted/screen_dump.h"
#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

// Runs the console on a scripted host and reads the outcome back from the screen model: text, cell
// attributes, cursor and beeps. Columns and rows count from 1, up to 80 and 25. ClearScreen comes
// first in the tests, so blank cells carry the console's colours, Attr(1, 2), and later checks can
// tell them from other colours. Output tests then write at a set cursor; input tests queue their
// keys before ReadLine, which takes them from the script.
TEST(Console, ClearUsesTheConsoleColoursAndHomesTheCursor) {
  TestProgram t;
  // The cursor starts away from 1,1 and hidden, so the last check shows both that it goes home and
  // that its shape is kept.
  t.screen.cursor() = Cursor{30, 20, CursorShape::Hidden};
  t.program.console.ClearScreen();
  EXPECT_EQ(t.screen.At(80, 25), (Cell{' ', Attr(1, 2)}));
  EXPECT_EQ(t.screen.cursor(), (Cursor{1, 1, CursorShape::Hidden}));
}

TEST(Console, WritesWrapAfterColumn80AndScrollOnRow25) {
  TestProgram t;
  Console& con = t.program.console;
  con.ClearScreen();
  con.GotoXY(1, 1);
  con.Write("top");
  con.GotoXY(78, 24);
  con.Write("abcde");  // c ends row 24; d and e start row 25
  EXPECT_EQ(TextAt(t.screen, 78, 24, 3), "abc");
  EXPECT_EQ(TextAt(t.screen, 1, 25, 2), "de");
  // Reaching row 25 does not scroll by itself: "abc" is still on row 24, and the cursor waits just
  // after the e.
  EXPECT_EQ(t.screen.cursor().column, 3);
  EXPECT_EQ(t.screen.cursor().row, 25);

  // Two cells are left on row 25, so x and y fill columns 79 and 80 and z wraps.
  con.GotoXY(79, 25);
  con.Write("xyz");  // wrapping on row 25 scrolls everything up one row
  EXPECT_EQ(TextAt(t.screen, 78, 23, 3), "abc");
  EXPECT_EQ(TextAt(t.screen, 79, 24, 2), "xy");
  EXPECT_EQ(TextAt(t.screen, 1, 25, 2), "z ");
  EXPECT_EQ(RowText(t.screen, 1), std::string(80, ' '));  // "top" scrolled away
  EXPECT_EQ(t.screen.At(80, 25).attr, Attr(1, 2));

  con.Write("\r\n");  // a line end on row 25 scrolls too
  EXPECT_EQ(TextAt(t.screen, 1, 24, 1), "z");
  EXPECT_EQ(t.screen.cursor().column, 1);
  EXPECT_EQ(t.screen.cursor().row, 25);
}

// Text from the book: bell, backspace, line feed and return are glyphs in their cells,
// where Write obeys them; the wrap after column 80 stays.
TEST(Console, WriteGlyphsPutsControlBytesAsCells) {
  TestProgram t;
  Console& con = t.program.console;
  con.ClearScreen();
  con.GotoXY(75, 3);
  con.WriteGlyphs("a\a\b\n\rb\x1b");
  EXPECT_EQ(TextAt(t.screen, 75, 3, 6), "a\u2022\u25d8\u25d9\u266ab");
  EXPECT_EQ(TextAt(t.screen, 1, 4, 1), "\u2190");  // the seventh byte wrapped to row 4
  EXPECT_EQ(t.screen.At(77, 3), (Cell{8, Attr(1, 2)}));
  EXPECT_EQ(t.screen.cursor().column, 2);
  EXPECT_EQ(t.screen.cursor().row, 4);
  EXPECT_EQ(t.host.beeps, 0);

  con.GotoXY(75, 3);
  con.Write("a\a\b\n\rb");                           // the program's own text: the controls act
  EXPECT_EQ(TextAt(t.screen, 75, 3, 2), "a\u2022");  // no cell written for the bell
  EXPECT_EQ(TextAt(t.screen, 1, 4, 1), "b");
  EXPECT_EQ(t.host.beeps, 1);
}

TEST(Console, NumbersRightAlignedAndColours) {
  TestProgram t;
  Console& con = t.program.console;
  con.ClearScreen();
  // The 7 is padded to three cells, -12 has no width, and 1234 is written whole although its width
  // is 3. Column 3 holds the 7 in foreground 0, column 4 the minus sign in foreground 1.
  con.SetForeground(0);
  con.WriteNumber(7, 3);
  con.SetForeground(1);
  con.WriteNumber(-12);
  con.WriteNumber(1234, 3);
  EXPECT_EQ(TextAt(t.screen, 1, 1, 10), "  7-121234");
  EXPECT_EQ(t.screen.At(3, 1).attr, Attr(0, 2));
  EXPECT_EQ(t.screen.At(4, 1).attr, Attr(1, 2));
}

TEST(Console, ReadLineEchoesAndEdits) {
  struct Case {
    const char* name;
    std::vector<InputEvent> keys;
    std::string line;
    std::string shown;  // columns 10 to 15 of row 5 afterwards
  };
  // The cast turns a byte such as \x81 into 129 even where char is signed.
  auto chars = [](std::string_view s) {
    std::vector<InputEvent> keys;
    for (char c : s) keys.push_back(InputEvent::Char(static_cast<uint8_t>(c)));
    return keys;
  };
  // Needed for events no string can spell, such as scans and mouse actions; b follows a in typing
  // order.
  auto with = [](std::vector<InputEvent> a, std::vector<InputEvent> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // The literal after Escape is split because \x1b9 would be read as a single hex escape.
  const Case cases[] = {
      {"plain", chars("42\r"), "42", "42    "},
      {"backspace", chars("423\b\r"), "42", "42    "},
      {"backspace on empty", chars("\b\b7\r"), "7", "7     "},
      {"escape clears the line",
       chars("123\x1b"
             "9\r"),
       "9", "9     "},
      {"extended keys and mouse dropped",
       with({InputEvent::Scan(75), InputEvent::Move(1, 1), InputEvent::Button(kLeftButton)},
            chars("5\r")),
       "5", "5     "},
      {"empty", chars("\r"), "", "      "},
      {"characters beyond ASCII typed, unheld ones dropped",
       with(chars("\x81"), with({InputEvent::Unheld()}, chars("\xe1\r"))), "\x81\xe1",
       "\u00fc\u00df    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestProgram t;
    t.program.console.ClearScreen();
    t.program.console.GotoXY(10, 5);
    for (const InputEvent& e : c.keys) t.host.Queue(e);
    EXPECT_EQ(t.program.console.ReadLine(), c.line);
    EXPECT_EQ(TextAt(t.screen, 10, 5, 6), c.shown);
    EXPECT_EQ(t.screen.At(10, 5).attr, Attr(1, 2));
  }
}

TEST(Console, ReadLineTakesAtMostItsLengthAndBeepsAtTheRest) {
  TestProgram t;
  t.program.console.ClearScreen();
  t.program.console.GotoXY(10, 5);
  // 1, 2 and 3 fill the line, Backspace takes the 3 away and 6 fills its place.
  t.host.Type("12345").Type("\b").Type("6").Enter();
  // 4 and 5 beep; after Backspace there is room for 6 again.
  EXPECT_EQ(t.program.console.ReadLine(3), "126");
  EXPECT_EQ(t.host.beeps, 2);
  EXPECT_EQ(TextAt(t.screen, 10, 5, 5), "126  ");
}

}  // namespace
}  // namespace telvora::testing
