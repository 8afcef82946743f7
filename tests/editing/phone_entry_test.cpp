// The telephone numbers typed digit by digit, and the raw digit readers.
#include "editing/phone_entry.h"

#include <gtest/gtest.h>

#include <functional>

#include "screen/input_event.h"
#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

using Keys = std::function<void(ScriptedHost&)>;

// "enter" and "digit" are the values expected in EnterPressed and DigitValue after one read. The
// cases that end with Enter expect 7, which is the value set before the read.
struct DigitCase {
  const char* what;
  Keys keys;
  bool enter;
  int digit;
};

TEST(DigitReaders, ReadDigitOrEnter) {
  const DigitCase cases[] = {
      {"Enter first", [](ScriptedHost& h) { h.Enter(); }, true, 7},
      {"a digit", [](ScriptedHost& h) { h.Type("5"); }, false, 5},
      {"zero", [](ScriptedHost& h) { h.Type("0"); }, false, 0},
      {"others passed over, then a digit",
       [](ScriptedHost& h) {
         // None of these events is a digit or Enter: three characters, Esc, two extended keys and
         // a mouse button. The reader has to keep looping through all of them until the 9.
         h.Type("a \b")
             .Esc()
             .Scan(scan::kF1)
             .Scan(scan::kLeft)
             .Queue(InputEvent::Button(kLeftButton));
         h.Type("9");
       },
       false, 9},
      {"characters beyond ASCII passed over, then a digit",
       [](ScriptedHost& h) {
         // Box drawing, a superscript two and a character code page 437 cannot hold.
         h.Type("\xb3\xb4\xb9\xfd").Queue(InputEvent::Unheld()).Type("6");
       },
       false, 6},
      {"an extended key, then Enter",
       [](ScriptedHost& h) { h.Scan(scan::kDown).Queue(InputEvent::Move(41, 14)).Enter(); }, true,
       7},
  };
  for (const DigitCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestProgram t;
    t.program.DigitValue = 7;  // Enter leaves it as it was
    // Starting from true means that a digit case passes only if the reader clears the flag itself.
    t.program.EnterPressed = true;
    c.keys(t.host);
    ReadDigitOrEnter(t.program);
    EXPECT_EQ(t.program.EnterPressed, c.enter);
    EXPECT_EQ(t.program.DigitValue, c.digit);
    EXPECT_EQ(t.host.pending(), 0u);
  }
}

TEST(DigitReaders, ReadDigitPassesOverEnterAndTakesAnExtendedKeyWhole) {
  TestProgram t;
  t.program.DigitValue = 7;
  // Left arrow's scan code is 75, the letter K: it must not reach the next read.
  t.host.Enter().Type("x").Esc().Type("\b").Scan(scan::kLeft).Scan(scan::kF1).Type("4x");
  // Enter, the letter, Esc, Backspace and both extended keys are passed over, and the 4 ends the
  // read. The x behind it must still be queued, which the ReadKey below confirms.
  ReadDigit(t.program);
  EXPECT_EQ(t.program.DigitValue, 4);
  EXPECT_EQ(t.program.console.ReadKey(), 'x');
}

// "home" and "work" are the three stored parts joined by hyphens, so a number that was never
// entered reads "--". An empty "row8" means the card row is not compared.
struct PhoneCase {
  const char* what;
  std::string keys;
  EntryTexts before;  // phone fields only
  std::string home, work;
  std::string row8;
};

