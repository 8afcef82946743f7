// The Update command: the update menu below the card, the address sub-menu, and the
// changes they make in place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/commands.h"
#include "shell/main_routine.h"
#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

const EntryTexts kBaker{.name = "Baker", .street = "5 Bay Rd", .city = "Tampa", .zip = "33601"};
const EntryTexts kClark{.name = "Clark"};

// Types a search and a slot number that open the update menu.
void Choose(TestProgram& t, const std::string& search, const std::string& slot) {
  t.host.Type(search).Enter().Type(slot).Enter();
}

TEST(UpdateCommand, GoldenUpdateMenu) {
  TestProgram t;
  t.Ready({kAdams, kBaker});
  Choose(t, "adams", "1");
  EXPECT_THROW(UpdateCommand(t.program), ScriptExhausted);
  ExpectGoldenScreen(t.screen, "update_menu");
  EXPECT_EQ(t.program.HelpContext, 3);
}

TEST(UpdateCommand, GoldenAddressSubMenu) {
  TestProgram t;
  t.Ready({kAdams, kBaker});
  Choose(t, "adams", "1");
  t.host.Type("b");
  EXPECT_THROW(UpdateCommand(t.program), ScriptExhausted);
  ExpectGoldenScreen(t.screen, "update_address_menu");
}

TEST(UpdateCommand, XQOrAnyOtherLetterLeavesTheMenuForTheNameWindow) {
  // Digits and Enter are not menu keys: the menu waits on. Each leaving key is followed by
  // Esc at the name window, which ends the command.
  for (const std::string keys : {"X", "x", "Q", "[", "5\rX"}) {
    SCOPED_TRACE("keys " + keys);
    TestProgram t;
    t.Ready({kAdams, kBaker});
    Choose(t, "baker", "2");
    t.host.Type(keys).Esc();
    UpdateCommand(t.program);
    EXPECT_EQ(t.host.pending(), 0u);
    EXPECT_EQ(t.program.table.slot(2), MakeEntry(kBaker));
    EXPECT_TRUE(ScreenIsBlank(t.screen));
  }
}

TEST(UpdateCommand, F1ShowsTheUpdatePageAndThenTheMenuAgain) {
  TestProgram t;
  t.InstallHelp();
  t.Ready({kAdams});
  Choose(t, "adams", "1");
  // Had help left the menu, the blank would have been a search at the name window.
  t.host.Scan(scan::kF1).Type(" ");
  EXPECT_THROW(UpdateCommand(t.program), ScriptExhausted);
  EXPECT_EQ(HelpTitle(t.program), " UPDATING AN ENTRY");
  EXPECT_EQ(TextAt(t.screen, 35, 12, 11), "Update Menu");
  EXPECT_EQ(t.program.toolkit.OpenWindows(), 0);
}

TEST(UpdateCommand, ANegativeSlotOrZeroEndsTheCommand) {
  for (const std::string slot : {"-1", "0", ""}) {
    TestProgram t;
    t.Ready({kAdams});
    Choose(t, "adams", slot);
    UpdateCommand(t.program);
    EXPECT_EQ(t.host.pending(), 0u);
    EXPECT_EQ(RowText(t.screen, 23), std::string(80, ' '));
  }
}

TEST(ChangeAddressMenu, F1QAndXLeaveTheSubMenuForTheUpdateMenu) {
  // No help file: help in the sub-menu would stop the program.
  for (const InputEvent key :
       {InputEvent::Scan(scan::kF1), InputEvent::Char('q'), InputEvent::Char('X')}) {
    TestProgram t;
    t.Ready({kAdams});
    Choose(t, "adams", "1");
    t.host.Type("B").Queue(key);
    EXPECT_THROW(UpdateCommand(t.program), ScriptExhausted);
    EXPECT_EQ(TextAt(t.screen, 35, 12, 11), "Update Menu");
  }
}

