// GetKeyCode's folding of extended keys and mouse actions into named codes, apart from every
// typed character.
#include <gtest/gtest.h>

#include "platform/scripted/scripted_host.h"
#include "screen/key_codes.h"
#include "screen/program_stop.h"
#include "screen/toolkit.h"
#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

// The folding rule, stated independently of the implementation's range tests: 256 (above
// every typed character) plus the key's one-byte code, 128 and up.
std::optional<int> ExpectedFold(int s) {
  // Each row is a first and last scan code, both included. 32 lies in 30 to 38 and gives 256 + 32
  // + 128 = 416, which the test below expects as key::kAltD; the highest, 127, gives 511.
  static const int kPlus128[][2] = {{15, 15}, {16, 25}, {30, 38}, {44, 50}, {59, 68},
                                    {71, 73}, {75, 75}, {77, 77}, {79, 127}};
  for (const auto& range : kPlus128) {
    if (s >= range[0] && s <= range[1]) return 256 + s + 128;
  }
  // Adding 128 here would no longer fit the one-byte code, so these add 6: 128 gives 134 and 140
  // gives 146, before the 256.
  if (s >= 128 && s <= 140) return 256 + s + 6;
  // For a scan code outside these ranges FoldScanCode has to return no value either.
  return std::nullopt;
}

TEST(KeyFolding, EveryScanCode) {
  for (int s = 0; s <= 255; ++s) {
    const auto folded = FoldScanCode(static_cast<uint8_t>(s));
    const auto expected = ExpectedFold(s);
    // ASSERT rather than EXPECT: after a mismatch the dereference below could read an empty
    // optional.
    ASSERT_EQ(folded.has_value(), expected.has_value()) << "scan code " << s;
    if (expected) {
      EXPECT_EQ(*folded, *expected) << "scan code " << s;
    }
  }
  // The codes the program relies on.
  EXPECT_EQ(FoldScanCode(scan::kF1), key::kF1);
  EXPECT_EQ(FoldScanCode(32), key::kAltD);
  EXPECT_EQ(FoldScanCode(scan::kHome), key::kHome);
  EXPECT_EQ(FoldScanCode(scan::kDel), key::kDel);
}

TEST(KeyFolding, TypedCharactersAreNeverNamedKeys) {
  const KeyCode named[] = {key::kMouseUp,    key::kMouseDown,   key::kMouseLeft,
                           key::kMouseRight, key::kRightButton, key::kLeftButton,
                           key::kAltD,       key::kF1,          key::kHome,
                           key::kUp,         key::kLeft,        key::kRight,
                           key::kEnd,        key::kDown,        key::kIns,
                           key::kDel,        key::kUnheldChar,  Console::kExtendedKey};
  for (KeyCode code : named) EXPECT_FALSE(IsTypedChar(code)) << code;
  for (int s = 0; s <= 255; ++s) {
    if (auto folded = FoldScanCode(static_cast<uint8_t>(s))) {
      EXPECT_FALSE(IsTypedChar(*folded)) << "scan code " << s;
    }
  }
  TestProgram t;
  for (int c = 0; c <= 255; ++c) {
    // Ctrl-C is left out because it stops the program instead of coming back as a character. The
    // reading loop has to skip it in the same way, or the two would run out of step.
    if (c != kCtrlC) t.host.Queue(InputEvent::Char(static_cast<uint8_t>(c)));
  }
  t.host.Queue(InputEvent::Unheld());
  for (int c = 0; c <= 255; ++c) {
    if (c == kCtrlC) continue;
    EXPECT_EQ(t.program.toolkit.GetKeyCode(), c);
  }
  EXPECT_EQ(t.program.toolkit.GetKeyCode(), key::kUnheldChar);
}

TEST(KeyFolding, DroppedKeysAreSkippedAndTheWaitGoesOn) {
  TestProgram t;
  // 1, 74 and 241 have no folded code, so a single call passes over all three and returns the
  // letter.
  t.host.Scan(1).Scan(74).Scan(141 + 100).Type("a");
  EXPECT_EQ(t.program.toolkit.GetKeyCode(), 'a');
}

TEST(KeyFolding, MouseMovesFromTheParkedPointer) {
  struct Case {
    int column, row;
    KeyCode code;
  } cases[] = {
      {40, 12, key::kMouseUp},    {40, 16, key::kMouseDown}, {39, 13, key::kMouseLeft},
      {43, 13, key::kMouseRight}, {30, 10, key::kMouseUp},
  };
  for (const Case& c : cases) {
    TestProgram t;  // the pointer starts parked at 40,13
    t.host.Queue(InputEvent::Move(c.column, c.row));
    EXPECT_EQ(t.program.toolkit.GetKeyCode(), c.code) << c.column << "," << c.row;
  }
  // Smaller moves give nothing: two rows down, two columns right.
  TestProgram t;
  // Both moves fall within one read and are measured from its start at 40,13. Measured from the
  // move before, the second would be two rows up and would count.
  t.host.Queue(InputEvent::Move(40, 15)).Queue(InputEvent::Move(42, 13)).Type("k");
  EXPECT_EQ(t.program.toolkit.GetKeyCode(), 'k');
}

