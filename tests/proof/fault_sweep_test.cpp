// Every file and printer operation of a whole session fails in turn: load a book, add an
// entry, read help, print the book with a form feed, save. Each file case must stop with the
// error number and location of the operation that failed, and leave phone.dat whole: the old
// book while the save has not been put in place, the new one after, never a part of either,
// and no temporary file beside it. A stop after the entry was added keeps the book in memory
// in phone.sav, exactly; a stop before (while loading) or a completed save leaves none. A
// printer fault stops nothing: its window names the same number and place, and the session
// goes on to its save.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/posix/posix_files.h"
#include "platform/scripted/faulty_files.h"
#include "platform/scripted/scripted_host.h"
#include "screen/input_event.h"
#include "shell/main_routine.h"
#include "shell/program.h"
#include "store/run_error.h"
#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

// What one file operation of the session is, and where the program names it when it fails.
// ReadToEnd reads what follows the book's records: there a short read is the file's end.
enum class OpKind { Exists, Read, ReadToEnd, Write, Other };
struct Op {
  OpKind kind;
  ErrorSite site;
  int detail;
};

// The file operations of the session, in order, for a table of `slots` slots and a
// phone.dat with `trailing` bytes (fewer than a read of what follows takes) after them.
std::vector<Op> SessionOps(int slots, bool trailing = false) {
  std::vector<Op> ops;
  ops.push_back({OpKind::Exists, ErrorSite::BookOpen, 0});
  ops.push_back({OpKind::Other, ErrorSite::BookOpen, 0});
  for (int r = 1; r <= slots; ++r) ops.push_back({OpKind::Read, ErrorSite::BookRead, r});
  // What follows the records, to the end of the file.
  if (trailing) ops.push_back({OpKind::ReadToEnd, ErrorSite::BookRead, slots + 1});
  ops.push_back({OpKind::ReadToEnd, ErrorSite::BookRead, slots + 1});
  ops.push_back({OpKind::Other, ErrorSite::BookClose, 0});
  ops.push_back({OpKind::Exists, ErrorSite::KeptOpen, 0});  // no phone.sav to offer
  // Help at the main menu: page 0.
  ops.push_back({OpKind::Other, ErrorSite::HelpOpen, 0});
  ops.push_back({OpKind::Other, ErrorSite::HelpSeek, 0});
  ops.push_back({OpKind::Read, ErrorSite::HelpRead, 0});
  ops.push_back({OpKind::Other, ErrorSite::HelpClose, 0});
  ops.push_back({OpKind::Other, ErrorSite::SaveCreate, 0});
  for (int r = 1; r <= slots; ++r) ops.push_back({OpKind::Write, ErrorSite::SaveWrite, r});
  if (trailing) ops.push_back({OpKind::Write, ErrorSite::SaveWrite, slots + 1});
  ops.push_back({OpKind::Other, ErrorSite::SaveFlush, 0});
  ops.push_back({OpKind::Other, ErrorSite::SaveClose, 0});
  ops.push_back({OpKind::Other, ErrorSite::SaveCommit, 0});
  ops.push_back({OpKind::Exists, ErrorSite::KeptOpen, 0});  // no phone.sav to remove
  return ops;
}

const std::vector<EntryTexts> kOldBook = {
    {"Ann Lee", "4 Bay Rd", "Miami", "FL", "33101", "305", "555", "1111"},
    {"Bob Cole", "9 Elm St", "Tampa", "FL", "33601", "813", "555", "2222", "800", "555", "3333"},
};
constexpr int kCards = 3;                      // the old book and the new entry
constexpr int kPrintedLines = kCards * 6 + 1;  // the cards, then the form feed

// One whole session on the real files through a fault layer (which fails nothing until
// told to); the book is `slots` records, then `trailing`.
struct Session {
  // `print_keys` answer the print question, the form feed question and any window after.
  explicit Session(int slots, const std::string& trailing = "",
                   const std::string& print_keys = "PYY", bool ends_there = false)
      : program(host, screen, slots) {
    WriteFileBytes(dir.File("phone.dat"), BookImage(kOldBook, slots) + trailing);
    std::filesystem::copy_file(std::string(TELVORA_HELP_FILE), dir.File("phone.hlp"));
    host.Type("x");  // ends the title pause
    host.Type("E").Type("Cy Dunn\r1 Main St\rOrlando\rFL\r32801\r4075550000n").Type("note\r ");
    host.Scan(scan::kF1).Type(" ");
    host.Type(print_keys);
    if (!ends_there) host.Type("XY");
  }

  RunResult Run() { return RunProgram(program); }
  std::string Book() const { return ReadFileBytes(dir.File("phone.dat")); }
  std::string Kept() const { return ReadFileBytes(dir.File("phone.sav")); }
  std::vector<std::string> Files() const { return FileNames(dir.path()); }

