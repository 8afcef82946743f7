// A button press on the scripted host: the repeats of a held or double click are dropped,
// what the user did after them is not.
#include <gtest/gtest.h>

#include <array>

#include "screen/key_codes.h"
#include "screen/program_stop.h"
#include "screen/toolkit.h"
#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

TEST(ButtonPress, AClickAfterAKeyTypedDuringThePauseCounts) {
  TestProgram t;
  t.host.Queue(InputEvent::Button(kLeftButton))
      .Queue(InputEvent::Char('k'), 50)
      .Queue(InputEvent::Button(kLeftButton), 50);
  EXPECT_EQ(t.program.toolkit.GetKeyCode(), key::kLeftButton);
  EXPECT_EQ(t.program.toolkit.GetKeyCode(), 'k');
  EXPECT_EQ(t.program.toolkit.GetKeyCode(), key::kLeftButton);
  EXPECT_EQ(t.host.pending(), 0u);
}

// Fields one after another, each ended by a click: a quick click, key, click ends two
// fields, so the text typed afterwards goes into the third.
TEST(ButtonPress, QuickClicksAroundAKeyEndTwoFields) {
  TestProgram t;
  std::array<std::array<uint8_t, 6>, 3> bytes{};
  t.host.Type("Ann")
      .Queue(InputEvent::Button(kLeftButton))
      .Queue(InputEvent::Char('B'), 50)
      .Queue(InputEvent::Button(kLeftButton), 50)
      .Queue(InputEvent::Button(kLeftButton), 50)  // a double click: dropped
      .Queue(InputEvent::Char('C'), 500)
      .Enter();
  std::string values[3];
  for (int f = 0; f < 3; ++f) {
    TextField field(bytes[f].data(), 5);
    t.program.toolkit.EditField(10, 3 + f, 5, "", 0, field);
    values[f] = field.value();
  }
  EXPECT_EQ(values[0], "Ann");
  EXPECT_EQ(values[1], "B");
  EXPECT_EQ(values[2], "C");
  EXPECT_EQ(t.host.pending(), 0u);
}

// As on the terminal, a hang-up goes before keys typed ahead of it.
TEST(ButtonPress, AHangUpGoesBeforeKeysTypedAhead) {
  TestProgram t;
  t.host.Type("ab").Queue(InputEvent::Hang());
  try {
    t.program.toolkit.GetKeyCode();
    ADD_FAILURE() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exit_code, kBreakExitCode);
    EXPECT_EQ(stop.line, "");
  }
}

}  // namespace
}  // namespace telvora::testing
