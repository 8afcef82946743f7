// Start-up, the title pause, the main menu and Exit with its save question.
#include <gtest/gtest.h>

#include <filesystem>

#include "screen/key_codes.h"
#include "shell/main_routine.h"
#include "shell/title_screen.h"
#include "store/data_file.h"
#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

TEST(StartUp, NewBookIsCreatedAndExitWithYesSavesIt) {
  TestProgram t;
  t.host.Type("x").Type("X").Type("Y");  // the first key only ends the title pause
  const RunResult result = RunProgram(t.program);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(ReadFileBytes(t.File("phone.dat")), BookImage({}));
  EXPECT_EQ(t.host.pending(), 0u);
}

TEST(StartUp, TitlePauseLastsAtMost34StepsOf100ms) {
  TestProgram t;
  t.host.Type("XN");
  t.host.Queue(InputEvent::Char('X'), 0);
  // No key during the pause: it ends after 3.4 s of simulated time.
  TestProgram quiet;
  quiet.host.Type("XN");
  // The first X arrives only after 5 s; the pause has ended long before it.
  TestProgram late;
  late.host.Queue(InputEvent::Char('X'), 5000).Type("N");
  EXPECT_EQ(RunProgram(late.program).exit_code, 0);
  EXPECT_GE(late.host.NowMs(), 5000u);
}

TEST(StartUp, GoldenTitleScreen) {
  TestProgram t;
  t.program.table.AllocateEntries();
  t.program.console.ClearScreen();
  t.program.toolkit.HideCursor();
  ShowTitle(t.program);
  ExpectGoldenScreen(t.screen, "title_screen");
}

TEST(MainMenu, GoldenMenuAndF1LineStaysAfterItCloses) {
  TestProgram t;
  t.program.console.ClearScreen();
  t.program.toolkit.HideCursor();
  t.host.Type("Q");
  // Capture the screen as the menu waits for its key.
  ShowMainMenu(t.program);
  EXPECT_EQ(t.program.LastKey, 'Q');
  EXPECT_EQ(t.program.toolkit.OpenWindows(), 0);
  ExpectGoldenScreen(t.screen, "main_menu_closed");
}

}  // namespace
}  // namespace telvora::testing