  TempDir dir;
  PosixFileSystem posix{dir.path().string()};
  FaultyFiles faulty{posix};
  ScreenModel screen;
  ScriptedHost host{dir.path().string(), &faulty};
  Program program;
};

const std::vector<std::string> kOnlyTheTwoFiles = {"phone.dat", "phone.hlp"};
const std::vector<std::string> kTheTwoAndTheKeptBook = {"phone.dat", "phone.hlp", "phone.sav"};

// Whether a failure of this operation comes before the book is loaded whole.
bool WhileLoading(const Op& op) {
  return op.site == ErrorSite::BookOpen || op.site == ErrorSite::BookRead ||
         op.site == ErrorSite::BookClose;
}

// Which book a file holds, in words, so that a failure does not print 150 KB.
std::string WhichBook(const std::string& bytes, const std::string& old_book,
                      const std::string& new_book) {
  if (bytes == old_book) return "the old book";
  if (bytes == new_book) return "the new book";
  return "neither book (" + std::to_string(bytes.size()) + " bytes)";
}

// The book a fault-free session saves.
std::string NewBook(int slots, const std::string& trailing = "") {
  Session clean(slots, trailing);
  const RunResult result = clean.Run();
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(clean.host.pending(), 0u);
  EXPECT_EQ(clean.host.printer.lines, kPrintedLines);
  return clean.Book();
}

struct HostError {
  int error;
  int number;  // the run-time error number the program gives for it
};
constexpr HostError kHostErrors[] = {{EIO, 162}, {ENOSPC, 101}, {EACCES, 5}, {EROFS, 150}};

// Runs the session with file operation `n` failing and checks the outcome.
void SweepFileOperation(int slots, const std::vector<Op>& ops, int n, FaultyFiles::Fault fault,
                        HostError host_error, const std::string& old_book,
                        const std::string& new_book, const std::string& trailing = "") {
  const Op& op = ops[n - 1];
  SCOPED_TRACE("operation " + std::to_string(n) + " of " + std::to_string(ops.size()) +
               (fault == FaultyFiles::Fault::ShortTransfer
                    ? ", short transfer"
                    : ", errno " + std::to_string(host_error.error)));
  Session s(slots, trailing);
  s.faulty.FailAt(n, host_error.error, fault);
  const RunResult result = s.Run();

  const bool data_op = op.kind == OpKind::Read || op.kind == OpKind::Write;
  const bool fails = op.kind != OpKind::Exists && (fault == FaultyFiles::Fault::Error || data_op);
  if (!fails) {
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(WhichBook(s.Book(), old_book, new_book), "the new book");
    EXPECT_EQ(s.Files(), kOnlyTheTwoFiles);
  } else {
    int number = host_error.number;
    if (fault == FaultyFiles::Fault::ShortTransfer) number = op.kind == OpKind::Read ? 100 : 101;
    EXPECT_EQ(result.exit_code, number);
    EXPECT_EQ(result.stop_line, RunTimeErrorLine(number, op.site, op.detail));
    // Only a save that was put in place changes the book.
    EXPECT_EQ(WhichBook(s.Book(), old_book, new_book), "the old book");
    if (WhileLoading(op)) {
      EXPECT_EQ(s.Files(), kOnlyTheTwoFiles);
      EXPECT_TRUE(result.notices.empty());
    } else {
      // The entry was in the book in memory: phone.sav holds it, as the save would have.
      EXPECT_EQ(s.Files(), kTheTwoAndTheKeptBook);
      EXPECT_EQ(WhichBook(s.Kept(), old_book, new_book), "the new book");
      EXPECT_EQ(result.notices,
                std::vector<std::string>{"Unsaved changes were kept in phone.sav."});
    }
  }
}

TEST(FaultSweep, EveryFileOperationOfASmallBookSession) {
  constexpr int kSlots = 4;
  const std::string old_book = BookImage(kOldBook, kSlots);
  const std::string new_book = NewBook(kSlots);
  ASSERT_EQ(new_book.size(), kSlots * static_cast<size_t>(kEntrySize));
  ASSERT_NE(new_book, old_book);

  const std::vector<Op> ops = SessionOps(kSlots);
  {
    // The list above is the session's: a clean run makes exactly these operations.
    Session s(kSlots);
    ASSERT_EQ(s.Run().exit_code, 0);
    ASSERT_EQ(s.faulty.operations(), static_cast<int>(ops.size()));
  }
  for (int n = 1; n <= static_cast<int>(ops.size()); ++n) {
    for (const HostError& e : kHostErrors) {
      SweepFileOperation(kSlots, ops, n, FaultyFiles::Fault::Error, e, old_book, new_book);
    }
    SweepFileOperation(kSlots, ops, n, FaultyFiles::Fault::ShortTransfer, kHostErrors[0], old_book,
                       new_book);
  }
}

