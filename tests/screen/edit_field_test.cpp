// The single-line input field: its keys, its modes and what it leaves on the screen.
#include <gtest/gtest.h>

#include <array>

#include "platform/scripted/screen_dump.h"
#include "screen/cp437.h"
#include "screen/toolkit.h"
#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

using Keys = std::vector<InputEvent>;

// Enter, Esc and Backspace are plain characters as well, so K makes them; keys without a character
// go through S.
Keys K(std::string_view chars) {
  Keys keys;
  for (char c : chars) keys.push_back(InputEvent::Char(static_cast<uint8_t>(c)));
  return keys;
}
// A list of one event, so that it joins with others through the + below.
Keys S(uint8_t scan_code) {
  return {InputEvent::Scan(scan_code)};
}
// a is a copy, so joining leaves shared constants such as kEnter unchanged. The keys of a come
// first in the queue.
Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
const Keys kEnter = K("\r"), kEsc = K("\x1b"), kBs = K("\b");
const Keys kHome = S(scan::kHome), kEnd = S(scan::kEnd), kLeft = S(scan::kLeft);
const Keys kRight = S(scan::kRight), kIns = S(scan::kIns), kDel = S(scan::kDel);
const Keys kAltD = S(32), kF1 = S(scan::kF1), kUp = S(scan::kUp), kDown = S(scan::kDown);

// The field covers columns 10 to 14 of row 3.
constexpr int kColumn = 10, kRow = 3, kMax = 5;

// A field with its own storage: one length byte, then up to kMax characters, hence 6 bytes for 5.
// bytes must stay declared before field, since members are initialised in that order and field is
// given its address. The cursor is parked at 2,2, outside the field, so that a test can see it
// being put back.
struct FieldFixture : TestProgram {
  std::array<uint8_t, 6> bytes{};
  TextField field{bytes.data(), kMax};
  explicit FieldFixture(const std::string& start) {
    program.console.ClearScreen();
    field.set(start);
    screen.cursor() = Cursor{2, 2, CursorShape::Underline};
  }
  // Returns only when the keys end the field. If they run out first, ScriptExhausted leaves
  // EditField in mid-wait, and the screen stays as it was at that moment.
  void Run(const Keys& keys) {
    for (const InputEvent& e : keys) host.Queue(e);
    program.toolkit.EditField(kColumn, kRow, kMax, "", 0, field);
  }
};

// beeps is 0 unless a row says otherwise, so the other rows also check that their keys are silent.
struct Case {
  const char* name;
  std::string start;
  Keys keys;
  std::string result;
  int beeps = 0;
};