TEST(ChangeAddressMenu, DoAllRunsTheFourAddressPromptsOverAFreshCard) {
  TestProgram t;
  t.Ready({kAdams, kBaker});
  Choose(t, "baker", "2");
  t.host.Type("B").Type("E");
  t.host.Scan(kAltDScan).Type("2 Oak Ln").Enter();  // street
  t.host.Scan(kAltDScan).Enter();                   // an empty city becomes Orlando
  EXPECT_THROW(UpdateCommand(t.program), ScriptExhausted);
  // The state prompt stands over a card that shows the new street and city.
  EXPECT_EQ(TextAt(t.screen, 35, 4, 8), "2 Oak Ln");
  EXPECT_EQ(TextAt(t.screen, 35, 6, 18), "Orlando,   33601  ");
  EXPECT_EQ(TextAt(t.screen, 20, 12, 20), "What is the State ? ");

  TestProgram u;
  u.Ready({kAdams, kBaker});
  Choose(u, "baker", "2");
  u.host.Type("B").Type("E");
  u.host.Scan(kAltDScan).Type("2 Oak Ln").Enter();
  u.host.Scan(kAltDScan).Enter();
  u.host.Esc();                                  // an empty state becomes Fla
  u.host.Scan(kAltDScan).Type("32789").Enter();  // zip
  u.host.Type("X").Type("X").Esc();
  UpdateCommand(u.program);
  EXPECT_EQ(u.host.pending(), 0u);
  EXPECT_EQ(TextsOf(u.program.table.slot(2)), (EntryTexts{.name = "Baker",
                                                          .street = "2 Oak Ln",
                                                          .city = "Orlando",
                                                          .state = "Fla",
                                                          .zip = "32789"}));
}

TEST(ChangeAddressMenu, EachLetterRunsItsOwnPromptAndTheSubMenuComesBack) {
  TestProgram t;
  t.Ready({kAdams});
  Choose(t, "adams", "1");
  t.host.Type("b");
  t.host.Type("c").Scan(kAltDScan).Type("Georgia").Enter();
  t.host.Type("b").Scan(kAltDScan).Type("Macon").Enter();
  t.host.Type("d").Scan(kAltDScan).Type("31201").Enter();
  t.host.Type("a").Type("X").Enter();  // overwrites the first letter of the street
  EXPECT_THROW(UpdateCommand(t.program), ScriptExhausted);
  EXPECT_EQ(TextAt(t.screen, 35, 12, 14), "Change which :");
  EntryTexts changed = kAdams;
  changed.street = "1 Elm StX";  // the field opens with the cursor after the text
  changed.city = "Macon";
  changed.state = "Georgia";
  changed.zip = "31201";
  EXPECT_EQ(TextsOf(t.program.table.slot(1)), changed);
  EXPECT_EQ(TextAt(t.screen, 35, 6, 22), "Macon, Georgia  31201 ");
}

TEST(UpdateCommand, NameAndNotesChangeInPlaceWithoutSorting) {
  TestProgram t;
  t.Ready({kAdams, kBaker, kClark});
  Choose(t, "clark", "3");
  t.host.Type("A").Scan(kAltDScan).Type("Aaron").Enter();
  t.host.Type("D").Type("new note").Enter();
  t.host.Type("X").Esc();
  UpdateCommand(t.program);
  EXPECT_EQ(t.host.pending(), 0u);
  EXPECT_EQ(TextsOf(t.program.table.slot(3)), (EntryTexts{.name = "Aaron", .notes = "new note"}));
  EXPECT_EQ(t.program.table.slot(1), MakeEntry(kAdams));
}

TEST(UpdateCommand, PhoneTakesANewHomeNumberAndKeepsTheWorkNumberOnNo) {
  TestProgram t;
  t.Ready({kAdams});
  Choose(t, "adams", "1");
  t.host.Type("C").Enter().Type("5551234").Type("n");
  t.host.Type("X").Esc();
  UpdateCommand(t.program);
  EXPECT_EQ(t.host.pending(), 0u);
  EntryTexts changed = kAdams;
  changed.exchange = "555";
  changed.line = "1234";
  EXPECT_EQ(TextsOf(t.program.table.slot(1)), changed);  // the work number as it was
}

