// The name window, the match list with its paging, and the number read at "Which one ? ".
#include "finding/search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/input_event.h"
#include "shell/commands.h"
#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

// Fills the search field directly, so that ChooseMatch can be tested without going through the
// name window.
void SetSearchText(Program& p, const std::string& text) {
  p.SearchTextField().set(text);
}

// An entry's slot is its place in this list, counted from 1. "smi" is found at the start of a
// name, inside it and in capitals, in slots 2, 4, 5 and 6; Adams and Jones must stay off the list.
const std::vector<EntryTexts> kSmithBook = {
    {.name = "Adams"},    {.name = "Goldsmith"}, {.name = "Jones"},
    {.name = "SMITHERS"}, {.name = "Smith"},     {.name = "Ann Smith"},
};

TEST(ReadNumberAt, ConvertsOrRefusesEachLine) {
  struct Case {
    std::string line;
    bool accepted;
    int value;
  };
  // Accepted lines may have leading blanks, one sign and then a $ for hexadecimal, and must end
  // with the last digit. An empty line is 0, but blanks alone are refused. The range runs from
  // -32768 to 999, the last slot: $3E7 is 3 * 256 + 14 * 16 + 7 = 999 and passes, $3E8 is 1000 and
  // does not. $FFFF is refused, not wrapped to -1, and twenty digits must not overflow into a
  // valid number.
  const Case cases[] = {
      {"", true, 0},        {"3", true, 3},
      {"   3", true, 3},    {"+3", true, 3},
      {"-2", true, -2},     {"$A", true, 10},
      {"$a", true, 10},     {"-$2", true, -2},
      {"999", true, 999},   {"0", true, 0},
      {"$3E7", true, 999},  {"-32768", true, -32768},
      {"$3A", true, 58},    {"3A", false, 0},
      {"3a", false, 0},     {"A", false, 0},
      {"3 ", false, 0},     {"3x", false, 0},
      {"3+", false, 0},     {"3$", false, 0},
      {"$", false, 0},      {"+", false, 0},
      {"   ", false, 0},    {"1000", false, 0},
      {"99999", false, 0},  {"$3E8", false, 0},
      {"-32769", false, 0}, {"$FFFF", false, 0},
      {"+-3", false, 0},    {"$G", false, 0},
      {"3 3", false, 0},    {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\"");
    TestProgram t;
    t.Ready({});
    t.host.Type(c.line).Enter();
    // A refused line is read again at the same place: the next digit lands on column 42.
    if (!c.accepted) t.host.Type("7").Enter();
    // Starts at a number no case expects, so a call that left the value unset would show, even
    // where the answer is 0.
    int16_t value = 99;
    ReadNumberAt(t.program, 42, 23, value);
    EXPECT_EQ(value, c.accepted ? c.value : 7);
    EXPECT_EQ(t.host.pending(), 0u);
    if (!c.accepted) {
      EXPECT_EQ(TextAt(t.screen, 42, 23, 1), "7");
    }
    EXPECT_EQ(t.screen.cursor().shape, CursorShape::Hidden);
  }
}

// The upper limit follows the table's size, not a fixed 999: with ten slots 11 is refused and 10,
// the last slot, is taken.
TEST(ReadNumberAt, RefusesSlotsBeyondASmallTable) {
  TestProgram t(10);
  t.Ready({});
  t.host.Type("11").Enter().Type("10").Enter();
  int16_t value = 0;
  ReadNumberAt(t.program, 42, 23, value);
  EXPECT_EQ(value, 10);
  EXPECT_EQ(t.host.pending(), 0u);
}

TEST(ReadNumberAt, ReadsWithTheCursorShownAtTheGivenPlace) {
  TestProgram t;
  t.Ready({});
  t.host.Type("12");
  int16_t value = 0;
  EXPECT_THROW(ReadNumberAt(t.program, 42, 23, value), ScriptExhausted);
  EXPECT_EQ(TextAt(t.screen, 42, 23, 2), "12");
  // Two digits typed from column 42 fill 42 and 43, so the cursor waits at 44.
  EXPECT_EQ(t.screen.cursor().column, 44);
  EXPECT_EQ(t.screen.cursor().row, 23);
  EXPECT_EQ(t.screen.cursor().shape, CursorShape::Underline);
}

