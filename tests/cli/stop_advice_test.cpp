// The words under a stop line: for each failing file (or memory) and error number, what
// failed and what to do; nothing for a stop that is no run-time error. (A printer fault is
// no stop: tests/finding/print_fault_test.cpp has its words.)
#include "cli/stop_advice.h"

#include <gtest/gtest.h>

#include "screen/error_numbers.h"
#include "store/run_error.h"

namespace telvora {
namespace {

// The tests here build a stop line with RunTimeErrorLine and hand it to StopAdvice, which reads
// the error number and site back out of the text and fills in the paths from a StopPlaces. Most
// look for telling fragments through Holds, so the wording around them may change freely. These
// places are shared by all the tests and constant; a test that needs others changes a copy.
const StopPlaces kPlaces{"/home/ann/.local/share/telvora", "/usr/share/telvora/phone.hlp", false};

// The third argument is 7 in every call, so the advice can differ only by number, site and places.
std::string AdviceFor(int number, ErrorSite site, const StopPlaces& places = kPlaces) {
  return StopAdvice(RunTimeErrorLine(number, site, 7), places);
}

::testing::AssertionResult Holds(const std::string& text, const std::vector<std::string>& parts) {
  // Stops at the first part not found and reports it with the whole text, which EXPECT_TRUE
  // prints. The order of the parts in the text does not matter.
  for (const std::string& part : parts) {
    if (text.find(part) == std::string::npos) {
      return ::testing::AssertionFailure() << "\"" << part << "\" not in: " << text;
    }
  }
  return ::testing::AssertionSuccess();
}

// The error number is read as decimal but the two halves of the address as hexadecimal:
// "0102:03E7" gives site 0x0102 and detail 0x03E7, which is 999.
TEST(StopAdvice, TheStopLineTakenApart) {
  const std::optional<StopLineParts> parts = ParseStopLine("Runtime error 100 at 0102:03E7.\r\n");
  ASSERT_TRUE(parts.has_value());
  EXPECT_EQ(parts->number, 100);
  EXPECT_EQ(parts->site, 0x0102u);
  EXPECT_EQ(parts->detail, 0x03E7u);
  // A line must be complete to count: the fourth of these has number and address but lacks the
  // closing full stop and line end.
  for (const char* other : {"", "^C\r\n", "Runtime error 100", "Runtime error 100 at 0102:03E7",
                            "Runtime error x at 0102:0001."}) {
    EXPECT_FALSE(ParseStopLine(other).has_value()) << other;
    // What cannot be taken apart gets empty advice, so a stop such as ^C adds no words.
    EXPECT_EQ(StopAdvice(other, kPlaces), "") << other;
  }
}

// The same error number needs different words at different sites, and the same site different
// words by number: at SaveWrite a short write speaks of a full disk, while a file too large must
// say that the disk is not full.
TEST(StopAdvice, TheLinesAUserMeetsFirst) {
  struct Case {
    const char* what;
    int number;
    ErrorSite site;
    std::vector<std::string> parts;
  } cases[] = {
      {"a short phone.dat",
       kShortRead,
       ErrorSite::BookRead,
       {"/home/ann/.local/share/telvora/phone.dat is shorter than a whole book", "damaged",
        "another program", "Nothing was changed."}},
      {"no help file",
       kFileNotFound,
       ErrorSite::HelpOpen,
       {"The help file was not found",
        "looked for /home/ann/.local/share/telvora/phone.hlp and "
        "/usr/share/telvora/phone.hlp"}},
      {"a book that may not be written",
       kAccessDenied,
       ErrorSite::BookOpen,
       {"/home/ann/.local/share/telvora/phone.dat may not be read and written", "-d"}},
      {"a full disk at a save",
       kShortWrite,
       ErrorSite::SaveWrite,
       {"The book was not saved", "disk", "full", "Y to restore"}},
      {"a file size limit below the book at a save",
       kFileTooLarge,
       ErrorSite::SaveWrite,
       {"The book was not saved", "file size limit", "ulimit -f", "the disk is not full"}},
      {"a read-only disk for a new book",
       kWriteProtected,
       ErrorSite::BookCreate,
       {"A new, empty book", "read-only", "-d"}},
      {"out of memory", kOutOfMemory, ErrorSite::AllocateEntries, {"out of memory"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(Holds(AdviceFor(c.number, c.site), c.parts));
  }
}

// When own_help is true the advice has to name the phone.hlp in the book's directory, otherwise
// the installed one, so that the user mends the file that was really read.
TEST(StopAdvice, TheHelpFileNamedIsTheOneRead) {
  StopPlaces own = kPlaces;
  own.own_help = true;
  EXPECT_TRUE(Holds(AdviceFor(kShortRead, ErrorSite::HelpRead, own),
                    {"The help file /home/ann/.local/share/telvora/phone.hlp is shorter"}));
  EXPECT_TRUE(Holds(AdviceFor(kShortRead, ErrorSite::HelpRead),
                    {"The help file /usr/share/telvora/phone.hlp is shorter"}));
  // Where the program's own path is unknown, only the book's directory was looked in.
  StopPlaces no_installed = kPlaces;
  no_installed.installed_help = "";
  const std::string missing = AdviceFor(kFileNotFound, ErrorSite::HelpOpen, no_installed);
  // The full stop right after the path shows that the list of places ends there.
  EXPECT_TRUE(Holds(missing, {"looked for /home/ann/.local/share/telvora/phone.hlp."}));
  // No " and " may be left joining the path to an empty second one.
  EXPECT_EQ(missing.find(" and "), std::string::npos);
}

// Crosses 30 sites with 13 numbers, 390 pairs in all, including pairs that are unlikely to occur,
// so that no combination leaves the user without advice.
TEST(StopAdvice, EveryNumberAtEverySiteHasWords) {
  // The last site is a bare number instead of a name, and 42 does the same among the error
  // numbers: both have to get words from a general case.
  const ErrorSite sites[] = {
      ErrorSite::AllocateEntries,  ErrorSite::Allocation,      ErrorSite::BookOpen,
      ErrorSite::BookRead,         ErrorSite::BookClose,       ErrorSite::BookCreate,
      ErrorSite::BookCreateWrite,  ErrorSite::BookCreateClose, ErrorSite::BookCreateFlush,
      ErrorSite::BookCreateCommit, ErrorSite::SaveCreate,      ErrorSite::SaveWrite,
      ErrorSite::SaveFlush,        ErrorSite::SaveClose,       ErrorSite::SaveCommit,
      ErrorSite::KeepCreate,       ErrorSite::KeepWrite,       ErrorSite::KeepFlush,
      ErrorSite::KeepClose,        ErrorSite::KeepCommit,      ErrorSite::KeptOpen,
      ErrorSite::KeptRead,         ErrorSite::KeptClose,       ErrorSite::HelpOpen,
      ErrorSite::HelpSeek,         ErrorSite::HelpRead,        ErrorSite::HelpClose,
      ErrorSite::PrintLine,        ErrorSite::PrintFinish,     static_cast<ErrorSite>(0x0999)};
  const int numbers[] = {kFileNotFound,
                         kPathNotFound,
                         kTooManyOpenFiles,
                         kAccessDenied,
                         kShortRead,
                         kShortWrite,
                         kWriteProtected,
                         kNotReady,
                         kDeviceWriteFault,
                         kGeneralFailure,
                         kOutOfMemory,
                         kFileTooLarge,
                         42};
  for (const ErrorSite site : sites) {
    for (const int number : numbers) {
      const std::string advice = AdviceFor(number, site);
      // The stop line itself is the trace, so a failure shows which of the pairs it was.
      SCOPED_TRACE(RunTimeErrorLine(number, site, 7));
      EXPECT_GT(advice.size(), 20u);
      // The advice is one paragraph without line breaks, and a brace in it would reach the user as
      // stray markup.
      EXPECT_EQ(advice.find_first_of("{}\r\n"), std::string::npos) << advice;
      EXPECT_EQ(advice.back(), '.') << advice;
    }
  }
}

}  // namespace
}  // namespace telvora
