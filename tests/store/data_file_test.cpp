// phone.dat: loading, creating and saving the book, and the run-time error stop.
#include "store/data_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/posix/posix_files.h"
#include "platform/scripted/faulty_files.h"
#include "screen/program_stop.h"
#include "store/run_error.h"
#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

// Runs `action` and gives the stop it ended with (exit code 0 and no line if none).
template <typename F>
ProgramStop StopOf(F action) {
  try {
    action();
  } catch (const ProgramStop& stop) {
    return stop;
  }
  return ProgramStop{0, ""};
}

struct BookFixture {
  TempDir dir;
  PosixFileSystem files{dir.path().string()};
  EntryTable table;
  explicit BookFixture(int max_entries = kMaxEntries) : table(max_entries) {
    table.AllocateEntries();
  }
  std::string Book() const { return ReadFileBytes(dir.File("phone.dat")); }
  void PutBook(const std::string& bytes) { WriteFileBytes(dir.File("phone.dat"), bytes); }
};

TEST(LoadBook, MissingFileIsCreatedWithFreeRecords) {
  BookFixture t;
  LoadBook(t.table, t.files);
  EXPECT_EQ(t.Book().size(), kBookSize);
  EXPECT_EQ(t.Book(), std::string(kBookSize, '\0'));
}

TEST(LoadBook, LoadsEveryUsedRecordAsItStandsAndClosesUpTheFreeOnes) {
  BookFixture t;
  std::string image = BookImage({{"Ann", "1 Main"}, {"", "old street", "old city"}, {"Zed"}});
  image[kEntrySize + 30] = 'q';      // a free record's tail
  image[2 * kEntrySize + 20] = 'z';  // a used record's tail is kept
  t.PutBook(image);
  LoadBook(t.table, t.files);
  EXPECT_EQ(t.Book(), image);  // the file is only read
  Entry zed = MakeEntry({"Zed"});
  zed.bytes[20] = 'z';
  EXPECT_EQ(t.table.slot(1), MakeEntry({"Ann", "1 Main"}));
  EXPECT_EQ(t.table.slot(2), zed);
  for (int n = 3; n <= kMaxEntries; ++n) ASSERT_EQ(t.table.slot(n), Entry{}) << "slot " << n;
  // The closed-up book is the one loaded: nothing has changed since.
  EXPECT_FALSE(t.table.ChangedSinceLoad());
  SaveBook(t.table, t.files);
  std::string closed_up = BookImage({{"Ann", "1 Main"}, {"Zed"}});
  closed_up[kEntrySize + 20] = 'z';
  EXPECT_EQ(t.Book(), closed_up);
}

