// The Look-up command: the card, the print prompt on row 25 and single prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/error_numbers.h"
#include "screen/printer.h"
#include "shell/commands.h"
#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

const EntryTexts kBaker{.name = "Baker", .city = "Tampa"};

TEST(LookUpCommand, GoldenCardWithThePrintPromptOnRow25) {
  TestProgram t;
  t.Ready({kAdams, kBaker});
  t.host.Type("dam").Enter().Type("1").Enter();
  EXPECT_THROW(LookUpCommand(t.program), ScriptExhausted);
  ExpectGoldenScreen(t.screen, "lookup_card");
  EXPECT_EQ(TextAt(t.screen, 17, 25, 45), "Press  P  to Print, Any Other Key to Continue");
  EXPECT_EQ(t.program.HelpContext, 2);
}

TEST(LookUpCommand, PAndSmallPPrintTheCardThenAskForAFormFeed) {
  for (const std::string key : {"P", "p"}) {
    TestProgram t;
    t.Ready({kAdams, kBaker});
    t.host.Type("adams").Enter().Type("1").Enter().Type(key);
    t.host.Type("y");  // form feed
    t.host.Esc();      // the name window opens again; Esc ends the command
    LookUpCommand(t.program);
    EXPECT_EQ(t.host.pending(), 0u);
    EXPECT_TRUE(t.program.PrintRequested);
    EXPECT_EQ(t.program.LastKey, 'P');
    EXPECT_EQ(t.host.printer.bytes, "\r\n" + kPrintIndent + "Name       Adams\r\n" + kPrintIndent +
                                        "Address    1 Elm St\r\n" + kPrintIndent +
                                        "           Orlando, Fla  32801\r\n" + kPrintIndent +
                                        "Phone #    407-555-0101  Work: 813-555-0199\r\n" +
                                        kPrintIndent + "Notes      old friend\r\n\f\r\n");
    EXPECT_EQ(RowText(t.screen, 12), std::string(80, ' '));
  }
}

TEST(LookUpCommand, APrinterFaultShowsItsWindowThenTheCardAgainWhereAPPrints) {
  TestProgram t;
  t.Ready({kAdams, kBaker});
  t.host.printer.fail_at_line = 1;
  t.host.printer.fail_code = kNotReady;
  t.host.printer.trouble = PrinterTrouble::NoQueue;
  t.host.Type("dam").Enter().Type("1").Enter().Type("P");
  EXPECT_THROW(LookUpCommand(t.program), ScriptExhausted);  // the window waits for its key
  EXPECT_EQ(TextAt(t.screen, 9, 14, 34), "Cards sent to the printer: 0 of 1.");
  EXPECT_EQ(TextAt(t.screen, 9, 15, 38), "For reference: error 152 at 0401:0001.");

  // Its key brings back the card and its question, as they were when P was pressed.
  TestProgram u;
  u.Ready({kAdams, kBaker});
  u.host.printer.fail_at_line = 1;
  u.host.printer.fail_code = kNotReady;
  u.host.Type("dam").Enter().Type("1").Enter().Type("P").Type(" ");
  EXPECT_THROW(LookUpCommand(u.program), ScriptExhausted);
  ExpectGoldenScreen(u.screen, "lookup_card");
  EXPECT_EQ(u.program.toolkit.OpenWindows(), 0);

  // P there prints the card; then the name window opens again.
  TestProgram v;
  v.Ready({kAdams, kBaker});
  v.host.printer.fail_at_line = 1;
  v.host.printer.fail_code = kNotReady;
  v.host.Type("dam").Enter().Type("1").Enter().Type("P").Type(" ").Type("p").Type("n").Esc();
  LookUpCommand(v.program);
  EXPECT_EQ(v.host.pending(), 0u);
  const std::string card = "\r\n" + kPrintIndent + "Name       Adams\r\n";
  EXPECT_EQ(v.host.printer.bytes.substr(0, card.size()), card);
  EXPECT_EQ(v.host.printer.lines, 7);  // the failed line, then the card's six
  EXPECT_TRUE(ScreenIsBlank(v.screen));
}

TEST(LookUpCommand, AnyOtherKeyGoesOnWithoutPrinting) {
  // A letter, Enter, Esc, a function key and a cursor key; each pass ends at the next
  // name window, so every key is taken by its own prompt.
  TestProgram t;
  t.Ready({kAdams, kBaker});
  for (const InputEvent key : {InputEvent::Char('x'), InputEvent::Char(13), InputEvent::Char(27),
                               InputEvent::Scan(scan::kF1), InputEvent::Scan(scan::kLeft)}) {
    t.host.Type("baker").Enter().Type("2").Enter().Queue(key);
  }
  t.host.Enter();
  LookUpCommand(t.program);
  EXPECT_EQ(t.host.pending(), 0u);
  EXPECT_EQ(t.host.printer.bytes, "");
  EXPECT_FALSE(t.program.PrintRequested);
  EXPECT_EQ(t.program.CurrentSlot, 0);
  EXPECT_TRUE(ScreenIsBlank(t.screen));
}

TEST(LookUpCommand, AnEmptySlotChosenByNumberShowsAnEmptyCardThatPrints) {
  TestProgram t;
  t.Ready({kAdams, kBaker});
  t.host.Type("a").Enter().Type("7").Enter();
  EXPECT_THROW(LookUpCommand(t.program), ScriptExhausted);
  EXPECT_EQ(TextAt(t.screen, 35, 2, 10), std::string(10, ' '));
  EXPECT_EQ(TextAt(t.screen, 35, 8, 3), "-- ");
  EXPECT_EQ(TextAt(t.screen, 17, 25, 6), "Press ");

  TestProgram u;
  u.Ready({kAdams, kBaker});
  u.host.Type("a").Enter().Type("7").Enter().Type("p").Type("n").Enter();
  LookUpCommand(u.program);
  EXPECT_EQ(u.host.printer.bytes, PrintedNameCard(""));
}

TEST(LookUpCommand, ANegativeSlotShowsNoCardAndOpensTheNameWindowAgain) {
  TestProgram t;
  t.Ready({kAdams, kBaker});
  // Had a card been shown, the p would have printed it.
  t.host.Type("adams").Enter().Type("-1").Enter().Type("p").Enter();
  EXPECT_THROW(LookUpCommand(t.program), ScriptExhausted);  // at "Which one ? " of "p"
  EXPECT_EQ(t.host.printer.bytes, "");
  EXPECT_EQ(TextAt(t.screen, 30, 23, 12), "Which one ? ");
}

TEST(LookUpCommand, ZeroOrAnEmptyAnswerOrAnEmptyNameEndsTheCommand) {
  for (const std::string keys : {"adams\r0\r", "adams\r\r", "\r"}) {
    TestProgram t;
    t.Ready({kAdams});
    t.host.Type(keys);
    LookUpCommand(t.program);
    EXPECT_EQ(t.host.pending(), 0u);
    EXPECT_EQ(t.host.printer.bytes, "");
  }
}

TEST(LookUpCommand, ThePrintQuestionKeepsItsKeyUpperCased) {
  TestProgram t;
  t.Ready({kAdams});
  t.host.Type("adams").Enter().Type("1").Enter().Type("q");
  EXPECT_THROW(LookUpCommand(t.program), ScriptExhausted);  // at the next name window
  EXPECT_EQ(t.program.LastKey, 'Q');
  EXPECT_FALSE(t.program.PrintRequested);
  EXPECT_EQ(t.host.printer.bytes, "");
}

}  // namespace
}  // namespace telvora::testing
