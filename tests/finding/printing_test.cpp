// The printed card, the Print command with its paging, and the form feed question.
#include "finding/printing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "screen/key_codes.h"
#include "screen/printer.h"
#include "screen/program_stop.h"
#include "shell/commands.h"
#include "shell/main_routine.h"
#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

const std::string kFormFeed = "\f\r\n";

// Adding 100 keeps every number three digits wide for the small books used here, so NameOf(2) is
// "Person 102" and all names have the same length.
std::string NameOf(int n) {
  return "Person " + std::to_string(100 + n);
}

// Name-only cards for entries first..last.
std::string Cards(int first, int last) {
  // Cards follow one another with no form feed between them; a caller whose range passes the ninth
  // card puts kFormFeed in itself. A range with last below first gives an empty string.
  std::string bytes;
  for (int n = first; n <= last; ++n) bytes += PrintedNameCard(NameOf(n));
  return bytes;
}

// Every other field stays empty, so the printed card is the one PrintedNameCard builds for the
// same name.
EntryTexts NameOnly(const std::string& name) {
  EntryTexts entry;
  entry.name = name;
  return entry;
}

// Entry n lands in slot n, which lets a test match slots with the numbers given to NameOf and
// Cards. A count of 0 gives an empty book.
std::vector<EntryTexts> Book(int count) {
  std::vector<EntryTexts> book;
  for (int n = 1; n <= count; ++n) book.push_back(NameOnly(NameOf(n)));
  return book;
}

// The expected bytes are written out in full rather than rebuilt from the fields, so a change of a
// single blank or separator shows. Missing parts keep their punctuation: an entry without a work
// number still prints "Work: --".
TEST(PrintEntry, CardsByteForByte) {
  struct Case {
    const char* what;
    EntryTexts entry;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"all fields empty", EntryTexts(), PrintedNameCard("")},
      {"full-length fields",
       {"Abcdefghijklmnopqrstuvwxy", "1234 Long Street Name Ave", "Cccccccccccccccccccccccc.",
        "Ssssssssssssss.", "12345", "212", "555", "0123", "718", "444", "9876",
        "Notes to the very end  ."},
       "\r\n" + kPrintIndent + "Name       Abcdefghijklmnopqrstuvwxy\r\n" + kPrintIndent +
           "Address    1234 Long Street Name Ave\r\n" + kPrintIndent +
           "           Cccccccccccccccccccccccc., Ssssssssssssss.  12345\r\n" + kPrintIndent +
           "Phone #    212-555-0123  Work: 718-444-9876\r\n" + kPrintIndent +
           "Notes      Notes to the very end  .\r\n"},
      {"no work number, fields ending in blanks kept",
       {"Jones ", "", "Akron", "OH", "", "330", "555", "1212", "", "", "", "x"},
       "\r\n" + kPrintIndent + "Name       Jones \r\n" + kPrintIndent + "Address    \r\n" +
           kPrintIndent + "           Akron, OH  \r\n" + kPrintIndent +
           "Phone #    330-555-1212  Work: --\r\n" + kPrintIndent + "Notes      x\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestProgram t;
    // The entry under test sits in slot 2 behind another one, so the comparison also proves that
    // PrintEntry prints the card CurrentSlot points to and no other.
    t.SetBook({NameOnly("First"), c.entry});
    t.program.CurrentSlot = 2;
    PrintEntry(t.program);
    EXPECT_EQ(t.host.printer.bytes, c.expected);
    // Six lines for any entry: the blank line on top, then name, address, city, phone and notes.
    // The paging and the fault positions further down are reckoned from this six.
    EXPECT_EQ(t.host.printer.lines, 6);
  }
}