// A longer phone.dat: the first 999 records are the book; the bytes after them, whatever
// their length, go back after the records in every save and into phone.sav.
TEST(LoadBook, TheBytesAfterTheRecordsAreKeptAndWrittenBack) {
  std::string records_after;  // six whole records beyond the 999th
  for (int n = 1000; n <= 1005; ++n) {
    const Entry e = MakeEntry({"Beyond " + std::to_string(n), "street"});
    records_after.append(reinterpret_cast<const char*>(e.bytes.data()), kEntrySize);
  }
  std::string long_tail(200 * 1024, '\0');  // more than one read takes
  for (size_t i = 0; i < long_tail.size(); ++i) long_tail[i] = static_cast<char>(i * 7 + 1);
  const std::string longest_tail(kMaxBookFileBytes - kBookSize, '\x7f');
  const struct Case {
    const char* what;
    std::string after;
  } cases[] = {
      {"1005 records", records_after},
      {"999 records and 10 stray bytes", std::string("stray\0\xff\x01"
                                                     "ab",
                                                     10)},
      {"a long tail", long_tail},
      {"as long as a book can be", longest_tail},
      {"999 records", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BookFixture t;
    const std::string records = BookImage({{"Bob"}, {"Cy"}});
    t.PutBook(records + c.after);
    LoadBook(t.table, t.files);
    EXPECT_EQ(SlotNames(t.table)[1], "Cy");
    EXPECT_EQ(SlotNames(t.table)[kMaxEntries - 1], "");
    EXPECT_EQ(std::string(t.table.trailing_bytes().begin(), t.table.trailing_bytes().end()),
              c.after);
    EXPECT_FALSE(t.table.ChangedSinceLoad());

    t.table.slot(3) = MakeEntry({"Dee"});
    const std::string changed = BookImage({{"Bob"}, {"Cy"}, {"Dee"}}) + c.after;
    KeepBook(t.table, t.files);
    EXPECT_TRUE(ReadFileBytes(t.dir.File("phone.sav")) == changed);
    SaveBook(t.table, t.files);
    EXPECT_TRUE(t.Book() == changed) << t.Book().size() << " bytes";

    // phone.sav with them reads back whole.
    EntryTable kept;
    kept.AllocateEntries();
    ASSERT_TRUE(ReadKeptBook(kept, t.files));
    EXPECT_EQ(SlotNames(kept), SlotNames(t.table));
    EXPECT_TRUE(kept.trailing_bytes() == t.table.trailing_bytes());
  }
}

TEST(ReadKeptBook, ClosesUpTheFreeSlotsAndRefusesAShortBook) {
  BookFixture t;
  const std::string gaps = BookImage({{""}, {"Ann"}, {"", "old street"}, {"Bob"}});
  WriteFileBytes(t.dir.File("phone.sav"), gaps);
  ASSERT_TRUE(ReadKeptBook(t.table, t.files));
  EXPECT_EQ(t.table.slot(1), MakeEntry({"Ann"}));
  EXPECT_EQ(t.table.slot(2), MakeEntry({"Bob"}));
  EXPECT_EQ(t.table.slot(3), Entry{});
  EXPECT_EQ(t.table.slot(4), Entry{});

  WriteFileBytes(t.dir.File("phone.sav"), gaps.substr(0, gaps.size() - 1));
  EXPECT_FALSE(ReadKeptBook(t.table, t.files));
  WriteFileBytes(t.dir.File("phone.sav"), std::string(kMaxBookFileBytes + 1, '\0'));
  EXPECT_FALSE(ReadKeptBook(t.table, t.files));
}

TEST(LoadBook, FailuresStopWithTheirErrorNumber) {
  struct Case {
    const char* name;
    void (*prepare)(BookFixture&);
    int code;
  } cases[] = {
      {"empty file", [](BookFixture& t) { t.PutBook(""); }, 100},
      {"one record short", [](BookFixture& t) { t.PutBook(std::string(kBookSize - 1, '\0')); },
       100},
      {"read-only file",
       [](BookFixture& t) {
         t.PutBook(std::string(kBookSize, '\0'));
         ::chmod(t.dir.File("phone.dat").c_str(), 0444);
       },
       5},
      {"a directory",
       [](BookFixture& t) { std::filesystem::create_directory(t.dir.File("phone.dat")); }, 5},
      // Read no further than the limit: what follows the records is held in memory.
      {"a byte longer than a book can be",
       [](BookFixture& t) { t.PutBook(std::string(kMaxBookFileBytes + 1, '\0')); }, 108},
      {"ten gigabytes, sparse",
       [](BookFixture& t) {
         t.PutBook("");
         ASSERT_EQ(::truncate(t.dir.File("phone.dat").c_str(), off_t{10} << 30), 0);
       },
       108},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BookFixture t;
    c.prepare(t);
    const ProgramStop stop = StopOf([&] { LoadBook(t.table, t.files); });
    EXPECT_EQ(stop.exit_code, c.code);
    EXPECT_EQ(stop.line.substr(0, 18), "Runtime error " + std::string(c.code < 10 ? "00" : "") +
                                           std::to_string(c.code) + " ");
  }
}

// A book that cannot be created whole is not there at all, so the next start creates it
// again instead of stopping on a stump.
TEST(LoadBook, AFailedCreationLeavesNoFile) {
  constexpr int kSmallBook = 8;
  BookFixture probe(kSmallBook);
  FaultyFiles counting(probe.files);
  LoadBook(probe.table, counting);
  for (int n = 2; n <= counting.operations(); ++n) {  // operation 1 is the existence test
    for (auto fault : {FaultyFiles::Fault::Error, FaultyFiles::Fault::ShortTransfer}) {
      SCOPED_TRACE("operation " + std::to_string(n));
      BookFixture t(kSmallBook);
      FaultyFiles faulty(t.files);
      faulty.FailAt(n, ENOSPC, fault);
      const ProgramStop stop = StopOf([&] { LoadBook(t.table, faulty); });
      if (stop.exit_code == 0) continue;  // a short transfer only matters for writes
      EXPECT_EQ(stop.exit_code, 101);
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.dir.path()), {}), 0);
    }
  }
}

