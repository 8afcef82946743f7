// The Delete command: the card, its two questions and the table closing up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/commands.h"
#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

// Types a search and a slot number, then the two answers.
void ChooseAndAnswer(TestProgram& t, const std::string& search, const std::string& slot,
                     const std::string& answers) {
  t.host.Type(search).Enter().Type(slot).Enter().Type(answers);
}

// Adams with his home number alone (the golden card shows him so).
const EntryTexts kHomeAdams{.name = "Adams",
                            .street = "1 Elm St",
                            .city = "Orlando",
                            .state = "Fla",
                            .zip = "32801",
                            .area = "407",
                            .exchange = "555",
                            .line = "0101"};
const EntryTexts kBaker{.name = "Baker", .city = "Tampa", .notes = "cousin"};
const EntryTexts kClark{.name = "Clark", .street = "9 Oak Ave"};

TEST(DeleteCommand, TwoYesAnswersAtSlotOneOfThreeCloseTheTableUp) {
  for (const std::string answers : {"yy", "YY", "yY"}) {
    TestProgram t;
    t.Ready({kHomeAdams, kBaker, kClark});
    ChooseAndAnswer(t, "adams", "1", answers);
    t.host.Enter();  // an empty name ends the command
    DeleteCommand(t.program);
    EXPECT_EQ(t.host.pending(), 0u);
    EXPECT_EQ(t.program.table.slot(1), MakeEntry(kBaker));
    EXPECT_EQ(t.program.table.slot(2), MakeEntry(kClark));
    for (int s = 3; s <= kMaxEntries; ++s) ASSERT_TRUE(t.program.table.slot(s).free()) << s;
    EXPECT_EQ(t.program.HelpContext, 4);
    EXPECT_EQ(RowText(t.screen, 2), std::string(80, ' '));
  }
}

TEST(DeleteCommand, AnythingButYesToEitherQuestionDeletesNothing) {
  // After a no to the first question the second is not asked: the key after it is the
  // next name window's.
  for (const std::string answers : {"n", "\r", "yn", "y\x1b"}) {
    TestProgram t;
    t.Ready({kHomeAdams, kBaker, kClark});
    ChooseAndAnswer(t, "adams", "1", answers);
    t.host.Esc();
    DeleteCommand(t.program);
    EXPECT_EQ(t.host.pending(), 0u);
    EXPECT_EQ(SlotNames(t.program.table)[0], "Adams");
    EXPECT_EQ(SlotNames(t.program.table)[2], "Clark");
  }
}

TEST(DeleteCommand, AFunctionKeyAtTheQuestionMeansNo) {
  TestProgram t;
  t.Ready({kHomeAdams});
  ChooseAndAnswer(t, "adams", "1", "");
  t.host.Scan(scan::kF1).Esc();
  DeleteCommand(t.program);
  EXPECT_EQ(t.host.pending(), 0u);
  EXPECT_EQ(SlotNames(t.program.table)[0], "Adams");
}

TEST(DeleteCommand, TheLastSlotOfAFullBookIsEmptiedAndNothingElseMoves) {
  TestProgram t(4);
  t.Ready({kHomeAdams, kBaker, kClark, {.name = "Dover", .notes = "last"}});
  ChooseAndAnswer(t, "dover", "4", "yy");
  t.host.Enter();
  DeleteCommand(t.program);
  EXPECT_EQ(SlotNames(t.program.table), (std::vector<std::string>{"Adams", "Baker", "Clark", ""}));
  EXPECT_EQ(t.program.table.slot(3), MakeEntry(kClark));
}

TEST(DeleteCommand, TheOnlyEntryLeavesEverySlotEmpty) {
  TestProgram t;
  t.Ready({kHomeAdams});
  ChooseAndAnswer(t, "ada", "1", "yy");
  t.host.Enter();
  DeleteCommand(t.program);
  for (int s = 1; s <= kMaxEntries; ++s) ASSERT_TRUE(t.program.table.slot(s).free()) << s;
}

TEST(DeleteCommand, AnEmptySlotChosenByNumberIsRemovedLikeAnyOther) {
  TestProgram t;
  t.Ready({kHomeAdams, {}, kClark});
  ChooseAndAnswer(t, "clark", "2", "y");
  EXPECT_THROW(DeleteCommand(t.program), ScriptExhausted);
  // An empty card, and both questions.
  EXPECT_EQ(TextAt(t.screen, 35, 2, 10), std::string(10, ' '));
  EXPECT_EQ(TextAt(t.screen, 35, 6, 4), ",   ");
  EXPECT_EQ(TextAt(t.screen, 30, 14, 14), "Are you SURE ?");

  TestProgram u;
  u.Ready({kHomeAdams, {}, kClark});
  ChooseAndAnswer(u, "clark", "2", "yy");
  u.host.Enter();
  DeleteCommand(u.program);
  EXPECT_EQ(u.program.table.slot(2), MakeEntry(kClark));
  EXPECT_TRUE(u.program.table.slot(3).free());
}

TEST(DeleteCommand, GoldenCardWithBothQuestions) {
  TestProgram t;
  t.Ready({kHomeAdams, kBaker});
  ChooseAndAnswer(t, "adams", "1", "y");
  EXPECT_THROW(DeleteCommand(t.program), ScriptExhausted);
  ExpectGoldenScreen(t.screen, "delete_questions");
}

TEST(DeleteCommand, ANegativeSlotAsksNothingAndOpensTheNameWindowAgain) {
  TestProgram t;
  t.Ready({kHomeAdams, kBaker});
  // Had a card been shown, the two y's would have been its answers.
  t.host.Type("adams").Enter().Type("-1").Enter();
  t.host.Type("baker").Enter().Type("2").Enter().Type("yy");
  t.host.Enter();
  DeleteCommand(t.program);
  EXPECT_EQ(t.host.pending(), 0u);
  EXPECT_EQ(SlotNames(t.program.table)[0], "Adams");
  EXPECT_TRUE(t.program.table.slot(2).free());
}

TEST(DeleteCommand, AfterADeletionTheSearchListsTheNewSlotNumbers) {
  TestProgram t;
  t.Ready({kHomeAdams, kBaker, kClark});
  ChooseAndAnswer(t, "adams", "1", "yy");
  t.host.Type("a").Enter();                                 // Baker and Clark, now in slots 1 and 2
  EXPECT_THROW(DeleteCommand(t.program), ScriptExhausted);  // waits at "Which one ? "
  EXPECT_EQ(TextAt(t.screen, 5, 2, 10), "  1  Baker");
  EXPECT_EQ(TextAt(t.screen, 5, 3, 10), "  2  Clark");
}

}  // namespace
}  // namespace telvora::testing
