// Clicks on what the screens show: the menu lines, the matches, Look-up's P; at the
// questions only the right button, where Esc answers; and Alt-1 and ? for help where F1 is
// taken by the terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "finding/search.h"
#include "platform/scripted/screen_dump.h"
#include "screen/key_codes.h"
#include "shell/commands.h"
#include "shell/main_routine.h"
#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

const EntryTexts kBaker{.name = "Baker", .city = "Tampa"};

// The program at its main menu (the title pause ended by a key) on a book of Adams and
// Baker, with the shipped help pages.
struct AtMainMenu : TestProgram {
  AtMainMenu() {
    WriteFileBytes(File("phone.dat"), BookImage({kAdams, kBaker}));
    InstallHelp();
    host.Type("x");
  }
  // Runs the program until it waits for a key the script does not hold.
  void RunToWait() { EXPECT_THROW(RunProgram(program), ScriptExhausted); }
};

TEST(MainMenuClicks, ALineDoesWhatItsLetterDoes) {
  struct Case {
    const char* what;
    int column, row;
    int help_context;   // the command's, while it waits
    const char* shown;  // a text it shows, at `shown_column`, `shown_row`
    int shown_column, shown_row;
  } cases[] = {
      {"E on its key box", 34, 9, 1, "What is the Name ?", 20, 12},
      {"L on its label's last letter", 51, 11, 2, "What is the Name ?", 17, 12},
      {"U between box and label", 37, 13, 3, "What is the Name ?", 17, 12},
      {"D", 45, 15, 4, "What is the Name ?", 17, 12},
      {"P", 40, 17, 5, "Do you want to Print ALL phone numbers ?", 20, 12},
      {"X", 38, 19, 0, "Do you want to save the file ?", 25, 3},
      {"F1 for Help", 35, 25, 0, "Help Screen", 35, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AtMainMenu t;
    t.host.Click(c.column, c.row);
    t.RunToWait();
    EXPECT_EQ(t.program.HelpContext, c.help_context);
    const std::string shown = c.shown;
    EXPECT_EQ(TextAt(t.screen, c.shown_column, c.shown_row, static_cast<int>(shown.size())), shown);
  }
}

TEST(MainMenuClicks, GoldenScreensOfAClickedCommandAndTheClickedHelpLine) {
  AtMainMenu print;
  print.host.Click(40, 17);
  print.RunToWait();
  ExpectGoldenScreen(print.screen, "print_question");

  AtMainMenu help;
  help.host.Click(45, 25);
  help.RunToWait();
  ExpectGoldenScreen(help.screen, "help_main_menu");
}

// Beside the lines, between them, the right button: nothing happens, and X then N still
// end the program with the book as it was.
TEST(MainMenuClicks, ClicksElsewhereDoNothing) {
  AtMainMenu t;
  t.host.Click(33, 9).Click(50, 9).Click(40, 10).Click(34, 25).Click(46, 25).Click(40, 9,
                                                                                   kRightButton);
  t.host.Queue(InputEvent::Button(kLeftButton)).Type("XN");  // a press that says no place
  EXPECT_EQ(RunProgram(t.program).exit_code, 0);
  EXPECT_EQ(t.host.pending(), 0u);
  EXPECT_EQ(ReadFileBytes(t.File("phone.dat")), BookImage({kAdams, kBaker}));
}

// The second press of a double click would otherwise accept the Name field at once.
TEST(MainMenuClicks, ADoubleClickOnALineIsOneClick) {
  AtMainMenu t;
  t.host.Click(40, 9)
      .Queue(InputEvent::Button(kLeftButton, 40, 9), 80)
      .Queue(InputEvent::Char('A'), 400);
  t.RunToWait();
  EXPECT_EQ(t.program.HelpContext, 1);
  EXPECT_EQ(TextAt(t.screen, 39, 12, 2), "A\u00B7");  // the typed letter, then the empty field
}

TEST(HelpKeys, AltOneIsF1AndQuestionMarkOpensTheMainMenuPage) {
  struct Case {
    const char* what;
    std::vector<InputEvent> keys;
    bool help;
  } cases[] = {
      {"F1", {InputEvent::Scan(scan::kF1)}, true},
      {"Alt-1, as Esc 1 arrives together", {InputEvent::Scan(scan::kAlt1)}, true},
      {"?", {InputEvent::Char('?')}, true},
      {"Esc, then 1 on its own: two keys the menu ignores",
       {InputEvent::Char(27), InputEvent::Char('1')},
       false},
      {"Alt-2", {InputEvent::Scan(scan::kAlt1 + 1)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AtMainMenu t;
    for (const InputEvent& key : c.keys) t.host.Queue(key);
    t.RunToWait();
    EXPECT_EQ(TextAt(t.screen, 35, 2, 11) == "Help Screen", c.help);
    if (c.help) {
      EXPECT_EQ(HelpTitle(t.program), " THE MAIN MENU");
    }
  }
}

TEST(HelpKeys, AltOneIsF1AtTheUpdateMenuAndThePrintQuestionButQuestionMarkOnlyAtTheMainMenu) {
  struct Case {
    const char* what;
    const char* menu_key;  // the main menu's letter
    std::vector<InputEvent> keys;
    const char* page;  // the help page's first line, or nothing: no help
  } cases[] = {
      {"Alt-1 at the update menu", "U", {InputEvent::Scan(scan::kAlt1)}, " UPDATING AN ENTRY"},
      {"Alt-1 at the print question", "P", {InputEvent::Scan(scan::kAlt1)}, " PRINTING THE BOOK"},
      {"? at the update menu", "U", {InputEvent::Char('?')}, nullptr},
      {"? at the print question: no, as any other key", "P", {InputEvent::Char('?')}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AtMainMenu t;
    t.host.Type(c.menu_key);
    if (std::string(c.menu_key) == "U") t.host.Type("adams").Enter().Type("1").Enter();
    for (const InputEvent& key : c.keys) t.host.Queue(key);
    t.RunToWait();
    const bool help = TextAt(t.screen, 35, 2, 11) == "Help Screen";
    EXPECT_EQ(help, c.page != nullptr);
    if (c.page) {
      EXPECT_EQ(HelpTitle(t.program), c.page);
    }
  }
}

// Alt-1 in the address sub-menu leaves it, as F1 does there.
TEST(HelpKeys, AltOneLeavesTheAddressSubMenuAsF1Does) {
  TestProgram t;
  t.Ready({kAdams, kBaker});
  t.host.Type("adams").Enter().Type("1").Enter().Type("B").Scan(scan::kAlt1);
  EXPECT_THROW(UpdateCommand(t.program), ScriptExhausted);
  EXPECT_EQ(TextAt(t.screen, 35, 12, 11), "Update Menu");
}

TEST(UpdateClicks, ALineOfTheUpdateMenuAndOfTheAddressSubMenuChoosesIt) {
  TestProgram t;
  t.Ready({kAdams, kBaker});
  t.host.Type("adams").Enter().Type("1").Enter();
  t.host.Click(45, 16);  // "Address"
  EXPECT_THROW(UpdateCommand(t.program), ScriptExhausted);
  ExpectGoldenScreen(t.screen, "update_address_menu");

  TestProgram state;
  state.Ready({kAdams, kBaker});
  state.host.Type("adams").Enter().Type("1").Enter();
  state.host.Click(45, 16).Click(35, 18).Scan(kAltDScan).Type("Ga").Enter();  // "State"
  state.host.Click(42, 24).Click(39, 22).Esc();  // Exit, EXIT, and Esc at the name window
  UpdateCommand(state.program);
  EXPECT_EQ(state.host.pending(), 0u);
  EXPECT_EQ(TextsOf(state.program.table.slot(1)).state, "Ga");
}

TEST(UpdateClicks, BesideTheLinesNothingHappens) {
  TestProgram t;
  t.Ready({kAdams, kBaker});
  t.host.Type("adams").Enter().Type("1").Enter();
  t.host.Click(34, 14).Click(43, 14).Click(40, 15).Click(40, 12).Click(40, 14, kRightButton);
  EXPECT_THROW(UpdateCommand(t.program), ScriptExhausted);
  EXPECT_EQ(t.host.pending(), 0u);
  ExpectGoldenScreen(t.screen, "update_menu");
}

// Adams in slot 1 is listed on row 2, Baker in slot 2 on row 3, from column 5; a match's
// row takes 30 columns: its number, two blanks and 25 for the name.
TEST(MatchClicks, AClickOnAMatchChoosesItWhateverWasTyped) {
  struct Case {
    const char* what;
    int column, row;
    int chosen;  // CurrentSlot; 0: the click did nothing, Esc and Enter answered
  } cases[] = {
      {"on Adams' number", 5, 2, 1},
      {"on Baker's name", 12, 3, 2},
      {"on Baker's row, past the name", 34, 3, 2},
      {"just past Baker's row", 35, 3, 0},
      {"below the matches", 10, 4, 0},
      {"on the heading", 40, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestProgram t;
    t.Ready({kAdams, kBaker});
    t.host.Type("a").Enter().Type("9").Click(c.column, c.row).Esc().Enter();
    SearchForSlot(t.program);
    EXPECT_EQ(t.program.CurrentSlot, c.chosen);
    EXPECT_EQ(t.host.pending(), c.chosen ? 2u : 0u);  // a choice leaves Esc and Enter unread
  }
}

TEST(MatchClicks, GoldenCardOfAClickedMatch) {
  TestProgram t;
  t.Ready({kAdams, kBaker});
  t.host.Type("dam").Enter().Click(20, 2);
  EXPECT_THROW(LookUpCommand(t.program), ScriptExhausted);
  ExpectGoldenScreen(t.screen, "lookup_card");
}

// On a full page the matches are not chosen (no key chooses there either); its line
// "Press Any Key to Continue" goes on to the next page.
TEST(MatchClicks, AFullPageGoesOnAtItsPromptOnly) {
  std::vector<EntryTexts> book;
  for (int n = 1; n <= 41; ++n) book.push_back({.name = "Entry " + std::to_string(n)});
  TestProgram t;
  t.Ready(book);
  t.host.Type("entry").Enter().Click(12, 2).Click(40, 24).Type("41").Enter();
  SearchForSlot(t.program);
  EXPECT_EQ(t.program.CurrentSlot, 41);
  EXPECT_EQ(t.host.pending(), 0u);
}

// A question shows nothing to click: a left click anywhere leaves it waiting with its
// screen as it was, and the key after it answers. The columns are those right after each
// question, where a click would most likely land.
TEST(QuestionClicks, ALeftClickLeavesEveryQuestionWaitingAsItWas) {
  struct Case {
    const char* what;
    const char* keys;  // from the start to the question: the title pause's key first
    int after_column, row;
  } cases[] = {
      {"the print question", "xP", 61, 12},
      {"the form feed question", "xPy", 54, 12},
      {"the work phone question", "xEAnn\r\r\r\r\r\r5550100", 44, 12},
      {"Delete this number ?", "xDadams\r1\r", 51, 12},
      {"Are you SURE ?", "xDadams\r1\ry", 45, 14},
      {"the save question", "xX", 52, 3},
      {"the restore question, asked before the title pause", "", 58, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestProgram waiting, clicked;
    for (TestProgram* t : {&waiting, &clicked}) {
      WriteFileBytes(t->File("phone.dat"), BookImage({kAdams, kBaker}));
      if (!*c.keys) WriteFileBytes(t->File("phone.sav"), BookImage({kBaker}));
      t->host.Type(c.keys);
    }
    clicked.host.Click(c.after_column, c.row)
        .Click(c.after_column + 5, c.row)
        .Click(c.after_column - 3, c.row)
        .Click(1, 1)
        .Queue(InputEvent::Button(kLeftButton), 300);  // a press that says no place
    EXPECT_THROW(RunProgram(waiting.program), ScriptExhausted);
    EXPECT_THROW(RunProgram(clicked.program), ScriptExhausted);
    EXPECT_EQ(clicked.host.pending(), 0u);
    EXPECT_EQ(DumpScreen(clicked.screen), DumpScreen(waiting.screen));
  }
}

// Delete's questions take keys; the right button is Esc there, which keeps the entry.
TEST(QuestionClicks, DeleteIsAnsweredByKeysAndTheRightButtonIsNo) {
  struct Case {
    const char* what;
    std::vector<InputEvent> answers;
    bool deleted;
  } cases[] = {
      {"clicks after each question, then Y and y",
       {InputEvent::Button(kLeftButton, 52, 12), InputEvent::Char('Y'),
        InputEvent::Button(kLeftButton, 47, 14), InputEvent::Char('y')},
       true},
      {"a click on the question itself, then y and y",
       {InputEvent::Button(kLeftButton, 35, 12), InputEvent::Char('y'), InputEvent::Char('y')},
       true},
      {"right button, as Esc", {InputEvent::Button(kRightButton, 52, 12)}, false},
      {"y, then the right button at Are you SURE ?",
       {InputEvent::Char('y'), InputEvent::Button(kRightButton, 40, 14)},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestProgram t;
    t.Ready({kAdams, kBaker});
    t.host.Type("adams").Enter().Type("1").Enter();
    for (const InputEvent& answer : c.answers) t.host.Queue(answer, 300);  // one by one
    t.host.Esc();                                                          // the name window again
    DeleteCommand(t.program);
    EXPECT_EQ(t.host.pending(), 0u);
    EXPECT_EQ(SlotNames(t.program.table)[0], c.deleted ? "Baker" : "Adams");
  }
}

// Esc is no answer at the save question (it leaves the book unsaved but kept), so neither
// is the right button; no click answers it.
TEST(QuestionClicks, TheSaveQuestionIsAnsweredByKeysOnly) {
  struct Case {
    const char* what;
    std::vector<InputEvent> answers;
    bool saved, kept;
  } cases[] = {
      {"a click after the question, then Y",
       {InputEvent::Button(kLeftButton, 53, 3), InputEvent::Char('Y')},
       true,
       false},
      {"a click on the question, then N",
       {InputEvent::Button(kLeftButton, 30, 3), InputEvent::Char('N')},
       false,
       false},
      {"right button, then N",
       {InputEvent::Button(kRightButton, 53, 3), InputEvent::Char('N')},
       false,
       false},
      {"right button, then Esc",
       {InputEvent::Button(kRightButton, 53, 3), InputEvent::Char(27)},
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestProgram t;
    WriteFileBytes(t.File("phone.dat"), BookImage({kBaker}));
    t.host.Type("x").Type("E").Type("Ann").Enter();  // an entry begun: the book has changed
    t.host.Enter().Enter().Enter().Enter().Enter().Type("5550100").Type("n").Enter().Type(" ");
    t.host.Type("X");
    for (const InputEvent& answer : c.answers) t.host.Queue(answer, 300);  // one by one
    EXPECT_EQ(RunProgram(t.program).exit_code, 0);
    EXPECT_EQ(t.host.pending(), 0u);
    EXPECT_EQ(ReadFileBytes(t.File("phone.dat")).substr(1, 3), c.saved ? "Ann" : "Bak");
    EXPECT_EQ(std::filesystem::exists(t.File("phone.sav")), c.kept);
  }
}

TEST(QuestionClicks, LookUpsPPrintsAndItsContinueLineAndTheRightButtonGoOn) {
  struct Case {
    const char* what;
    int column, row;
    uint8_t button;
    bool printed;
  } cases[] = {
      {"P", 24, 25, kLeftButton, true},
      {"Any Other Key to Continue", 50, 25, kLeftButton, false},
      {"right button", 10, 10, kRightButton, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestProgram t;
    t.Ready({kAdams, kBaker});
    t.host.Type("adams").Enter().Type("1").Enter().Click(c.column, c.row, c.button);
    if (c.printed) t.host.Type("n");  // at the form feed question
    t.host.Esc();
    LookUpCommand(t.program);
    EXPECT_EQ(t.host.pending(), 0u);
    EXPECT_EQ(t.host.printer.runs, c.printed ? 1 : 0);
  }
}

// A click elsewhere on Look-up's prompt line waits on, and the key after it decides.
TEST(QuestionClicks, LookUpsPromptIgnoresClicksBesideItsParts) {
  TestProgram t;
  t.Ready({kAdams, kBaker});
  t.host.Type("adams").Enter().Type("1").Enter();
  t.host.Click(22, 25).Click(30, 25).Click(62, 25).Click(24, 24).Type("p").Type("n").Esc();
  LookUpCommand(t.program);
  EXPECT_EQ(t.host.pending(), 0u);
  EXPECT_EQ(t.host.printer.runs, 1);
}

// The restore question takes Y or N only: clicks, left or right, wait on.
TEST(QuestionClicks, TheRestoreQuestionIsAnsweredByKeysOnly) {
  struct Case {
    const char* what;
    char key;
    bool restored;
  } cases[] = {{"Y", 'Y', true}, {"N", 'n', false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestProgram t;
    WriteFileBytes(t.File("phone.dat"), BookImage({kBaker}));
    WriteFileBytes(t.File("phone.sav"), BookImage({kAdams}));
    t.host.Click(59, 3).Click(30, 3).Click(59, 3, kRightButton);
    t.host.Queue(InputEvent::Char(c.key), 300).Type("x").Type("XY");  // the title pause, exit, save
    EXPECT_EQ(RunProgram(t.program).exit_code, 0);
    EXPECT_EQ(t.host.pending(), 0u);
    EXPECT_EQ(ReadFileBytes(t.File("phone.dat")).substr(1, 5), c.restored ? "Adams" : "Baker");
    EXPECT_FALSE(std::filesystem::exists(t.File("phone.sav")));
  }
}

}  // namespace
}  // namespace telvora::testing