TEST(RunTimeError, LineFormat) {
  EXPECT_EQ(RunTimeErrorLine(5, ErrorSite::BookOpen, 0), "Runtime error 005 at 0101:0000.\r\n");
  EXPECT_EQ(RunTimeErrorLine(100, ErrorSite::BookRead, 999), "Runtime error 100 at 0102:03E7.\r\n");
}

TEST(RunTimeError, HostErrorTable) {
  const std::pair<int, int> table[] = {
      {ENOENT, 2},      {ENOTDIR, 3},  {EMFILE, 4},   {ENFILE, 4},  {EACCES, 5},  {EPERM, 5},
      {EISDIR, 5},      {ENOSPC, 101}, {EDQUOT, 101}, {EROFS, 150}, {ENXIO, 152}, {ENODEV, 152},
      {ENOMEDIUM, 152}, {EIO, 162},    {EBADF, 162},  {EFBIG, 107},
  };
  for (auto [host_error, number] : table) EXPECT_EQ(ErrorNumberForHostError(host_error), number);
}

TEST(SaveBook, WritesEverySlotAndKeepsPermissions) {
  BookFixture t;
  LoadBook(t.table, t.files);
  ::chmod(t.dir.File("phone.dat").c_str(), 0640);
  t.table.slot(1) = MakeEntry({"Ann", "", "Orlando"});
  SaveBook(t.table, t.files);
  EXPECT_EQ(t.Book(), BookImage({{"Ann", "", "Orlando"}}));
  struct stat info;
  ASSERT_EQ(::stat(t.dir.File("phone.dat").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.dir.path()), {}), 1);
}

TEST(SaveBook, ThroughASymbolicLinkReplacesTheFileItPointsTo) {
  BookFixture t;
  std::filesystem::create_directory(t.dir.File("real"));
  WriteFileBytes(t.dir.File("real/book.dat"), std::string(kBookSize, '\0'));
  std::filesystem::create_symlink("real/book.dat", t.dir.File("phone.dat"));
  LoadBook(t.table, t.files);
  t.table.slot(1) = MakeEntry({"Ann"});
  SaveBook(t.table, t.files);
  EXPECT_TRUE(std::filesystem::is_symlink(t.dir.File("phone.dat")));
  EXPECT_EQ(ReadFileBytes(t.dir.File("real/book.dat")), BookImage({{"Ann"}}));
}

// Every failing step of a save leaves the old book exactly as it was, and no stray file.
TEST(SaveBook, AFailureAtAnyStepLeavesTheOldBookWhole) {
  struct Case {
    int host_error;
    FaultyFiles::Fault fault;
    int code;
  } faults[] = {
      {ENOSPC, FaultyFiles::Fault::Error, 101},
      {0, FaultyFiles::Fault::ShortTransfer, 101},
      {EIO, FaultyFiles::Fault::Error, 162},
      {EROFS, FaultyFiles::Fault::Error, 150},
      {EACCES, FaultyFiles::Fault::Error, 5},
      // A call the file layer gave up for a hang-up: the hang-up's stop.
      {EINTR, FaultyFiles::Fault::Error, kBreakExitCode},
  };
  constexpr int kSmallBook = 8;  // every operation of a save fails once: keep the book small
  const std::string old_book = BookImage({{"Old"}}, kSmallBook);
  for (const Case& f : faults) {
    BookFixture probe(kSmallBook);
    probe.PutBook(old_book);
    FaultyFiles counting(probe.files);
    LoadBook(probe.table, counting);
    const int after_load = counting.operations();
    SaveBook(probe.table, counting);
    const int save_operations = counting.operations() - after_load;

    for (int n = 1; n <= save_operations; ++n) {
      SCOPED_TRACE("operation " + std::to_string(n) + " error " + std::to_string(f.host_error));
      BookFixture t(kSmallBook);
      t.PutBook(old_book);
      FaultyFiles faulty(t.files);
      LoadBook(t.table, faulty);
      t.table.slot(1) = MakeEntry({"New"});
      faulty.FailAt(faulty.operations() + n, f.host_error, f.fault);
      const ProgramStop stop = StopOf([&] { SaveBook(t.table, faulty); });
      if (stop.exit_code == 0) continue;  // a short transfer only matters for writes
      if (f.fault == FaultyFiles::Fault::Error) {
        EXPECT_EQ(stop.exit_code, f.code);
        if (f.host_error == EINTR) {
          EXPECT_EQ(stop.line, "");
        }
      }
      EXPECT_EQ(t.Book(), old_book);
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.dir.path()), {}), 1);
    }
  }
}

}  // namespace
}  // namespace telvora::testing