// A refused answer is blanked before the next is read: 1000, then 5, shows as 5.
TEST(ReadNumberAt, ReadsAgainOnACleanLine) {
  TestProgram t;
  t.Ready({});
  // The prompt's 12 characters fill columns 30 to 41, which is why the answer starts at 42. Had
  // the refused 1000 not been blanked, the row would read "5000".
  t.program.toolkit.PutText(30, 23, 0, 2, "Which one ? ");
  t.host.Type("1000").Enter().Type("5");
  int16_t value = 0;
  EXPECT_THROW(ReadNumberAt(t.program, 42, 23, value), ScriptExhausted);
  EXPECT_EQ(RowText(t.screen, 23), std::string(29, ' ') + "Which one ? 5" + std::string(38, ' '));
  EXPECT_EQ(t.screen.cursor().column, 43);
}

// The answer ends before column 80, where the cursor waits; further keys beep and the rows
// below stay as they were. A refused full line is blanked like any other.
TEST(ReadNumberAt, ALongAnswerStopsAtColumn80) {
  for (const bool refused_then_1 : {false, true}) {
    SCOPED_TRACE(refused_then_1 ? "the full line refused, then 1" : "the line typed");
    TestProgram t;
    t.Ready({});
    t.program.toolkit.PutText(30, 23, 0, 2, "Which one ? ");
    t.program.toolkit.PutText(1, 24, 0, 2, "row 24");
    const std::string before_24 = RowText(t.screen, 24), before_25 = RowText(t.screen, 25);
    // Columns 42 to 79 hold 38 digits, so 45 typed ones leave 45 - 38 = 7 beeps. The full line is
    // far above the largest slot and is refused on Enter. The second round then checks columns 42
    // to 80, where nothing but the new 1 may remain.
    t.host.Type(std::string(45, '1'));
    if (refused_then_1) t.host.Enter().Type("1").Enter();
    int16_t value = 0;
    if (refused_then_1) {
      ReadNumberAt(t.program, 42, 23, value);
      EXPECT_EQ(value, 1);
      EXPECT_EQ(TextAt(t.screen, 42, 23, 39), "1" + std::string(38, ' '));
    } else {
      EXPECT_THROW(ReadNumberAt(t.program, 42, 23, value), ScriptExhausted);
      EXPECT_EQ(TextAt(t.screen, 42, 23, 39), std::string(38, '1') + " ");
      EXPECT_EQ(t.screen.cursor().column, 80);
      EXPECT_EQ(t.screen.cursor().row, 23);
    }
    EXPECT_EQ(t.host.beeps, 7);
    EXPECT_EQ(RowText(t.screen, 24), before_24);
    EXPECT_EQ(RowText(t.screen, 25), before_25);
  }
}

TEST(AskSearchName, GoldenWindowWhileTyping) {
  TestProgram t;
  t.Ready(kSmithBook);
  // Without an Enter the window is still open when the script runs out, so the golden screen shows
  // it with the typed letters.
  t.host.Type("Smi");
  EXPECT_THROW(AskSearchName(t.program), ScriptExhausted);
  ExpectGoldenScreen(t.screen, "search_name_window");
}

TEST(AskSearchName, LeavesTheScreenAsItWasAndEscEmptiesTheName) {
  TestProgram t;
  t.Ready(kSmithBook);
  // This text lies where the window opens, so the comparison with the earlier screen fails unless
  // closing the window puts back what it covered.
  t.program.toolkit.PutText(1, 11, 14, 4, "under the window");
  const std::string before = DumpScreen(t.screen);
  t.host.Type("Smi").Enter();
  AskSearchName(t.program);
  EXPECT_EQ(t.program.SearchTextField().value(), "Smi");
  EXPECT_EQ(DumpScreen(t.screen), before);
  EXPECT_EQ(t.program.toolkit.OpenWindows(), 0);

  // The field still holds "Smi" from the first call. Esc must drop both that and the newly typed
  // name, not bring the old one back.
  t.host.Type("Jones").Esc();
  AskSearchName(t.program);
  EXPECT_EQ(t.program.SearchTextField().value(), "");
}

