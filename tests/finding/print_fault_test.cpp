// The words of a printer fault's window: what failed and what to do for each trouble the
// printer names (or, where it names none, for the error number), the cards sent and the
// error's reference, all fitting the window.
#include "finding/print_fault.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "screen/error_numbers.h"

namespace telvora::testing {
namespace {

using T = PrinterTrouble;

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : " ") + line;
  return text;
}

::testing::AssertionResult Holds(const std::string& text, const std::vector<std::string>& parts) {
  for (const std::string& part : parts) {
    if (text.find(part) == std::string::npos) {
      return ::testing::AssertionFailure() << "\"" << part << "\" not in: " << text;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(PrintFaultLines, WhatFailedAndWhatToDo) {
  struct Case {
    const char* what;
    int number;
    T trouble;
    std::vector<std::string> parts;
  } cases[] = {
      {"no print queue",
       kNotReady,
       T::NoQueue,
       {"The printer is not ready: no print queue is set up", "lpadmin", "lpoptions -d QUEUE"}},
      {"no print server", kNotReady, T::NoServer, {"no print server is running", "cups"}},
      {"no print library", kNotReady, T::NoLibrary, {"libcups2", "not installed"}},
      {"a queue that takes no jobs", kNotReady, T::NotAccepting, {"cupsaccept QUEUE"}},
      {"no answer", kNotReady, T::NoAnswer, {"did not answer in time", "lpstat -t"}},
      {"a refused job", kGeneralFailure, T::Refused, {"refused the job", "lpstat -t"}},
      {"a job broken off", kDeviceWriteFault, T::Broken, {"part-way", "lpstat -p"}},
      // A printer that names no trouble: the words of the number.
      {"not ready", kNotReady, T::Unknown, {"not ready", "set up", "lpoptions -d"}},
      {"a write fault", kDeviceWriteFault, T::Unknown, {"part-way"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PrintFault fault{c.number, ErrorSite::PrintLine, 1, c.trouble};
    EXPECT_TRUE(Holds(Joined(PrintFaultLines(fault, 0, 4)), c.parts));
  }
}

TEST(PrintFaultLines, TheCardsSentAndTheReference) {
  const PrintFault in_run{kNotReady, ErrorSite::PrintLine, 3, T::NoQueue};
  std::vector<std::string> lines = PrintFaultLines(in_run, 0, 12);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 2], "Cards sent to the printer: 0 of 12.");
  EXPECT_EQ(lines.back(), "For reference: error 152 at 0401:0003.");
  // Once the run has ended, only the form feed after it can have failed.
  const PrintFault form_feed{kGeneralFailure, ErrorSite::PrintLine, 0, T::Unknown};
  lines = PrintFaultLines(form_feed, 12, 12);
  EXPECT_EQ(lines[lines.size() - 2], "Cards sent to the printer: 12 of 12; the form feed was not.");
  const PrintFault finish{kDeviceWriteFault, ErrorSite::PrintFinish, 0, T::Broken};
  EXPECT_EQ(PrintFaultLines(finish, 0, 1).back(), "For reference: error 160 at 0402:0000.");
}

TEST(PrintFaultLines, EveryTroubleAndNumberFitsTheWindow) {
  const T troubles[] = {T::Unknown, T::NoLibrary, T::NoServer, T::NoQueue, T::NotAccepting,
                        T::Busy,    T::NoAnswer,  T::Refused,  T::Broken};
  for (const T trouble : troubles) {
    for (const int number : {kNotReady, kDeviceWriteFault, kGeneralFailure, 42, 99999}) {
      const PrintFault fault{number, ErrorSite::PrintFinish, 0xFFFF, trouble};
      const std::vector<std::string> lines = PrintFaultLines(fault, 999, 999);
      SCOPED_TRACE(Joined(lines));
      // Inside the window's frame, and the frame with its shadow on the screen.
      EXPECT_LE(lines.size() + 6, 25u);
      EXPECT_GT(lines.front().size(), 20u);
      for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 64u) << line;
        // Printable ASCII; no blank that holds a command together is left as its mark.
        for (const char ch : line) EXPECT_TRUE(ch >= 32 && ch < 126) << line;
      }
      // The words end with a sentence; an empty line parts them from the count.
      const auto blank = std::find(lines.begin(), lines.end(), "");
      ASSERT_NE(blank, lines.end());
      EXPECT_EQ((blank - 1)->back(), '.');
    }
  }
}

}  // namespace
}  // namespace telvora::testing
