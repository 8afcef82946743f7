// The Enter command: a new entry in the first free slot, the full book, the empty name,
// the help word, and the sort at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shell/commands.h"
#include "shell/main_routine.h"
#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

// The keys of one complete entry: each text field ended with Enter, the home number's
// keys, the work number (or "n" for none), and a key for "Press Any Key to Continue".
std::string EntryKeys(const std::string& name, const std::string& home = "3215551234",
                      const std::string& work = "", const std::string& city = "",
                      const std::string& state = "") {
  return name + "\r" + "1 Main St\r" + city + "\r" + state + "\r" + "32801\r" + home +
         (work.empty() ? "n" : "y" + work) + "note\r" + " ";
}

TEST(EnterCommand, CompleteEntryWithDefaultsIsStoredAndTheScreenCleared) {
  TestProgram t;
  t.SetBook({});
  t.host.Type(EntryKeys("Ann Lee", "\r5551234", "8005550000"));
  EnterCommand(t.program);
  EXPECT_EQ(t.program.HelpContext, 1);
  EXPECT_EQ(t.program.CurrentSlot, 1);
  EXPECT_EQ(t.program.table.slot(1),
            MakeEntry({"Ann Lee", "1 Main St", "Orlando", "Fla", "32801", "407", "555", "1234",
                       "800", "555", "0000", "note"}));
  EXPECT_EQ(t.host.pending(), 0u);
  EXPECT_TRUE(ScreenIsBlank(t.screen));
}

TEST(EnterCommand, GoldenCardOfTheNewEntryBeforeTheLastKey) {
  TestProgram t;
  t.SetBook({});
  t.program.toolkit.HideCursor();
  std::string keys = EntryKeys("Ann Lee", "\r5551234", "", "Tampa", "");
  keys.pop_back();  // no key for "Press Any Key to Continue"
  t.host.Type(keys);
  EXPECT_THROW(EnterCommand(t.program), ScriptExhausted);
  ExpectGoldenScreen(t.screen, "enter_complete");
}

TEST(EnterCommand, FullBookIsReportedAndUnchanged) {
  TestProgram t(3);
  t.SetBook({{"Ann"}, {"Bob"}, {"Cy"}});
  t.program.toolkit.HideCursor();
  EXPECT_THROW(EnterCommand(t.program), ScriptExhausted);
  ExpectGoldenScreen(t.screen, "enter_full");

  TestProgram u(3);
  u.SetBook({{"Ann"}, {"Bob"}, {"Cy"}});
  u.host.Type("Zed\r");
  EnterCommand(u.program);
  EXPECT_EQ(u.program.LastKey, 'Z');  // the one key went to "Press Any Key to Continue"
  EXPECT_EQ(u.host.pending(), 3u);
  EXPECT_EQ(SlotNames(u.program.table), (std::vector<std::string>{"Ann", "Bob", "Cy"}));
  EXPECT_EQ(RowText(u.screen, 12), std::string(80, ' '));
}

TEST(EnterCommand, LastFreeSlotIsTakenAndANameSortingFirstMovesDown) {
  TestProgram t(3);
  t.SetBook({{"Bob"}, {"Cy"}});
  t.host.Type(EntryKeys("Abe"));
  EnterCommand(t.program);
  EXPECT_EQ(t.program.CurrentSlot, 3);
  EXPECT_EQ(SlotNames(t.program.table), (std::vector<std::string>{"Abe", "Bob", "Cy"}));
  EXPECT_EQ(TextsOf(t.program.table.slot(1)).zip, "32801");
  EXPECT_EQ(TextsOf(t.program.table.slot(3)).zip, "");
  // Now the book is full.
  EXPECT_THROW(EnterCommand(t.program), ScriptExhausted);
  EXPECT_EQ(TextAt(t.screen, 29, 12, 23), "The Data Base is full !");
}

TEST(EnterCommand, EmptyNameEndsItAtOnce) {
  for (const char* key : {"\r", "\x1b"}) {
    SCOPED_TRACE(key[0] == '\r' ? "Enter" : "Esc");
    TestProgram t(3);
    t.SetBook({{"Bob"}});
    t.host.Type(key);
    EnterCommand(t.program);  // no "Press Any Key to Continue": the script holds no more
    EXPECT_EQ(SlotNames(t.program.table), (std::vector<std::string>{"Bob", "", ""}));
    EXPECT_TRUE(ScreenIsBlank(t.screen));
  }
}