TEST(SearchForSlot, EmptyNameOrEscChoosesNothingWithoutAList) {
  for (const bool esc : {false, true}) {
    TestProgram t;
    t.Ready(kSmithBook);
    // A slot left from an earlier choice must be reset to 0. If the match list came up after all,
    // its "Which one ? " would find no key and throw ScriptExhausted.
    t.program.CurrentSlot = 4;
    if (esc)
      t.host.Type("smi").Esc();
    else
      t.host.Enter();
    SearchForSlot(t.program);
    EXPECT_EQ(t.program.CurrentSlot, 0);
    EXPECT_EQ(t.host.pending(), 0u);
  }
}

TEST(SearchForSlot, TheWordHelpInAnyCaseShowsTheHelpPage) {
  for (const std::string word : {"help", "Help", "HELP", "hElP"}) {
    TestProgram t;
    t.InstallHelp();
    t.Ready(kSmithBook);
    t.program.HelpContext = 2;
    t.host.Type(word).Enter().Type("k");  // the key ends the help screen
    SearchForSlot(t.program);
    EXPECT_EQ(t.program.CurrentSlot, 0);
    EXPECT_EQ(t.host.pending(), 0u);
    // The first byte of the page is the length of its first line, and the text follows from byte
    // 1. " LOOKING UP AN ENTRY" has 20 characters with its leading blank, so it ends at byte 20.
    EXPECT_EQ(t.program.HelpPage[0], 20);  // page 2's first line was loaded
    EXPECT_EQ(std::string(t.program.HelpPage.begin() + 1, t.program.HelpPage.begin() + 21),
              " LOOKING UP AN ENTRY");
  }
}

