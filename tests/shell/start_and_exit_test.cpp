// Start-up, the title pause, the main menu and Exit with its save question.
#include <gtest/gtest.h>

#include "platform/scripted/screen_dump.h"
#include "screen/key_codes.h"
#include "shell/main_routine.h"
#include "shell/prompts.h"
#include "shell/title_screen.h"
#include "store/data_file.h"
#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

TEST(StartUp, NewBookIsCreatedWhetherOrNotTheUserSaves) {
  for (const char* answer : {"Y", "N"}) {
    TestProgram t;
    t.host.Type("x").Type("X").Type(answer);  // the first key only ends the title pause
    const RunResult result = RunProgram(t.program);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(ReadFileBytes(t.File("phone.dat")), std::string(kBookSize, '\0'));
    EXPECT_EQ(t.host.pending(), 0u);
  }
}

TEST(StartUp, ShutDownLeavesTheStartupScreen) {
  TestProgram t;
  t.host.Type("xXn");
  RunProgram(t.program);
  ScreenModel startup;
  startup.Fill(Cell{' ', Attr(7, 0)});
  EXPECT_EQ(t.screen, startup);
  EXPECT_EQ(t.program.toolkit.OpenWindows(), 0);
}

TEST(StartUp, TitlePauseEndsAfter34StepsOrAtAKey) {
  TestProgram quiet;  // the first key arrives long after the pause has ended
  quiet.host.Queue(InputEvent::Char('X'), 5000).Type("N");
  EXPECT_EQ(RunProgram(quiet.program).exit_code, 0);

  TestProgram keyed;  // a key during the pause is thrown away, not seen by the menu
  keyed.host.Queue(InputEvent::Char('X'), 250).Type("XN");
  EXPECT_EQ(RunProgram(keyed.program).exit_code, 0);
  EXPECT_EQ(keyed.host.pending(), 0u);
}

TEST(StartUp, ABadBookStopsBeforeTheTitleScreen) {
  TestProgram t;
  WriteFileBytes(t.File("phone.dat"), std::string(kBookSize - kEntrySize, '\0'));
  const RunResult result = RunProgram(t.program);
  EXPECT_EQ(result.exit_code, 100);
  EXPECT_EQ(result.stop_line, "Runtime error 100 at 0102:03E7.\r\n");
  EXPECT_EQ(RowText(t.screen, 1).substr(0, 31), "Runtime error 100 at 0102:03E7.");
  EXPECT_EQ(t.screen.At(40, 10).attr, Attr(1, 2));  // green screen: no title drawn
  EXPECT_EQ(t.program.toolkit.OpenWindows(), 0);
}

TEST(ExitCommand, OnlyYOrYSavesTheBook) {
  struct Case {
    InputEvent answer;
    bool saved;
  } cases[] = {
      {InputEvent::Char('Y'), true},  {InputEvent::Char('y'), true},
      {InputEvent::Char('N'), false}, {InputEvent::Char(13), false},
      {InputEvent::Char(27), false},  {InputEvent::Scan(scan::kF1), false},
      {InputEvent::Scan(21), false},  // Alt-Y
  };
  // A book with a free slot between its entries: a save writes it closed up, so it shows.
  const std::string records = BookImage({{"Ann"}, {"Bob"}});
  const std::string old_file = BookImage({{"Ann"}, {""}, {"Bob"}});
  for (const Case& c : cases) {
    TestProgram t;
    WriteFileBytes(t.File("phone.dat"), old_file);
    t.host.Type("x").Type("X").Queue(c.answer);
    EXPECT_EQ(RunProgram(t.program).exit_code, 0);
    EXPECT_EQ(ReadFileBytes(t.File("phone.dat")), c.saved ? records : old_file);
    EXPECT_EQ(t.host.pending(), 0u);
  }
}

TEST(ExitCommand, GoldenSaveQuestionOverTheTitleScreen) {
  TestProgram t;
  t.host.Type("xX");
  EXPECT_THROW(RunProgram(t.program), ScriptExhausted);
  ExpectGoldenScreen(t.screen, "save_question");
}

TEST(MainMenu, GoldenMenuWaitingForItsKey) {
  TestProgram t;
  t.host.Type("x");
  EXPECT_THROW(RunProgram(t.program), ScriptExhausted);
  ExpectGoldenScreen(t.screen, "main_menu");
}

TEST(MainMenu, F1LineStaysOnRow25AfterTheMenuCloses) {
  TestProgram t;
  t.program.console.ClearScreen();
  t.program.toolkit.HideCursor();
  t.host.Type("Q");
  ShowMainMenu(t.program);
  EXPECT_EQ(t.program.LastKey, 'Q');
  EXPECT_EQ(t.program.toolkit.OpenWindows(), 0);
  ExpectGoldenScreen(t.screen, "main_menu_closed");
}

TEST(MainMenu, ReadMenuLetterTakesF1AndCodes65To122) {
  struct Case {
    std::vector<InputEvent> keys;
    KeyCode last_key;
  } cases[] = {
      {{InputEvent::Char('e')}, 'E'},
      {{InputEvent::Char('[')}, '['},
      {{InputEvent::Char('`')}, '`'},
      {{InputEvent::Scan(scan::kF1)}, key::kF1},
      // Digits, blank, Enter, Escape, other extended keys and the mouse are passed over.
      {{InputEvent::Char('5'), InputEvent::Char(' '), InputEvent::Char(13), InputEvent::Char(27),
        InputEvent::Char('@'), InputEvent::Char('{'), InputEvent::Scan(60), InputEvent::Scan(72),
        InputEvent::Move(40, 1), InputEvent::Button(kLeftButton), InputEvent::Char('z')},
       'Z'},
      // So are typed characters beyond ASCII, 187, 130 and 133 among them (the one-byte codes
      // of F1, a mouse move and the left button), and one code page 437 cannot hold.
      {{InputEvent::Char(187), InputEvent::Char(130), InputEvent::Char(133), InputEvent::Char(160),
        InputEvent::Char(225), InputEvent::Char(255), InputEvent::Unheld(), InputEvent::Char('l')},
       'L'},
  };
  for (const Case& c : cases) {
    TestProgram t;
    for (const InputEvent& e : c.keys) t.host.Queue(e);
    ReadMenuLetter(t.program);
    EXPECT_EQ(t.program.LastKey, c.last_key);
    EXPECT_EQ(t.host.pending(), 0u);
  }
}

TEST(MainMenu, F1ShowsHelpPage0AndTheMenuAgain) {
  TestProgram t;
  t.InstallHelp();
  t.host.Type("x").Scan(scan::kF1);
  EXPECT_THROW(RunProgram(t.program), ScriptExhausted);
  EXPECT_EQ(TextAt(t.screen, 35, 2, 11), "Help Screen");

  TestProgram back;
  back.InstallHelp();
  back.host.Type("x").Scan(scan::kF1).Type(" ");  // the blank closes help
  EXPECT_THROW(RunProgram(back.program), ScriptExhausted);
  EXPECT_EQ(RowText(back.screen, 1).substr(38, 10), "Version 6b");
  EXPECT_EQ(back.program.HelpContext, 0);
}

}  // namespace
}  // namespace telvora::testing
