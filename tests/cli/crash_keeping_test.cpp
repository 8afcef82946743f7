// The book kept in phone.sav from a fault's signal handler: the same bytes as the normal way
// out keeps, only where the book has changed since it was loaded, a whole phone.sav or none,
// and never a temporary file left behind.
#include "cli/crash_keeping.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/posix/posix_files.h"
#include "store/data_file.h"
#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

namespace fs = std::filesystem;

const std::vector<EntryTexts> kOldBook = {{"Ann Lee", "4 Bay Rd", "Miami"}, {"Bob Cole"}};
// phone.dat with bytes after its records, which a keep writes back too.
const std::string kTail = "kept after the records";

struct Book {
  Book() {
    WriteFileBytes(dir.File("phone.dat"), BookImage(kOldBook) + kTail);
    table.AllocateEntries();
    LoadBook(table, files);
  }
  void Change() { table.slot(3) = MakeEntry({"Cy Dunn", "1 Main St", "Orlando"}); }
  // What the normal way out writes to phone.sav for the book as it is now.
  std::string NormallyKept() const {
    TempDir other;
    PosixFileSystem other_files{other.path().string()};
    KeepBook(table, other_files);
    return ReadFileBytes(other.File("phone.sav"));
  }
  std::vector<std::string> Names() const { return FileNames(dir.path()); }

  TempDir dir;
  PosixFileSystem files{dir.path().string()};
  EntryTable table;
};

using Names = std::vector<std::string>;

TEST(CrashKeeping, KeepsAChangedBookAsTheNormalWayOutDoes) {
  Book book;
  book.Change();
  CrashKeeping keeping(book.dir.path().string(), book.table);
  CrashKeeping::Keep(&keeping);
  EXPECT_EQ(book.Names(), (Names{"phone.dat", "phone.sav"}));
  const std::string kept = ReadFileBytes(book.dir.File("phone.sav"));
  EXPECT_EQ(kept.size(), kBookSize + kTail.size());
  EXPECT_TRUE(kept == book.NormallyKept()) << "phone.sav differs from the normal keep";
  // The next start reads it back as a whole book.
  EntryTable read_back;
  read_back.AllocateEntries();
  ASSERT_TRUE(ReadKeptBook(read_back, book.files));
  EXPECT_EQ(SlotNames(read_back)[2], "Cy Dunn");
}

TEST(CrashKeeping, WritesNothingForABookAsLoaded) {
  Book book;
  CrashKeeping keeping(book.dir.path().string(), book.table);
  CrashKeeping::Keep(&keeping);
  EXPECT_EQ(book.Names(), (Names{"phone.dat"}));
}

TEST(CrashKeeping, ReplacesTheChangesKeptBeforeWhole) {
  Book book;
  WriteFileBytes(book.dir.File("phone.sav"), BookImage({{"Old Kept"}}));
  book.Change();
  CrashKeeping keeping(book.dir.path().string(), book.table);
  CrashKeeping::Keep(&keeping);
  EXPECT_EQ(book.Names(), (Names{"phone.dat", "phone.sav"}));
  EXPECT_TRUE(ReadFileBytes(book.dir.File("phone.sav")) == book.NormallyKept());
}

// Where phone.sav cannot be put in place, nothing is: no temporary file stays, and what has
// the name is as it was.
TEST(CrashKeeping, LeavesNothingWhereTheKeepCannotBeFinished) {
  Book book;
  fs::create_directory(book.dir.File("phone.sav"));
  WriteFileBytes(book.dir.File("phone.sav") + "/inside", "x");
  book.Change();
  CrashKeeping keeping(book.dir.path().string(), book.table);
  CrashKeeping::Keep(&keeping);
  EXPECT_EQ(book.Names(), (Names{"phone.dat", "phone.sav"}));
  EXPECT_TRUE(fs::is_directory(book.dir.File("phone.sav")));
  EXPECT_EQ(ReadFileBytes(book.dir.File("phone.sav") + "/inside"), "x");
}

TEST(CrashKeeping, DoesNothingWithoutItsDirectory) {
  Book book;
  book.Change();
  CrashKeeping keeping(book.dir.File("gone"), book.table);
  CrashKeeping::Keep(&keeping);
  CrashKeeping::Keep(nullptr);
  EXPECT_EQ(book.Names(), (Names{"phone.dat"}));
}

}  // namespace
}  // namespace telvora::testing