// Look-up, Update and Delete each show their own page for the help word, then end.
TEST(SearchForSlot, TheHelpWordShowsTheCommandsPageAndEndsTheCommand) {
  struct Case {
    const char* what;
    void (*command)(Program&);
    std::string word;
    int page;
    std::string title;
  };
  const Case cases[] = {
      {"Look-up", LookUpCommand, "HELP", 2, " LOOKING UP AN ENTRY"},
      {"Update", UpdateCommand, "help", 3, " UPDATING AN ENTRY"},
      {"Delete", DeleteCommand, "Help", 4, " DELETING AN ENTRY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestProgram t;
    t.InstallHelp();
    t.Ready({kAdams});
    t.host.Type(c.word).Enter().Type(" ");  // the blank ends the help screen
    // The command sets HelpContext itself, and that number picks the page. The one blank closes
    // the help screen; a name window opened after it would throw for want of keys.
    c.command(t.program);
    EXPECT_EQ(t.host.pending(), 0u);
    EXPECT_EQ(t.program.HelpContext, c.page);
    EXPECT_EQ(HelpTitle(t.program), c.title);
    EXPECT_EQ(t.program.table.slot(1), MakeEntry(kAdams));
    EXPECT_EQ(t.program.toolkit.OpenWindows(), 0);
    EXPECT_TRUE(ScreenIsBlank(t.screen));
  }
}

// The help word must match as a whole. "helps" finds Helps in slot 1 but not Helper, and the
// number typed at the list then becomes the slot.
TEST(SearchForSlot, HelpWithMoreLettersIsSearchedForAsAName) {
  TestProgram t;  // no help file: showing help would stop the program
  t.Ready({{.name = "Helps"}, {.name = "Helper"}});
  t.host.Type("helps").Enter().Type("1").Enter();
  SearchForSlot(t.program);
  EXPECT_EQ(t.program.CurrentSlot, 1);
}

TEST(ChooseMatch, GoldenListOfSmiMatchesWithTheirSlotNumbers) {
  TestProgram t;
  t.Ready(kSmithBook);
  SetSearchText(t.program, "smi");
  EXPECT_THROW(ChooseMatch(t.program), ScriptExhausted);
  // Goldsmith, SMITHERS, Smith and Ann Smith from slots 2, 4, 5 and 6.
  ExpectGoldenScreen(t.screen, "match_page_smi");
}

TEST(ChooseMatch, TheTypedNumberBecomesCurrentSlotAndTheScreenIsCleared) {
  TestProgram t;
  t.Ready(kSmithBook);
  SetSearchText(t.program, "smi");
  // The answer is a slot number, not a place in the list: 5 picks Smith, who is listed third.
  t.host.Type("5").Enter();
  ChooseMatch(t.program);
  EXPECT_EQ(t.program.CurrentSlot, 5);
  EXPECT_TRUE(ScreenIsBlank(t.screen));
  EXPECT_EQ(t.screen.At(1, 1).attr, Attr(1, 2));
  EXPECT_EQ(t.program.console.attr(), Attr(1, 2));  // console colours restored
  EXPECT_EQ(t.screen.cursor().shape, CursorShape::Hidden);
}

// The rows of the list that hold a slot number, as "number name".
std::vector<std::string> ListedNames(const ScreenModel& screen) {
  std::vector<std::string> found;
  // Reads the left column down before the right one, 20 rows each, which is the order in which the
  // list is filled. Rows with a blank number hold no match.
  for (int column : {5, 40}) {
    for (int row = 2; row <= 21; ++row) {
      const std::string number = TextAt(screen, column, row, 3);
      if (number == "   ") continue;
      std::string name = TextAt(screen, column + 5, row, 25);
      // Cuts the padding after the name. For a name of blanks alone find_last_not_of gives npos,
      // and npos + 1 wraps to 0, so the whole string is erased.
      name.erase(name.find_last_not_of(' ') + 1);
      found.push_back(number + " " + name);
    }
  }
  return found;
}

TEST(ChooseMatch, LettersFoldWithTheirCapitalsAndABlankMustStandInTheName) {
  struct Case {
    std::string search;
    std::vector<std::string> listed;
  };
  const std::vector<EntryTexts> book = {
      {.name = "Smith"},   {.name = "Jos\x82"},  // e acute is stored as it was typed
      {.name = "JOS\x90"}, {.name = "Ann Smith"}, {.name = "smithy"}, {.name = "LUTZ"},
  };
  const Case cases[] = {
      {"SMI", {"  1 Smith", "  4 Ann Smith", "  5 smithy"}},
      {"lutz", {"  6 LUTZ"}},  // the ends of the folded range, z and a
      {"ann", {"  4 Ann Smith"}},
      {"sm i", {}},
      {"n s", {"  4 Ann Smith"}},
      {"jos", {"  2 Jos\u00e9", "  3 JOS\u00c9"}},
      {"jos\x82", {"  2 Jos\u00e9", "  3 JOS\u00c9"}},  // é and É are one letter
      {"JOS\x90", {"  2 Jos\u00e9", "  3 JOS\u00c9"}},
      {"jose", {}},  // but not e
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("search \"" + c.search + "\"");
    TestProgram t;
    t.Ready(book);
    SetSearchText(t.program, c.search);
    EXPECT_THROW(ChooseMatch(t.program), ScriptExhausted);
    EXPECT_EQ(ListedNames(t.screen), c.listed);
  }
}

// A typed accented letter finds its capital and small form, not the plain letter: u with a
// diaeresis finds U with a diaeresis, and not u.
TEST(SearchForSlot, TypedAccentedLettersFindTheNamesThatHoldThem) {
  const std::vector<EntryTexts> book = {
      {.name = "M\x81ller, Hans"}, {.name = "M\x9aLLER"}, {.name = "Muller"}};
  struct Case {
    std::string typed;
    std::vector<std::string> listed;
  } cases[] = {
      {"m\x81ller", {"  1 M\u00fcller, Hans", "  2 M\u00dcLLER"}},
      {"M\x81l", {"  1 M\u00fcller, Hans", "  2 M\u00dcLLER"}},
      {"M\x9a", {"  1 M\u00fcller, Hans", "  2 M\u00dcLLER"}},
      {"M\x9aLLER", {"  1 M\u00fcller, Hans", "  2 M\u00dcLLER"}},
      {"mul", {"  3 Muller"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TestProgram t;
    t.Ready(book);
    t.host.Type(c.typed).Enter();
    EXPECT_THROW(SearchForSlot(t.program), ScriptExhausted);  // at "Which one ? "
    EXPECT_EQ(ListedNames(t.screen), c.listed);
    EXPECT_EQ(t.host.beeps, 0);
  }
}

TEST(ChooseMatch, NoMatchStillAsksWhichOne) {
  TestProgram t;
  t.Ready(kSmithBook);
  SetSearchText(t.program, "zz");
  // Enter alone is an empty answer, which reads as 0 and so chooses no slot.
  t.host.Enter();
  ChooseMatch(t.program);
  EXPECT_EQ(t.program.CurrentSlot, 0);
  EXPECT_EQ(t.host.pending(), 0u);
}

// Slots 1..n, every fifth one a name that does not match "entry".
std::vector<EntryTexts> PagedBook(int matches) {
  std::vector<EntryTexts> book;
  // Counts matches, not slots, so the book ends at its last match. Match k stands in slot k + (k -
  // 1) / 4, rounded down: match 20 in slot 24, match 21 in 26, match 40 in 49 and match 41 in 51.
  for (int s = 1; matches > 0; ++s) {
    if (s % 5 == 0) {
      book.push_back({.name = "Other " + std::to_string(s)});
    } else {
      book.push_back({.name = "Entry " + std::to_string(s)});
      --matches;
    }
  }
  return book;
}

TEST(ChooseMatch, GoldenFortyMatchesFillBothColumnsThenAskForAKey) {
  TestProgram t;
  t.Ready(PagedBook(41));
  SetSearchText(t.program, "entry");
  EXPECT_THROW(ChooseMatch(t.program), ScriptExhausted);
  // Match 20 (slot 24) at column 5 row 21, match 21 (slot 26) at column 40 row 2, match 40
  // (slot 49) at column 40 row 21, and the pause on row 24.
  ExpectGoldenScreen(t.screen, "match_page_forty");
  EXPECT_EQ(TextAt(t.screen, 5, 21, 13), " 24  Entry 24");
  EXPECT_EQ(TextAt(t.screen, 40, 2, 13), " 26  Entry 26");
  EXPECT_EQ(TextAt(t.screen, 40, 21, 13), " 49  Entry 49");
}

TEST(ChooseMatch, TheFortyFirstMatchOpensTheNextPage) {
  TestProgram t;
  t.Ready(PagedBook(41));
  SetSearchText(t.program, "entry");
  t.host.Type(" ");  // the pause after forty matches
  EXPECT_THROW(ChooseMatch(t.program), ScriptExhausted);
  // The new page starts empty: the forty names of the first must be gone, or ListedNames would
  // return them too.
  EXPECT_EQ(ListedNames(t.screen), std::vector<std::string>{" 51 Entry 51"});
  EXPECT_EQ(TextAt(t.screen, 30, 23, 12), "Which one ? ");
}

// The pause comes as soon as the fortieth match is listed, before it is known whether another
// follows. Here none does, so the key leads to a page without names that still asks for a number.
TEST(ChooseMatch, GoldenExactlyFortyMatchesPageToAnEmptyPage) {
  TestProgram t;
  t.Ready(PagedBook(40));
  SetSearchText(t.program, "entry");
  t.host.Type(" ");
  EXPECT_THROW(ChooseMatch(t.program), ScriptExhausted);
  ExpectGoldenScreen(t.screen, "match_page_empty");
}

TEST(ChooseMatch, ThreeDigitSlotNumbersFillTheirThreePlaces) {
  TestProgram t;
  // 998 entries that do not match put "Last" in slot 999, the highest number the table holds. Its
  // three digits leave no padding in the number's place.
  std::vector<EntryTexts> book(998, EntryTexts{.name = "Other"});
  book.push_back({.name = "Last"});
  t.Ready(book);
  SetSearchText(t.program, "last");
  EXPECT_THROW(ChooseMatch(t.program), ScriptExhausted);
  EXPECT_EQ(ListedNames(t.screen), std::vector<std::string>{"999 Last"});
}

}  // namespace
}  // namespace telvora::testing
