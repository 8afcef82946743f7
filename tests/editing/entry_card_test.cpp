// The entry card drawn from the entry in CurrentSlot.
#include "editing/entry_card.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

TEST(EntryCard, GoldenAllEmptySlot) {
  TestProgram t;
  t.SetBook({});
  t.program.toolkit.HideCursor();
  t.program.CurrentSlot = 1;
  ShowEntryCard(t.program);
  // A comma and three blanks on row 6, two hyphens alone on row 8; cursor after the work number.
  EXPECT_EQ(TextAt(t.screen, 35, 6, 4), ",   ");
  EXPECT_EQ(TextAt(t.screen, 35, 8, 3), "-- ");
  EXPECT_EQ(TextAt(t.screen, 55, 8, 3), "-- ");
  ExpectGoldenScreen(t.screen, "card_empty");
}

TEST(EntryCard, GoldenEveryFieldFullAndNothingOfAnEarlierScreenSurvives) {
  TestProgram t;
  const std::string f25 = "Abcdefghijklmnopqrstuvwxy";
  t.SetBook({{},
             {"Nnnnnnnnnnnnnnnnnnnnnnnn1", "Ssssssssssssssssssssssss2", f25, "Tttttttttttttt3",
              "12345", "321", "555", "1234", "800", "555", "0000", "Oooooooooooooooooooooooo4"}});
  t.program.CurrentSlot = 2;
  // Something of an earlier prompt on the screen, and a first drawing of the card.
  t.program.toolkit.PutText(1, 12, 15, 4, "left over from an earlier prompt");
  ShowEntryCard(t.program);
  t.program.toolkit.HideCursor();
  ShowEntryCard(t.program);
  // City, ", ", state, "  ", zip is 49 characters, past column 80: the zip stands on row 7
  // under the city, and nothing wraps to column 1.
  EXPECT_EQ(TextAt(t.screen, 35, 6, 46), f25 + ", Tttttttttttttt3    ");
  EXPECT_EQ(TextAt(t.screen, 1, 7, 40), std::string(34, ' ') + "12345 ");
  EXPECT_EQ(TextAt(t.screen, 35, 8, 12), "321-555-1234");
  EXPECT_EQ(TextAt(t.screen, 55, 8, 12), "800-555-0000");
  ExpectGoldenScreen(t.screen, "card_full");
}

TEST(EntryCard, TheAddressLineNeverRunsPastColumn80) {
  struct Case {
    const char* what;
    std::string city, state, zip;
    std::string row6, row7;  // from column 35 to 80
  };
  const std::string c22(22, 'c'), c23(23, 'c'), c25(25, 'c'), s15(15, 's');
  const std::vector<Case> cases = {
      {"short", "Orlando", "Fla", "32801", "Orlando, Fla  32801", ""},
      {"ending in column 80", c22, s15, "12345", c22 + ", " + s15 + "  12345", ""},
      {"one more letter", c23, s15, "12345", c23 + ", " + s15, "12345"},
      {"longest city and state", c25, s15, "99999", c25 + ", " + s15, "99999"},
      {"longest, no zip", c25, s15, "", c25 + ", " + s15 + "  ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestProgram t;
    t.SetBook({{.name = "Ann", .city = c.city, .state = c.state, .zip = c.zip}});
    t.program.CurrentSlot = 1;
    ShowEntryCard(t.program);
    auto padded = [](std::string text) { return text + std::string(46 - text.size(), ' '); };
    EXPECT_EQ(TextAt(t.screen, 35, 6, 46), padded(c.row6));
    EXPECT_EQ(RowText(t.screen, 7), std::string(34, ' ') + padded(c.row7));
    // The rows below are the card's own.
    EXPECT_EQ(TextAt(t.screen, 20, 8, 12), "Phone Number");
  }
}

}  // namespace
}  // namespace telvora::testing