// The indent and label take 31 columns. The city line adds 25 + 2 + 15 + 2 + 5 = 49 characters and
// reaches 80; the phone line adds 12 + 8 + 12 = 32 and reaches 63.
TEST(PrintEntry, LongestLinesAreEightyAndSixtyThreeCharacters) {
  TestProgram t;
  t.SetBook({{"", "", std::string(25, 'c'), std::string(15, 's'), "99999", "111", "222", "3333",
              "444", "555", "6666", ""}});
  t.program.CurrentSlot = 1;
  PrintEntry(t.program);
  const std::string& bytes = t.host.printer.bytes;
  std::vector<std::string> lines;
  // Each piece ends at a CR LF, and bytes after the last one would not be collected. The card's
  // opening blank line becomes lines[0], so the city line is lines[3] and the phone line lines[4].
  for (size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[3].size(), 80u);
  EXPECT_EQ(lines[3].substr(31), std::string(25, 'c') + ", " + std::string(15, 's') + "  99999");
  EXPECT_EQ(lines[4].size(), 63u);
  EXPECT_EQ(lines[4].substr(31), "111-222-3333  Work: 444-555-6666");
}

// A page feed follows every ninth card at once, even when no card comes after it, so nine cards
// and a yes give two feeds in a row. The closing feed depends on the answer alone: an empty book
// with a yes still sends one.
TEST(PrintCommand, PagesOfNineCardsAndTheClosingFormFeed) {
  struct Case {
    const char* what;
    int max_entries;
    int entries;
    char form_feed_answer;
    std::string expected;
    int line_count;  // printed-line count afterwards
  };
  const std::vector<Case> cases = {
      {"one card", 999, 1, 'n', Cards(1, 1), 6},
      {"nine cards, a yes gives a second feed", 999, 9, 'Y', Cards(1, 9) + kFormFeed + kFormFeed,
       0},
      {"nine cards, no", 999, 9, 'N', Cards(1, 9) + kFormFeed, 0},
      {"ten cards", 999, 10, 'x', Cards(1, 9) + kFormFeed + Cards(10, 10), 6},
      {"nineteen cards", 999, 19, 'y',
       Cards(1, 9) + kFormFeed + Cards(10, 18) + kFormFeed + Cards(19, 19) + kFormFeed, 6},
      {"full book stops at the last slot", 12, 12, 'y',
       Cards(1, 9) + kFormFeed + Cards(10, 12) + kFormFeed, 18},
      {"full book of nine", 9, 9, 'n', Cards(1, 9) + kFormFeed, 0},
      {"empty book, yes", 12, 0, 'y', kFormFeed, 0},
      {"empty book, no", 12, 0, 'n', "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestProgram t(c.max_entries);
    t.SetBook(Book(c.entries));
    // The first Y answers the Print question and the case's key the form feed question. Both are
    // asked even for an empty book, which the check that no key is left over confirms.
    t.host.Type("Y").Queue(InputEvent::Char(c.form_feed_answer));
    PrintCommand(t.program);
    EXPECT_EQ(t.host.printer.bytes, c.expected);
    // The run is counted once whatever the book holds and whether or not a closing form feed
    // follows it.
    EXPECT_EQ(t.host.printer.runs, 1);
    EXPECT_EQ(t.host.pending(), 0u);
    // Lines are counted since the last page feed: nine cards leave 0, ten leave 6, twelve leave
    // 18. The closing form feed does not reset the count, as nineteen cards with a yes still leave
    // 6.
    EXPECT_EQ(t.program.PrintedLineCount, c.line_count);
    // Printing stops at the first free slot, or one past the end of a full book: twelve entries in
    // a table of twelve leave 13, an empty book leaves 1.
    EXPECT_EQ(t.program.CurrentSlot, c.entries + 1);
    EXPECT_EQ(t.program.HelpContext, 5);
    // The Print question was answered with Y in every case, so a false here shows that the form
    // feed question has overwritten that answer.
    EXPECT_EQ(t.program.YesAnswer, c.form_feed_answer == 'y' || c.form_feed_answer == 'Y');
    EXPECT_TRUE(ScreenIsBlank(t.screen));
  }
}

TEST(PrintCommand, GoldenQuestions) {
  TestProgram t;
  t.SetBook(Book(1));
  t.program.console.ClearScreen();
  t.program.toolkit.HideCursor();
  // Each question is captured as it waits for a key the script does not hold.
  EXPECT_THROW(PrintCommand(t.program), ScriptExhausted);
  ExpectGoldenScreen(t.screen, "print_question");
  t.host.Type("y");
  // The exception abandoned the first call, so this one starts the command afresh. The y answers
  // its Print question, the card is printed, and the form feed question finds no key.
  EXPECT_THROW(PrintCommand(t.program), ScriptExhausted);
  ExpectGoldenScreen(t.screen, "form_feed_question");
  // The cards' run has ended before the question waits.
  EXPECT_EQ(t.host.printer.runs, 1);
  EXPECT_EQ(t.host.printer.bytes, Cards(1, 1));
}

// A case that prints needs a second key for the form feed question, and one that does not must
// leave that question unasked. The check for pending keys catches a key too many, and a key too
// few ends in ScriptExhausted.
TEST(PrintCommand, OnlyYAtThePrintQuestionPrints) {
  struct Case {
    const char* what;
    std::vector<InputEvent> keys;  // the Print question's key, then the form feed answer
    bool prints;
  };
  const std::vector<Case> cases = {
      {"Y", {InputEvent::Char('Y'), InputEvent::Char('n')}, true},
      {"y", {InputEvent::Char('y'), InputEvent::Char('n')}, true},
      {"N", {InputEvent::Char('N')}, false},
      {"Enter", {InputEvent::Char(13)}, false},
      {"Escape", {InputEvent::Char(27)}, false},
      {"F2", {InputEvent::Scan(60)}, false},
      {"mouse moved up", {InputEvent::Move(40, 12)}, false},
      // A left click answers nothing, wherever it is; the key after it answers.
      {"a click after the question, then Y",
       {InputEvent::Button(kLeftButton, 62, 12), InputEvent::Char('Y'), InputEvent::Char('n')},
       true},
      {"a click on the question and one with no place, then N",
       {InputEvent::Button(kLeftButton, 30, 12), InputEvent::Button(kLeftButton),
        InputEvent::Char('N')},
       false},
      {"right button: Esc", {InputEvent::Button(kRightButton)}, false},
      // No help file is installed: showing help would stop the program.
      {"a typed \u2557, code 187 like F1's folded code", {InputEvent::Char(187)}, false},
      {"a character code page 437 cannot hold", {InputEvent::Unheld()}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestProgram t;
    t.SetBook(Book(2));
    for (const InputEvent& key : c.keys) t.host.Queue(key);
    PrintCommand(t.program);
    EXPECT_EQ(t.host.printer.bytes, c.prints ? Cards(1, 2) : "");
    // A refused print starts no run at all, unlike a yes for an empty book, which counts one.
    EXPECT_EQ(t.host.printer.runs, c.prints ? 1 : 0);
    EXPECT_EQ(t.host.pending(), 0u);
    EXPECT_TRUE(ScreenIsBlank(t.screen));
  }
}

TEST(PrintCommand, F1ShowsThePrintHelpPageAndPrintsNothing) {
  TestProgram t;
  t.InstallHelp();
  t.SetBook(Book(2));
  t.host.Scan(scan::kF1);
  // Stopped while the help screen waits for its key.
  EXPECT_THROW(PrintCommand(t.program), ScriptExhausted);
  EXPECT_EQ(TextAt(t.screen, 3, 3, 18), " PRINTING THE BOOK");
  EXPECT_EQ(t.program.LastKey, key::kF1);

  TestProgram u;
  u.InstallHelp();
  u.SetBook(Book(2));
  u.host.Scan(scan::kF1).Type("Y");  // the Y only closes the help screen
  PrintCommand(u.program);
  EXPECT_EQ(u.host.printer.bytes, "");
  EXPECT_EQ(u.host.printer.runs, 0);
  // Closing the help does not bring the question back: F1 counts as a no, and the Y that closes
  // the screen must not turn it into a yes.
  EXPECT_FALSE(u.program.YesAnswer);
  EXPECT_EQ(u.program.toolkit.OpenWindows(), 0);
  EXPECT_TRUE(ScreenIsBlank(u.screen));
}

// PrintEntry and AskFormFeed are called one after the other, as for a single card. Together they
// count one run, whether the answer sends the form feed or not.
TEST(AskFormFeed, OnlyYOrYSendsAFormFeedAndTheRunEnds) {
  struct Case {
    const char* what;
    std::vector<InputEvent> keys;
    bool feeds;
  };
  const std::vector<Case> cases = {
      {"Y", {InputEvent::Char('Y')}, true},
      {"y", {InputEvent::Char('y')}, true},
      {"n", {InputEvent::Char('n')}, false},
      {"Enter", {InputEvent::Char(13)}, false},
      // No help file is installed: showing help would stop the program.
      {"F1", {InputEvent::Scan(scan::kF1)}, false},
      {"mouse actions are not keys",
       {InputEvent::Button(kLeftButton), InputEvent::Char('y')},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestProgram t;
    t.SetBook(Book(3));
    t.program.CurrentSlot = 2;
    // An arbitrary value that neither routine may touch: six lines are printed and perhaps a form
    // feed, yet 17 must still be there at the end.
    t.program.PrintedLineCount = 17;  // a single print does not count its lines
    for (const InputEvent& key : c.keys) t.host.Queue(key);
    PrintEntry(t.program);
    AskFormFeed(t.program);
    EXPECT_EQ(t.host.printer.bytes, PrintedNameCard(NameOf(2)) + (c.feeds ? kFormFeed : ""));
    EXPECT_EQ(t.host.printer.runs, 1);
    EXPECT_EQ(t.host.pending(), 0u);
    EXPECT_EQ(t.program.PrintedLineCount, 17);
    EXPECT_EQ(t.program.toolkit.OpenWindows(), 0);
    EXPECT_TRUE(ScreenIsBlank(t.screen));
  }
}

// Whether a row of the screen holds `text`.
::testing::AssertionResult OnScreen(const ScreenModel& screen, const std::string& text) {
  // The text has to lie within one row, so a phrase that the window wraps onto the next row is not
  // found. The words in a FaultCase must therefore be a piece that stays on one line.
  for (int row = 1; row <= kRows; ++row) {
    if (RowText(screen, row).find(text) != std::string::npos) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "\"" << text << "\" is not on the screen";
}

// A printer fault of the whole book's print: where it happens and what the window says.
struct FaultCase {
  const char* what;
  int cards;
  int fail_at_line;  // 0: the end of the run fails instead
  int fail_code;
  PrinterTrouble trouble;
  std::string printed;  // what reached the printer before the fault
  const char* words;    // on the window, with the two lines below
  // A fault inside the run reports 0 cards sent, even when whole cards had already reached the
  // printer; the full number appears only once the run has ended.
  const char* sent;
  const char* reference;
  const char* golden;  // "": no golden window
};

const std::string kSecondCardStart = "\r\n" + kPrintIndent + "Name       " + NameOf(2) + "\r\n";

// The faults the printer stand-in and the real printer's end-to-end tests produce; the last
// three are the windows tests/e2e/print*_test.sh and book_dir_test.sh compare with.
const std::vector<FaultCase> kFaultCases = {
    {"no queue at the first line", 10, 1, 152, PrinterTrouble::NoQueue, "",
     "The printer is not ready: no print queue is set up", "Cards sent to the printer: 0 of 10.",
     "For reference: error 152 at 0401:0001.", "print_fault_no_queue"},
    {"broken off on a card's third line", 10, 9, 160, PrinterTrouble::Broken,
     Cards(1, 1) + kSecondCardStart, "The printer stopped taking the job part-way",
     "Cards sent to the printer: 0 of 10.", "For reference: error 160 at 0401:0003.",
     "print_fault_broken"},
    {"refused at the page's form feed", 10, 55, 162, PrinterTrouble::Refused, Cards(1, 9),
     "The print server refused the job", "Cards sent to the printer: 0 of 10.",
     "For reference: error 162 at 0401:0000.", ""},
    {"the end of the run failed", 10, 0, 160, PrinterTrouble::Unknown,
     Cards(1, 9) + kFormFeed + Cards(10, 10), "The printer stopped taking the job part-way",
     "Cards sent to the printer: 0 of 10.", "For reference: error 160 at 0402:0000.", ""},
    {"the closing form feed", 10, 62, 162, PrinterTrouble::Unknown,
     Cards(1, 9) + kFormFeed + Cards(10, 10), "Printing failed. Check the queue with lpstat -p",
     "Cards sent to the printer: 10 of 10; the form feed was not.",
     "For reference: error 162 at 0401:0000.", "print_fault_form_feed"},
    {"a queue that does not accept jobs", 3, 1, 152, PrinterTrouble::NotAccepting, "",
     "cupsaccept QUEUE", "Cards sent to the printer: 0 of 3.",
     "For reference: error 152 at 0401:0001.", "print_fault_not_accepting"},
    {"no print server", 1, 1, 152, PrinterTrouble::NoServer, "", "no print server is running",
     "Cards sent to the printer: 0 of 1.", "For reference: error 152 at 0401:0001.",
     "print_fault_no_server"},
    {"a print server that does not answer", 1, 1, 152, PrinterTrouble::NoAnswer, "",
     "did not answer in", "Cards sent to the printer: 0 of 1.",
     "For reference: error 152 at 0401:0001.", "print_fault_no_answer"},
};

// A fail_at_line of 0 sets finish_code instead, so every line is accepted and the fault comes when
// the run is ended.
void ArrangeFault(ScriptedPrinter& printer, const FaultCase& c) {
  if (c.fail_at_line > 0) {
    printer.fail_at_line = c.fail_at_line;
    printer.fail_code = c.fail_code;
  } else {
    printer.finish_code = c.fail_code;
  }
  printer.trouble = c.trouble;
}

TEST(PrintCommand, APrinterFaultIsShownInAWindowUntilAKey) {
  for (const FaultCase& c : kFaultCases) {
    SCOPED_TRACE(c.what);
    TestProgram t;
    t.Ready(Book(c.cards));
    ArrangeFault(t.host.printer, c);
    // Y prints; a Y answers the form feed question where it comes before the fault.
    t.host.Type("Y");
    if (c.fail_at_line > c.cards * 6 + c.cards / 9) t.host.Type("Y");
    EXPECT_THROW(PrintCommand(t.program), ScriptExhausted);  // the window waits for its key
    EXPECT_EQ(t.host.printer.bytes, c.printed);
    EXPECT_TRUE(OnScreen(t.screen, c.words));
    EXPECT_TRUE(OnScreen(t.screen, c.sent));
    EXPECT_TRUE(OnScreen(t.screen, c.reference));
    EXPECT_TRUE(OnScreen(t.screen, "Press Any Key to Continue"));
    // An empty golden name skips the comparison; the text checks above still apply to that case.
    if (*c.golden) ExpectGoldenScreen(t.screen, c.golden);

    // Any key takes the window away: the screen is as the print found it, for the menu.
    TestProgram u;
    // The first program was stopped by the exception with its window open, so the same fault is
    // arranged again in a new one, this time with a key to close the window.
    u.Ready(Book(c.cards));
    ArrangeFault(u.host.printer, c);
    u.host.Type("Y");
    if (c.fail_at_line > c.cards * 6 + c.cards / 9) u.host.Type("Y");
    u.host.Type("x");
    PrintCommand(u.program);
    EXPECT_EQ(u.host.pending(), 0u);
    EXPECT_EQ(u.program.toolkit.OpenWindows(), 0);
    EXPECT_TRUE(ScreenIsBlank(u.screen));
  }
}

// The scripted fault is never cleared between the two prints, so this relies on it striking once.
// The keys after it must reach the menu again, which shows that the fault ended neither the
// program nor the command's way back.
TEST(PrintCommand, AfterAPrinterFaultTheProgramGoesOnAndPrintsAgain) {
  for (const FaultCase& c : kFaultCases) {
    SCOPED_TRACE(c.what);
    TestProgram t;
    WriteFileBytes(t.File("phone.dat"), BookImage(Book(c.cards)));
    ArrangeFault(t.host.printer, c);
    t.host.Type(" ").Type("PY");  // title, menu, print
    if (c.fail_at_line > c.cards * 6 + c.cards / 9) t.host.Type("Y");
    t.host.Type(" ");    // the window's key
    t.host.Type("PYN");  // the next print, without a form feed
    t.host.Type("XY");   // saved
    const RunResult result = RunProgram(t.program);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.stop_line, "");
    EXPECT_EQ(t.host.pending(), 0u);
    // The second print starts its paging over, whatever line the first one stopped at. The table's
    // books hold 1, 3 or 10 cards, so at most one page feed falls, after the ninth.
    std::string second =
        c.cards >= 10 ? Cards(1, 9) + kFormFeed + Cards(10, c.cards) : Cards(1, c.cards);
    EXPECT_EQ(t.host.printer.bytes, c.printed + second);
    // The book in memory went through the fault whole: the save holds it as it was.
    EXPECT_EQ(ReadFileBytes(t.File("phone.dat")), BookImage(Book(c.cards)));
    EXPECT_FALSE(std::filesystem::exists(t.File("phone.sav")));
  }
}

// kPrintInterrupted is not shown in a window like the other codes: it ends the program. The exit
// code is the same for both causes; only a waiting break key adds the "^C" line.
TEST(PrintCommand, APrinterThatGaveUpEndsTheProgramAsTheBreakKeyOrAHangUp) {
  struct Case {
    const char* what;
    int give_up_at_line;       // 13: the closing form feed, after the run
    std::string typed_before;  // keys typed while the printer waited, before any break key
    bool break_key;
    std::string stop_line;
  };
  const std::vector<Case> cases = {
      {"the break key during a card", 3, "ab", true, "^C\r\n"},
      {"the break key during the form feed", 13, "", true, "^C\r\n"},
      // No break key waits: a hang-up or termination signal ended the wait.
      {"a signal during a card", 1, "x", false, ""},
      {"a signal during the form feed", 13, "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestProgram t;
    WriteFileBytes(t.File("phone.dat"), BookImage(Book(2)));
    t.host.printer.fail_at_line = c.give_up_at_line;
    t.host.printer.fail_code = kPrintInterrupted;
    // Title, menu, Print question and form feed question. Where the printer gives up during a card
    // the second Y is never asked for and stays in the queue, so the break key has to be found
    // behind it and behind the keys in typed_before.
    t.host.Type(" ").Type("P").Type("Y").Type("Y").Type(c.typed_before);
    if (c.break_key) t.host.CtrlC().Type("X");
    const RunResult result = RunProgram(t.program);
    EXPECT_EQ(result.exit_code, kBreakExitCode);
    EXPECT_EQ(result.stop_line, c.stop_line);
    // Ending this way must leave the book's file with the bytes it had at the start.
    EXPECT_EQ(ReadFileBytes(t.File("phone.dat")), BookImage(Book(2)));
  }
}

TEST(PrintCommand, FromTheMainMenuAndBack) {
  TestProgram t;
  WriteFileBytes(t.File("phone.dat"), BookImage(Book(2)));
  // Title, Print from the menu by a small letter, yes to print, no form feed, then X and N to
  // leave without saving. An empty queue at the end shows that the menu came back after the print
  // and took the last two keys.
  t.host.Type(" ").Type("p").Type("y").Type("n").Type("X").Type("N");
  const RunResult result = RunProgram(t.program);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(t.host.printer.bytes, Cards(1, 2));
  EXPECT_EQ(t.host.printer.runs, 1);
  EXPECT_EQ(t.host.pending(), 0u);
}

}  // namespace
}  // namespace telvora::testing