TEST(EnterCommand, HelpWordShowsPageOneAndLeavesTheSlotAsItWas) {
  const std::string help = ReadFileBytes(std::string(TELVORA_HELP_FILE));
  ASSERT_GE(help.size(), 2u * kHelpPageSize);
  for (const char* word : {"help", "Help", "HELP"}) {
    SCOPED_TRACE(word);
    TestProgram t(3);
    t.InstallHelp();
    t.SetBook({{"Zoe"}});
    t.program.table.slot(2).field(Field::City).set("Old City");  // left in the free slot
    t.host.Type(std::string(word) + "\r");
    EXPECT_THROW(EnterCommand(t.program), ScriptExhausted);  // waiting on the help screen
    EXPECT_EQ(TextAt(t.screen, 35, 2, 11), "Help Screen");
    const int length = static_cast<uint8_t>(help[kHelpPageSize]);
    EXPECT_EQ(TextAt(t.screen, 3, 3, length), help.substr(kHelpPageSize + 1, length));
    EXPECT_TRUE(t.program.table.slot(2).free());  // already while the help is read

    TestProgram u(3);
    u.InstallHelp();
    u.SetBook({{"Zoe"}});
    u.program.table.slot(2).field(Field::City).set("Old City");
    const Entry before = u.program.table.slot(2);
    u.host.Type(std::string(word) + "\r" + "q");
    EnterCommand(u.program);
    EXPECT_EQ(u.host.pending(), 0u);
    EXPECT_EQ(SlotNames(u.program.table), (std::vector<std::string>{"Zoe", "", ""}));
    EXPECT_EQ(u.program.table.slot(2), before);
    EXPECT_EQ(u.program.toolkit.OpenWindows(), 0);
  }
}

// On the real files: the help word leaves no entry behind, neither in a save nor in
// phone.sav after a stop.
TEST(EnterCommand, HelpWordLeavesNoEntryInTheBook) {
  const std::string book = BookImage({{"Zoe", "1 Elm St"}});
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save ? "saved" : "Ctrl-C");
    TestProgram t;
    t.InstallHelp();
    WriteFileBytes(t.File("phone.dat"), book);
    t.host.Type("x").Type("E").Type("HELP\r").Type("q");  // title, Enter, the word, help
    t.host.Type("E").Type("Help\r").Type("q");            // the same slot again
    if (save) {
      t.host.Type("XY");
    } else {
      t.host.CtrlC();
    }
    const RunResult result = RunProgram(t.program);
    EXPECT_EQ(result.exit_code, save ? 0 : 255);
    EXPECT_EQ(t.host.pending(), 0u);
    EXPECT_TRUE(result.notices.empty());  // nothing changed, so nothing was kept
    EXPECT_EQ(ReadFileBytes(t.File("phone.dat")), book);
    EXPECT_FALSE(std::filesystem::exists(t.File("phone.sav")));
  }
}

TEST(EnterCommand, ANameOfBlanksStartsAnEntry) {
  TestProgram t(3);
  t.SetBook({{"Bob"}});
  t.host.Type(EntryKeys("   "));
  EnterCommand(t.program);
  EXPECT_EQ(t.host.pending(), 0u);
  EXPECT_EQ(SlotNames(t.program.table), (std::vector<std::string>{"   ", "Bob", ""}));
}

TEST(EnterCommand, FromTheMainMenuToTheSavedBook) {
  TestProgram t;
  t.host.Type("x");  // ends the title pause
  t.host.Type("e" + EntryKeys("Zoe", "\r5551234") + "E" + EntryKeys("Adam", "3215550000"));
  t.host.Type("XY");
  EXPECT_EQ(RunProgram(t.program).exit_code, 0);
  EXPECT_EQ(ReadFileBytes(t.File("phone.dat")),
            BookImage({{"Adam", "1 Main St", "Orlando", "Fla", "32801", "321", "555", "0000", "",
                        "", "", "note"},
                       {"Zoe", "1 Main St", "Orlando", "Fla", "32801", "407", "555", "1234", "", "",
                        "", "note"}}));
}

}  // namespace
}  // namespace telvora::testing