TEST(UpdateCommand, AnEmptiedNameRemovesTheEntryAndNothingOfItStays) {
  TestProgram t;
  t.Ready({kAdams, kBaker, kClark});
  Choose(t, "baker", "2");
  t.host.Type("A");
  for (int i = 0; i < 5; ++i) t.host.Queue(InputEvent::Char(8));  // Backspace
  t.host.Enter();  // the menu ends with the entry: the name window again
  t.host.Esc();
  UpdateCommand(t.program);
  EXPECT_EQ(t.host.pending(), 0u);
  EXPECT_TRUE(ScreenIsBlank(t.screen));
  // The later entries moved up one; the freed slot at the end is all zeros.
  EXPECT_EQ(t.program.table.slot(1), MakeEntry(kAdams));
  EXPECT_EQ(t.program.table.slot(2), MakeEntry(kClark));
  for (int n = 3; n <= kMaxEntries; ++n) ASSERT_EQ(t.program.table.slot(n), Entry{}) << n;

  // The next entry opens its prompts on nothing old, and "no" means no work number.
  t.host.Type("Zed").Enter().Enter().Enter().Enter().Enter();
  t.host.Enter().Type("5550000").Type("n").Enter().Type(" ");
  EnterCommand(t.program);
  EXPECT_EQ(t.host.pending(), 0u);
  EXPECT_EQ(t.program.CurrentSlot, 3);
  EXPECT_EQ(TextsOf(t.program.table.slot(3)), (EntryTexts{.name = "Zed",
                                                          .city = "Orlando",
                                                          .state = "Fla",
                                                          .area = "407",
                                                          .exchange = "555",
                                                          .line = "0000"}));
}

// On the real files the emptied name and Delete leave the same book, byte for byte.
TEST(UpdateCommand, AnEmptiedNameSavesTheBookDeleteWouldSave) {
  const std::string old_book = BookImage({kAdams, kBaker, kClark});
  std::string saved[2];
  for (const bool update : {true, false}) {
    SCOPED_TRACE(update ? "Update" : "Delete");
    TestProgram t;
    WriteFileBytes(t.File("phone.dat"), old_book);
    t.host.Type("x");  // the title pause
    if (update) {
      t.host.Type("U").Type("baker").Enter().Type("2").Enter();
      t.host.Type("A").Scan(kAltDScan).Enter().Esc();
    } else {
      t.host.Type("D").Type("baker").Enter().Type("2").Enter().Type("YY").Esc();
    }
    t.host.Type("XY");
    EXPECT_EQ(RunProgram(t.program).exit_code, 0);
    EXPECT_EQ(t.host.pending(), 0u);
    saved[update ? 0 : 1] = ReadFileBytes(t.File("phone.dat"));
  }
  EXPECT_TRUE(saved[0] == BookImage({kAdams, kClark}));
  EXPECT_TRUE(saved[0] == saved[1]);
}

TEST(UpdateCommand, AnEmptySlotChosenByNumberOpensTheMenuAndTakesTheChanges) {
  TestProgram t;
  t.Ready({kAdams, kBaker});
  Choose(t, "a", "7");
  t.host.Type("d").Type("hello").Enter();
  EXPECT_THROW(UpdateCommand(t.program), ScriptExhausted);
  EXPECT_EQ(TextAt(t.screen, 35, 2, 5), "     ");  // an empty card
  EXPECT_EQ(TextAt(t.screen, 35, 10, 5), "hello");
  EXPECT_EQ(TextAt(t.screen, 35, 12, 11), "Update Menu");
  EXPECT_EQ(TextsOf(t.program.table.slot(7)).notes, "hello");
  EXPECT_TRUE(t.program.table.slot(7).free());
}

}  // namespace
}  // namespace telvora::testing