// Enter counts only while the area code is incomplete, and it discards the area digits typed so
// far. In "5\r5551234n" the 5 is dropped, the area becomes 407, then 555 and 1234 fill the
// exchange and line, and n declines a work number. In "321\r555\r1234N" the area is already
// complete, so both Enters are ignored. The work number follows the same rule for its own area
// code.
TEST(EditPhones, NumbersAndTheWorkQuestion) {
  // Only the name and the work number are filled. The cases using it show that declining leaves a
  // stored work number untouched while the home number is replaced.
  const EntryTexts old_work{"Ann", "", "", "", "", "", "", "", "800", "555", "0000"};
  const PhoneCase cases[] = {
      {"Enter at the area code",
       "\r5551234n",
       {"Ann"},
       "407-555-1234",
       "--",
       "407-555-1234  Work: --"},
      {"a digit then Enter", "5\r5551234n", {"Ann"}, "407-555-1234", "--", ""},
      {"two digits then Enter", "32\r5551234n", {"Ann"}, "407-555-1234", "--", ""},
      {"three area digits; Enter after them ignored",
       "321\r555\r1234N",
       {"Ann"},
       "321-555-1234",
       "--",
       ""},
      {"letters and keys ignored in exchange and line",
       "321a5b5\x1b"
       "5-12 34n",
       {"Ann"},
       "321-555-1234",
       "--",
       ""},
      {"Y takes the work number",
       "4075551234Y8005550000",
       {"Ann"},
       "407-555-1234",
       "800-555-0000",
       "407-555-1234  Work: 800-555-0000"},
      {"y too, with the default area",
       "4075551234y\r5550000",
       {"Ann"},
       "407-555-1234",
       "407-555-0000",
       ""},
      {"N keeps the old work number", "3215551234N", old_work, "321-555-1234", "800-555-0000", ""},
      {"Enter is no", "3215551234\r", old_work, "321-555-1234", "800-555-0000", ""},
      {"a blank is no", "3215551234 ", {"Ann"}, "321-555-1234", "--", ""},
  };
  for (const PhoneCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestProgram t;
    t.SetBook({c.before});
    t.program.CurrentSlot = 1;
    t.host.Type(c.keys);
    EditPhones(t.program);
    const EntryTexts after = TextsOf(t.program.CurrentEntry());
    EXPECT_EQ(after.area + "-" + after.exchange + "-" + after.line, c.home);
    EXPECT_EQ(after.work_area + "-" + after.work_exchange + "-" + after.work_line, c.work);
    // A number ends by itself at its tenth digit, without a closing Enter; a prompt that waited
    // for one would swallow the work answer or run out of keys.
    EXPECT_EQ(t.host.pending(), 0u);
    EXPECT_EQ(t.screen.cursor().shape, CursorShape::Hidden);
    if (!c.row8.empty()) {
      EXPECT_EQ(TextAt(t.screen, 35, 8, static_cast<int>(c.row8.size())), c.row8);
    }
  }
}

// Only y or Y accepts a work number, so F1 counts as a refusal. The z queued after it must be the
// next key read, which shows that no part of the extended key was left behind.
TEST(EditPhones, AnExtendedKeyAtTheWorkQuestionIsNoAndTakenWhole) {
  TestProgram t;
  t.SetBook({{"Ann"}});
  t.program.CurrentSlot = 1;
  t.host.Type("3215551234").Scan(scan::kF1).Type("z");
  EditPhones(t.program);
  EXPECT_FALSE(t.program.YesAnswer);
  EXPECT_TRUE(t.program.CurrentEntry().field(Field::WorkArea).empty());
  // The question stays on the card.
  EXPECT_EQ(TextAt(t.screen, 20, 12, 23), "Is there a Work Phone ?");
  EXPECT_EQ(t.program.console.ReadKey(), 'z');
}

TEST(EditPhones, GoldenTemplateDuringEntry) {
  TestProgram t;
  t.SetBook({{"Ann"}});
  t.program.CurrentSlot = 1;
  t.program.toolkit.HideCursor();
  t.host.Type("32");
  // Two of the three area digits are given, so the script runs out at the third and the
  // half-filled template stays on the screen.
  EXPECT_THROW(EditPhones(t.program), ScriptExhausted);
  ExpectGoldenScreen(t.screen, "phone_template");
}

// The 5 is shown first, then Enter writes 407 over it from column 20. The hyphen is at column 23
// and the 6 lands at 24 as the first exchange digit, which leaves the cursor at 25 for the next
// one.
TEST(EditPhones, EnterOverwritesTheTypedAreaDigit) {
  TestProgram u;
  u.SetBook({{"Ann"}});
  u.program.CurrentSlot = 1;
  u.host.Type("5\r6");
  EXPECT_THROW(EditPhones(u.program), ScriptExhausted);
  EXPECT_EQ(TextAt(u.screen, 20, 14, 12), "407-6  -    ");
  EXPECT_EQ(u.screen.cursor().column, 25);
  EXPECT_EQ(u.screen.cursor().row, 14);
}

}  // namespace
}  // namespace telvora::testing