TEST(EditField, KeysAndTheirEffect) {
  const Keys click{InputEvent::Button(kLeftButton)};
  const Keys right_click{InputEvent::Button(kRightButton)};
  // On a full field the cursor stays on the last cell. In "abcdefg" e, f and g therefore all land
  // on cell 5, giving "abcdg", and Backspace on "abcde" removes the d to its left, giving "abce".
  // In the mouse row the cursor starts after "abc"; the moves to 39 and 38 bring it back to the b,
  // X replaces that and steps on to the c, and the move from 38 to 41 steps past it, where Y is
  // added.
  const Case cases[] = {
      {"typing then Enter", "", K("abc") + kEnter, "abc"},
      {"Up ends like Enter", "", K("ab") + kUp, "ab"},
      {"Down ends like Enter", "", K("ab") + kDown, "ab"},
      {"left button ends like Enter", "", K("ab") + click, "ab"},
      {"Esc keeps the old value", "xy", K("abc") + kEsc, "xy"},
      {"right button is Esc", "xy", K("abc") + right_click, "xy"},
      {"overwrite in the middle", "abcde", kHome + K("X") + kEnter, "Xbcde"},
      {"overwrite on the last cell of a full field stays there", "abcde", K("ZQ") + kEnter,
       "abcdQ"},
      {"appending up to the maximum", "", K("abcdefg") + kEnter, "abcdg"},
      {"insert in the middle", "ace", kHome + kRight + kIns + K("b") + kEnter, "abce"},
      {"insert into a full field is ignored silently", "abcde", kIns + kHome + K("Z") + kEnter,
       "abcde"},
      {"Ins twice is overwrite again", "abc", kHome + kIns + kIns + K("X") + kEnter, "Xbc"},
      {"Backspace removes left of the cursor", "abc", kBs + kEnter, "ab"},
      {"Backspace on the first cell does nothing", "ab", kHome + kBs + kEnter, "ab"},
      {"Backspace on a full field's last cell", "abcde", kBs + kEnter, "abce"},
      {"Del under the cursor", "abc", kHome + kDel + kEnter, "bc"},
      {"Del past the end does nothing", "ab", kDel + kEnter, "ab"},
      {"Left on the first cell does nothing", "ab", kHome + kLeft + K("X") + kEnter, "Xb"},
      {"Right stops just after the text", "ab", kHome + kRight + kRight + kRight + K("c") + kEnter,
       "abc"},
      {"End goes just after the text", "abc", kHome + kEnd + K("d") + kEnter, "abcd"},
      {"End on a full field goes to the last cell", "abcde", kHome + kEnd + K("Z") + kEnter,
       "abcdZ"},
      {"Alt-D empties the field", "abc", kAltD + K("z") + kEnter, "z"},
      {"mouse left and right move the cursor", "abc",
       Keys{InputEvent::Move(39, 13), InputEvent::Move(38, 13)} + K("X") +
           Keys{InputEvent::Move(41, 13)} + K("Y") + kEnter,
       "aXcY"},
      {"mouse up and down are ignored silently", "ab",
       Keys{InputEvent::Move(40, 12), InputEvent::Move(40, 16)} + kEnter, "ab"},
      {"F1 beeps", "ab", kF1 + kEnter, "ab", 1},
      {"control characters beep", "ab", K("\t\x01") + kEnter, "ab", 2},
      {"every printable character is accepted", "", K(" ~9!") + kEnter, " ~9!"},
      // é á ü ä: 130, 160, 129, 132, the one-byte codes of a mouse move, Alt-D, a mouse
      // move and the right button.
      {"letters beyond ASCII are typed", "", K("\x82\xa0\x81\x84") + kEnter, "\x82\xa0\x81\x84"},
      // à ß £ ╗ and the no-break space.
      {"every code page 437 character from 128 is typed", "", K("\x85\xe1\x9c\xbb\xff") + kEnter,
       "\x85\xe1\x9c\xbb\xff"},
      {"a character code page 437 cannot hold beeps", "ab",
       Keys{InputEvent::Unheld()} + K("c") + Keys{InputEvent::Unheld()} + kEnter, "abc", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FieldFixture t(c.start);
    t.Run(c.keys);
    EXPECT_EQ(t.field.value(), c.result);
    EXPECT_EQ(t.host.beeps, c.beeps);
    // Cells after the text show character 250, so "ab" is followed by three of them. After Esc
    // this compares the old value, so the typed text must be gone from the screen too.
    std::string shown = c.result;
    shown.resize(kMax, static_cast<char>(250));
    EXPECT_EQ(TextAt(t.screen, kColumn, kRow, kMax), Cp437ToUtf8(shown));
    EXPECT_EQ(t.screen.At(kColumn + kMax - 1, kRow).attr, Attr(0, 7));
    EXPECT_EQ(t.screen.cursor(), (Cursor{2, 2, CursorShape::Underline}));
    // Every queued key was consumed, so the field did not end early.
    EXPECT_EQ(t.host.pending(), 0u);
  }
}

TEST(EditField, CursorStartsAfterTheTextAndTurnsHalfBlockInInsertMode) {
  struct Wait {
    std::string start;
    Keys keys;
    Cursor cursor;
  } waits[] = {
      {"", {}, {kColumn, kRow, CursorShape::Underline}},
      {"ab", {}, {kColumn + 2, kRow, CursorShape::Underline}},
      {"abcde", {}, {kColumn + 4, kRow, CursorShape::Underline}},
      {"ab", kIns, {kColumn + 2, kRow, CursorShape::HalfBlock}},
  };
  for (const Wait& w : waits) {
    FieldFixture t(w.start);
    // The script runs dry at the field's wait for a key, which leaves the cursor as the user would
    // see it there.
    EXPECT_THROW(t.Run(w.keys), ScriptExhausted);
    EXPECT_EQ(t.screen.cursor(), w.cursor) << w.start;
  }
}

TEST(EditField, NothingReachesTheVariableBeforeTheFieldEnds) {
  FieldFixture t("old");
  // Typing goes on after "old": n takes cell 4, then e and w both land on cell 5, so only the
  // first four cells are compared.
  EXPECT_THROW(t.Run(K("new")), ScriptExhausted);
  EXPECT_EQ(t.field.value(), "old");
  EXPECT_EQ(TextAt(t.screen, kColumn, kRow, 4), "oldn");  // the screen shows the edit
}

TEST(EditField, GoldenOpenField) {
  FieldFixture t("Smith");
  t.bytes[0] = 3;  // "Smi", the tail bytes are not shown
  // With no keys queued the field stops at its first wait, so the picture is of a field just
  // opened.
  EXPECT_THROW(t.Run({}), ScriptExhausted);
  ExpectGoldenScreen(t.screen, "edit_field_open");
}

}  // namespace
}  // namespace telvora::testing
