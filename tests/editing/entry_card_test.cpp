// The entry card drawn from the entry in CurrentSlot.
#include "editing/entry_card.h"

#include <gtest/gtest.h>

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
  // City, ", ", state, "  ", zip is 49 characters: the last three wrap to row 7.
  EXPECT_EQ(TextAt(t.screen, 1, 7, 4), "345 ");
  EXPECT_EQ(TextAt(t.screen, 35, 8, 12), "321-555-1234");
  EXPECT_EQ(TextAt(t.screen, 55, 8, 12), "800-555-0000");
  ExpectGoldenScreen(t.screen, "card_full");
}

}  // namespace
}  // namespace telvora::testing
