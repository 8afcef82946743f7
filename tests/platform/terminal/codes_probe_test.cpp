// The probe of the terminal's codes: what it asks and where it cannot ask, and what the
// answers prove. (Each terminal type's own answers: screen_writer_test's interpreter.)
#include "platform/terminal/codes_probe.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace telvora {
namespace {

const std::string kAsk = "\x1b[6n";

// Takes places counted from 0 and adds the 1 that the sequences start from: move(0, 0) is ESC
// [1;1H and column(5) is ESC [6G. repeat takes a number of times, not a place, so it goes in
// unchanged.
TerminalCodes Claimed() {
  TerminalCodes codes;
  codes.move = [](int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  };
  codes.column = [](int column) { return "\x1b[" + std::to_string(column + 1) + "G"; };
  codes.row = [](int row) { return "\x1b[" + std::to_string(row + 1) + "d"; };
  codes.repeat = [](int n) { return "\x1b[" + std::to_string(n) + "b"; };
  codes.hide_cursor = "\x1b[?25l";
  codes.reset = "\x1b[m";
  return codes;
}

// The characters `bytes` writes: all but its control sequences (ESC [ ... letter).
std::string Written(const std::string& bytes) {
  std::string written;
  for (size_t at = 0; at < bytes.size(); ++at) {
    if (bytes.compare(at, 2, "\x1b[") == 0) {
      // The scan stops on the final letter, which the outer loop's ++at then steps over; a
      // sequence cut short runs to the end of the string.
      at += 2;
      while (at < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[at]))) ++at;
    } else {
      written += bytes[at];
    }
  }
  return written;
}

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  // Resumes one character on, so overlapping matches would count too; part must not be empty, or
  // it would match at every position.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(CodesProbe, AsksOnlyWhereItCan) {
  TerminalCodes no_repeat = Claimed();
  no_repeat.repeat = nullptr;
  TerminalCodes nothing_to_prove = Claimed();
  nothing_to_prove.repeat = nullptr;
  nothing_to_prove.column = nullptr;
  nothing_to_prove.row = nullptr;
  // The window limits fit the places the questions use: the answers expected in the next test
  // reach row 5 and column 6, which 4 rows or 5 columns do not have.
  struct Case {
    const char* what;
    TerminalCodes codes;
    std::string ask;
    int rows, columns;
    int questions;
  } cases[] = {
      {"all three claimed", Claimed(), kAsk, 25, 80, 3},
      {"no rep", no_repeat, kAsk, 25, 80, 2},
      {"nothing that needs proof", nothing_to_prove, kAsk, 25, 80, 0},
      {"no way to ask (no u7)", Claimed(), "", 25, 80, 0},
      {"a window too low to ask in", Claimed(), kAsk, 4, 80, 0},
      {"a window too narrow", Claimed(), kAsk, 25, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CodesProbe probe(c.codes, c.ask, c.rows, c.columns);
    EXPECT_EQ(probe.questions(), c.questions);
    EXPECT_EQ(Count(probe.question(), kAsk), c.questions);
    // With nothing to ask the string must be wholly empty, not merely free of kAsk, so that no
    // stray move or hidden cursor is sent.
    if (c.questions == 0) {
      EXPECT_EQ(probe.question(), "");
    }
    // Only a blank is written, in the default colours: nothing shows.
    EXPECT_EQ(Written(probe.question()), c.codes.repeat && c.questions > 0 ? " " : "");
  }
}

TEST(CodesProbe, OnlyTheRightAnswerProves) {
  const CodesProbe probe(Claimed(), kAsk, 25, 80);
  // Where each question leaves the cursor on a terminal that carries the code out, and
  // where one that ignores it leaves it.
  const CursorPosition repeated{2, 5}, not_repeated{2, 2};
  // Answers count from 1, so column(5) shows as column 6. A terminal that ignores the code stays
  // in column 1, and the two outcomes can be told apart.
  const CursorPosition column{3, 6}, no_column{3, 1};
  const CursorPosition row{5, 1}, no_row{4, 1};
  struct Case {
    const char* what;
    // Matched to the questions by order: repeat, column, row. A missing answer leaves its code
    // unproven.
    std::vector<CursorPosition> answers;
    bool repeat, column, row;
  } cases[] = {
      {"all carried out", {repeated, column, row}, true, true, true},
      {"rep ignored (rxvt-unicode)", {not_repeated, column, row}, false, true, true},
      {"vpa ignored", {repeated, column, no_row}, true, true, false},
      {"hpa ignored", {repeated, no_column, row}, true, false, true},
      {"no answer", {}, false, false, false},
      {"the last answer missing", {repeated, column}, true, true, false},
      {"answers of another place", {{1, 1}, {1, 1}, {1, 1}}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProvenCodes proven = probe.Judge(c.answers);
    EXPECT_EQ(proven.repeat, c.repeat);
    EXPECT_EQ(proven.column, c.column);
    EXPECT_EQ(proven.row, c.row);
    const TerminalCodes kept = WithoutUnproven(Claimed(), proven);
    EXPECT_EQ(kept.repeat != nullptr, c.repeat);
    EXPECT_EQ(kept.column != nullptr, c.column);
    EXPECT_EQ(kept.row != nullptr, c.row);
    // move is not among the codes put to the proof, so it must survive even when no answer came.
    EXPECT_TRUE(kept.move);
  }
}

}  // namespace
}  // namespace telvora