TEST(KeyFolding, MovementIsMeasuredFromWhereEachReadStarts) {
  TestProgram t;
  // The second read starts with the pointer at 39, so 38 is again one column to the left.
  t.host.Queue(InputEvent::Move(39, 13)).Queue(InputEvent::Move(38, 13));
  EXPECT_EQ(t.program.toolkit.GetKeyCode(), key::kMouseLeft);
  EXPECT_EQ(t.program.toolkit.GetKeyCode(), key::kMouseLeft);
}

TEST(KeyFolding, ButtonPressPausesAndDropsRepeatsOfThatButton) {
  TestProgram t;
  // The second argument is the delay after the event before it, so the presses come at 0, 100, 150
  // and 450 ms.
  t.host.Queue(InputEvent::Button(kLeftButton))
      .Queue(InputEvent::Button(kLeftButton), 100)   // within the pause: dropped
      .Queue(InputEvent::Button(kRightButton), 50)   // the other button: kept
      .Queue(InputEvent::Button(kLeftButton), 300);  // after the pause: kept
  EXPECT_EQ(t.program.toolkit.GetKeyCode(), key::kLeftButton);
  // The read itself sits out the 200 ms pause before it returns the button.
  EXPECT_EQ(t.host.NowMs(), 200u);
  EXPECT_EQ(t.program.toolkit.GetKeyCode(), key::kRightButton);
  EXPECT_EQ(t.program.toolkit.GetKeyCode(), key::kLeftButton);
}

TEST(KeyReading, CtrlCStopsEveryKindOfReadWith255) {
  using Read = void (*)(TestProgram&);
  // Lambdas without captures convert to the plain function pointer, which lets reads with
  // different results share one table.
  const Read reads[] = {
      [](TestProgram& t) { t.program.toolkit.GetKeyCode(); },
      [](TestProgram& t) { t.program.console.ReadKey(); },
      [](TestProgram& t) { t.program.console.ReadLine(); },
      [](TestProgram& t) { t.program.toolkit.PauseOrKey(3500); },
  };
  for (Read read : reads) {
    TestProgram t;
    t.host.CtrlC();
    try {
      read(t);
      // Without this, a read that returned normally would let the test pass with nothing checked.
      ADD_FAILURE() << "no stop";
    } catch (const ProgramStop& stop) {
      EXPECT_EQ(stop.exit_code, 255);
      EXPECT_EQ(stop.line, "^C\r\n");
    }
  }
}

TEST(KeyReading, RawReadTakesExtendedKeysWholeAndIgnoresTheMouse) {
  TestProgram t;
  t.host.Queue(InputEvent::Move(10, 10)).Queue(InputEvent::Button(kLeftButton));
  t.host.Scan(scan::kLeft).Type("K");
  // The move and the click queued first are passed over. The extended key comes back as one code,
  // and the next read gives the typed K rather than a second half of that key.
  EXPECT_EQ(t.program.console.ReadKey(), Console::kExtendedKey);
  EXPECT_EQ(t.program.console.ReadKey(), 'K');
  t.host.Queue(InputEvent::Unheld()).Type("\x82");
  EXPECT_EQ(t.program.console.ReadKey(), key::kUnheldChar);
  EXPECT_EQ(t.program.console.ReadKey(), 0x82);
}

TEST(PauseOrKey, EndsOnAKeyButNotOnTheMouse) {
  TestProgram t;
  // The move comes at 500 ms and the z at 1200 ms, so a pause that ended on the mouse would show
  // 500 on the clock.
  t.host.Queue(InputEvent::Move(1, 1), 500).Queue(InputEvent::Char('z'), 700).Type("q");
  t.program.toolkit.PauseOrKey(3500);
  EXPECT_EQ(t.host.NowMs(), 1200u);  // the key ends the wait at once and is consumed
  EXPECT_EQ(t.program.toolkit.GetKeyCode(), 'q');

  // With nothing queued the pause simply runs out, where an open-ended read would throw
  // ScriptExhausted.
  TestProgram quiet;
  quiet.program.toolkit.PauseOrKey(3500);
  EXPECT_EQ(quiet.host.NowMs(), 3400u);  // 34 steps of 100 ms
}

}  // namespace
}  // namespace telvora::testing