// The bytes a longer phone.dat holds after its records are read to the end and written
// after the records by the save: each of those steps fails in turn too, and the book is
// whole with them, old or new.
TEST(FaultSweep, EveryFileOperationOfASmallBookWithBytesAfterIt) {
  constexpr int kSlots = 4;
  const std::string trailing = BookImage({{"Zed"}}, 2) + "and a part of a record";
  const std::string old_book = BookImage(kOldBook, kSlots) + trailing;
  const std::string new_book = NewBook(kSlots, trailing);
  ASSERT_EQ(new_book.substr(kSlots * kEntrySize), trailing);
  ASSERT_NE(new_book, old_book);

  const std::vector<Op> ops = SessionOps(kSlots, true);
  {
    Session s(kSlots, trailing);
    ASSERT_EQ(s.Run().exit_code, 0);
    ASSERT_EQ(s.faulty.operations(), static_cast<int>(ops.size()));
  }
  for (int n = 1; n <= static_cast<int>(ops.size()); ++n) {
    for (const HostError& e : kHostErrors) {
      SweepFileOperation(kSlots, ops, n, FaultyFiles::Fault::Error, e, old_book, new_book,
                         trailing);
    }
    SweepFileOperation(kSlots, ops, n, FaultyFiles::Fault::ShortTransfer, kHostErrors[0], old_book,
                       new_book, trailing);
  }
}

TEST(FaultSweep, TheEdgesOfAFullSizeBook) {
  // The real table: the first and last record of the load and of the save, and every
  // operation around them. Record 999 shows as 03E7.
  const std::string old_book = BookImage(kOldBook, kMaxEntries);
  const std::string new_book = NewBook(kMaxEntries);
  ASSERT_EQ(new_book.size(), kMaxEntries * static_cast<size_t>(kEntrySize));
  const std::vector<Op> ops = SessionOps(kMaxEntries);
  std::vector<int> picked;
  for (int n = 1; n <= static_cast<int>(ops.size()); ++n) {
    const Op& op = ops[n - 1];
    const bool record = op.site == ErrorSite::BookRead || op.site == ErrorSite::SaveWrite;
    if (!record || op.detail == 1 || op.detail >= kMaxEntries) picked.push_back(n);
  }
  for (int n : picked) {
    SweepFileOperation(kMaxEntries, ops, n, FaultyFiles::Fault::Error, kHostErrors[0], old_book,
                       new_book);
    SweepFileOperation(kMaxEntries, ops, n, FaultyFiles::Fault::ShortTransfer, kHostErrors[0],
                       old_book, new_book);
  }
}

TEST(FaultSweep, EveryPrinterLineAndTheEndOfTheRunIsToldAndTheSessionGoesOn) {
  constexpr int kSlots = 4;
  const std::string old_book = BookImage(kOldBook, kSlots);
  const std::string new_book = NewBook(kSlots);
  constexpr int kCodes[] = {152, 160, 162};
  for (int line = 1; line <= kPrintedLines + 1; ++line) {
    const int code = kCodes[line % 3];
    SCOPED_TRACE("printer line " + std::to_string(line));
    auto arrange = [&](ScriptedPrinter& printer) {
      if (line <= kPrintedLines) {
        printer.fail_at_line = line;
        printer.fail_code = code;
      } else {
        printer.finish_code = code;  // every card went out; ending the run fails
      }
    };
    // The form feed question comes only once every card has gone and the run has ended.
    const std::string print_keys = line == kPrintedLines ? "PYY" : "PY";
    // Lines 1 to 6 of each card, the run's end (0402), then the form feed as line 0.
    const std::string reference =
        line > kPrintedLines    ? ErrorReference(code, ErrorSite::PrintFinish, 0)
        : line == kPrintedLines ? ErrorReference(code, ErrorSite::PrintLine, 0)
                                : ErrorReference(code, ErrorSite::PrintLine, (line - 1) % 6 + 1);
    {
      Session shown(kSlots, "", print_keys, true);
      arrange(shown.host.printer);
      EXPECT_THROW(shown.Run(), ScriptExhausted);  // the window waits for its key
      bool found = false;
      for (int row = 1; row <= kRows; ++row) {
        found =
            found || RowText(shown.screen, row).find("For reference: error " + reference + ".") !=
                         std::string::npos;
      }
      EXPECT_TRUE(found) << "no window naming " << reference;
    }
    Session s(kSlots, "", print_keys + " ");
    arrange(s.host.printer);
    const RunResult result = s.Run();
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.stop_line, "");
    EXPECT_EQ(s.host.pending(), 0u);
    // A run that cannot end asks no form feed question.
    EXPECT_EQ(s.host.printer.lines, line > kPrintedLines ? kPrintedLines - 1 : line);
    // The session went on to its save; nothing was left to keep.
    EXPECT_EQ(WhichBook(s.Book(), old_book, new_book), "the new book");
    EXPECT_EQ(s.Files(), kOnlyTheTwoFiles);
  }
}

}  // namespace
}  // namespace telvora::testing
