// One program per book: the lock beside the book, who holds it, and the clean-up of what a
// save cut short left behind.
#include "platform/posix/book_lock.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

std::set<std::string> NamesIn(const std::filesystem::path& directory) {
  std::set<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(directory)) {
    names.insert(item.path().filename().string());
  }
  return names;
}

// Two locks are two holders, in one process as in two: the second is told who holds the
// book, until the first lets it go.
TEST(BookLock, OneHolderAtATime) {
  TempDir dir;
  const std::string book = std::filesystem::canonical(dir.path()).string() + "/phone.dat";
  WriteFileBytes(book, "book");
  auto first = std::make_unique<BookLock>();
  ASSERT_EQ(first->Acquire(book), BookLock::Result::Held);
  EXPECT_EQ(ReadFileBytes(book + ".lock"), std::to_string(::getpid()) + "\n");

  BookLock second;
  EXPECT_EQ(second.Acquire(book), BookLock::Result::InUse);
  EXPECT_EQ(second.holder(), ::getpid());
  EXPECT_EQ(second.InUseMessage(),
            "the book " + book + " is in use by process " + std::to_string(::getpid()));

  first.reset();
  BookLock third;
  EXPECT_EQ(third.Acquire(book), BookLock::Result::Held);
  EXPECT_EQ(ReadFileBytes(book), "book");
}

// A symbolic link stands for the book it points to: the lock is beside the target, so the
// link and the target are one book.
TEST(BookLock, ALinkedBookIsLockedBesideItsTarget) {
  TempDir dir;
  const std::string real = std::filesystem::canonical(dir.path()).string() + "/real";
  std::filesystem::create_directory(real);
  WriteFileBytes(real + "/book.dat", "book");
  std::filesystem::create_symlink("real/book.dat", dir.File("phone.dat"));
  BookLock through_link;
  ASSERT_EQ(through_link.Acquire(dir.File("phone.dat")), BookLock::Result::Held);
  EXPECT_EQ(through_link.book(), real + "/book.dat");
  EXPECT_TRUE(std::filesystem::exists(real + "/book.dat.lock"));
  BookLock direct;
  EXPECT_EQ(direct.Acquire(real + "/book.dat"), BookLock::Result::InUse);
  EXPECT_EQ(direct.InUseMessage(),
            "the book " + real + "/book.dat is in use by process " + std::to_string(::getpid()));
}

// The book is named by its real directory: dots and a linked directory in the name given
// do not show in the messages, and the lock lies beside the book itself.
TEST(BookLock, TheBookIsNamedByItsRealDirectory) {
  TempDir dir;
  const std::string real = std::filesystem::canonical(dir.path()).string();
  std::filesystem::create_directory(real + "/sub");
  std::filesystem::create_directory_symlink(real, real + "/linked");
  for (const std::string& given : {real + "/sub/../phone.dat", real + "/linked/phone.dat"}) {
    SCOPED_TRACE(given);
    BookLock lock;
    ASSERT_EQ(lock.Acquire(given), BookLock::Result::Held);
    EXPECT_EQ(lock.book(), real + "/phone.dat");
  }
}

// Once the lock is held, the temporary files of this book's saves are stale and go; names a
// person may give (phone.dat.backup, phone.dat.Bak001: any six letters and digits) and those
// of other files stay. While another holds the book nothing is touched: its save may be
// under way.
TEST(BookLock, RemovesOnlyTheStaleTempFilesOfItsBook) {
  TempDir dir;
  const std::string book = dir.File("phone.dat");
  WriteFileBytes(book, "book");
  const std::set<std::string> stale = {".phone.dat.telvora-Ab3xYz", ".phone.dat.telvora-9qqr2k"};
  const std::set<std::string> kept = {"phone.dat",
                                      "phone.dat.backup",
                                      "phone.dat.2024q1",
                                      "phone.dat.Bak001",
                                      "phone.dat.Ab3xYz",
                                      "phone.dat.telvora-Ab3xYz",
                                      ".phone.dat.Ab3xYz",
                                      ".phone.dat.telvora-Ab3xY",
                                      ".phone.dat.telvora-Ab3xYz7",
                                      ".phone.hlp.telvora-Ab3xYz",
                                      ".other.dat.telvora-Ab3xYz",
                                      ".phone.dat.telvora-Ab-xYz",
                                      ".phone.dat.telvora.Ab3xYz"};
  for (const auto& name : stale) WriteFileBytes(dir.File(name), "x");
  for (const auto& name : kept) WriteFileBytes(dir.File(name), "x");
  // Not a file of ours.
  std::filesystem::create_directory(dir.File(".phone.dat.telvora-Dir4Zz"));

  {
    BookLock lock;
    ASSERT_EQ(lock.Acquire(book), BookLock::Result::Held);
  }
  std::set<std::string> expected = kept;
  expected.insert("phone.dat.lock");
  expected.insert(".phone.dat.telvora-Dir4Zz");
  EXPECT_EQ(NamesIn(dir.path()), expected);

  // Held by another process: a save of its own may be under way, so nothing is removed.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    BookLock lock;
    lock.Acquire(book);
    (void)!::write(ready[1], "x", 1);
    ::pause();
    ::_exit(0);
  }
  char byte;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  WriteFileBytes(dir.File(".phone.dat.telvora-Cd5eFg"), "a save under way");
  BookLock second;
  EXPECT_EQ(second.Acquire(book), BookLock::Result::InUse);
  EXPECT_EQ(second.holder(), holder);
  EXPECT_TRUE(std::filesystem::exists(dir.File(".phone.dat.telvora-Cd5eFg")));
  // The lock goes with its process, however it ends.
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  BookLock third;
  EXPECT_EQ(third.Acquire(book), BookLock::Result::Held);
  EXPECT_FALSE(std::filesystem::exists(dir.File(".phone.dat.telvora-Cd5eFg")));
  ::close(ready[0]);
  ::close(ready[1]);
}

// The copy of unsaved changes is written like the book: what a cut-short write of it left
// goes too, where the copy is named beside the book or is a link into another directory,
// but only once the lock is held.
TEST(BookLock, RemovesTheStaleTempFilesOfTheKeptCopyOnlyWhileHeld) {
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "phone.sav a link into another directory" : "phone.sav beside");
    TempDir dir;
    std::filesystem::create_directory(dir.File("elsewhere"));
    const std::string book = dir.File("phone.dat");
    const std::string kept = dir.File("phone.sav");
    const std::string kept_dir = linked ? dir.File("elsewhere") : dir.path().string();
    WriteFileBytes(book, "book");
    if (linked) std::filesystem::create_symlink(kept_dir + "/phone.sav", kept);
    const std::string stale = kept_dir + "/.phone.sav.telvora-Ab3xYz";
    WriteFileBytes(stale, "x");
    WriteFileBytes(kept_dir + "/.phone.sav.telvora-Ab3xY", "not one of ours");
    {
      BookLock holder;
      ASSERT_EQ(holder.Acquire(book), BookLock::Result::Held);
      BookLock refused;
      EXPECT_EQ(refused.Acquire(book, {kept}), BookLock::Result::InUse);
      EXPECT_TRUE(std::filesystem::exists(stale));
    }
    BookLock lock;
    ASSERT_EQ(lock.Acquire(book, {kept}), BookLock::Result::Held);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(kept_dir + "/.phone.sav.telvora-Ab3xY"));
  }
}

// A directory that takes no lock file takes no renamed book either: the book itself is then
// locked, and a second holder is still refused, told the holder by the kernel.
TEST(BookLock, ADirectoryThatCannotBeWrittenLocksTheBookItself) {
  TempDir dir;
  const std::string book = dir.File("phone.dat");
  WriteFileBytes(book, "book");
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    // Root writes any directory: try as nobody.
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
         ::setresuid(65534, 65534, 65534) != 0)) {
      ::_exit(10);
    }
    BookLock first, second;
    if (first.Acquire(book) != BookLock::Result::Held) ::_exit(11);
    if (second.Acquire(book) != BookLock::Result::InUse) ::_exit(12);
    if (second.InUseMessage().find("is in use by process " + std::to_string(::getpid())) ==
        std::string::npos)
      ::_exit(13);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"phone.dat"});
}

// A lock file that is no regular file of its own is never used, and nothing is written
// through it: the book is refused with the reason. Each time the lock is free of holders.
TEST(BookLock, ALockFileThatIsNoRegularFileRefusesTheBook) {
  TempDir dir;
  const std::string real = std::filesystem::canonical(dir.path()).string();
  const std::string book = real + "/phone.dat", lock = book + ".lock";
  WriteFileBytes(book, "book");
  WriteFileBytes(real + "/elsewhere", "mine");
  const struct {
    const char* what;
    std::function<void()> make;
    std::string refusal;
  } cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0666), 0); }, lock + " is a FIFO"},
      {"a link to a file", [&] { std::filesystem::create_symlink(real + "/elsewhere", lock); },
       lock + " is a symbolic link"},
      {"a link to nothing", [&] { std::filesystem::create_symlink(real + "/nothing", lock); },
       lock + " is a symbolic link"},
      {"a directory", [&] { std::filesystem::create_directory(lock); }, lock + " is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(lock);
    c.make();
    BookLock refused;
    EXPECT_EQ(refused.Acquire(book), BookLock::Result::Unavailable);
    EXPECT_EQ(refused.RefusalMessage(), "the book " + book + " cannot be locked: " + c.refusal);
    EXPECT_EQ(ReadFileBytes(real + "/elsewhere"), "mine");
    EXPECT_FALSE(std::filesystem::exists(real + "/nothing"));
    EXPECT_EQ(ReadFileBytes(book), "book");
  }
}

// The holder is the kernel's word: a lock file that names another process (or the book's
// own file locked where no lock file can be made) still names the real holder.
TEST(BookLock, TheHolderIsTheKernelsWordNotTheLockFiles) {
  TempDir dir;
  const std::string book = std::filesystem::canonical(dir.path()).string() + "/phone.dat";
  WriteFileBytes(book, "book");
  BookLock first;
  ASSERT_EQ(first.Acquire(book), BookLock::Result::Held);
  WriteFileBytes(book + ".lock", "1\n");
  BookLock second;
  EXPECT_EQ(second.Acquire(book), BookLock::Result::InUse);
  EXPECT_EQ(second.holder(), ::getpid());
  EXPECT_EQ(second.RefusalMessage(), second.InUseMessage());
}

// A hard link to the book in another directory is the same book: its lock file there is
// another, but the book's own file is locked too.
TEST(BookLock, AHardLinkElsewhereIsTheSameBook) {
  TempDir dir;
  const std::string real = std::filesystem::canonical(dir.path()).string();
  std::filesystem::create_directory(real + "/a");
  std::filesystem::create_directory(real + "/b");
  WriteFileBytes(real + "/a/phone.dat", "book");
  std::filesystem::create_hard_link(real + "/a/phone.dat", real + "/b/phone.dat");
  {
    BookLock first;
    ASSERT_EQ(first.Acquire(real + "/a/phone.dat"), BookLock::Result::Held);
    BookLock twin;
    EXPECT_EQ(twin.Acquire(real + "/b/phone.dat"), BookLock::Result::InUse);
    EXPECT_EQ(twin.InUseMessage(), "the book " + real + "/b/phone.dat is in use by process " +
                                       std::to_string(::getpid()));
  }
  BookLock after;
  EXPECT_EQ(after.Acquire(real + "/b/phone.dat"), BookLock::Result::Held);
}

// A lock file that is a second name of the book locks it, but is never written: the
// process id would go into the book.
TEST(BookLock, ALockFileWithOtherNamesIsNotWritten) {
  TempDir dir;
  const std::string book = dir.File("phone.dat");
  WriteFileBytes(book, "book");
  std::filesystem::create_hard_link(book, book + ".lock");
  BookLock lock;
  EXPECT_EQ(lock.Acquire(book), BookLock::Result::Held);
  EXPECT_EQ(ReadFileBytes(book), "book");
  BookLock second;
  EXPECT_EQ(second.Acquire(book), BookLock::Result::InUse);
}

// A book that is a link to something no load takes (a FIFO, a device) elsewhere is locked
// beside the link, in the book's directory: no file is made beside the target. A link to a
// regular file elsewhere is locked beside that file.
TEST(BookLock, NoLockFileIsMadeBesideALinkedFileOfAnotherKind) {
  TempDir dir;
  const std::string real = std::filesystem::canonical(dir.path()).string();
  std::filesystem::create_directory(real + "/away");
  std::filesystem::create_directory(real + "/book");
  ASSERT_EQ(::mkfifo((real + "/away/fifo").c_str(), 0666), 0);
  std::filesystem::create_symlink(real + "/away/fifo", real + "/book/phone.dat");
  {
    BookLock lock;
    EXPECT_EQ(lock.Acquire(real + "/book/phone.dat"), BookLock::Result::Held);
    EXPECT_EQ(lock.book(), real + "/book/phone.dat");
  }
  EXPECT_EQ(BookLock::LockFileOf(real + "/book/phone.dat"), real + "/book/phone.dat.lock");
  EXPECT_EQ(NamesIn(real + "/away"), std::set<std::string>{"fifo"});
  std::filesystem::create_symlink("/dev/null", real + "/book/null.dat");
  EXPECT_EQ(BookLock::LockFileOf(real + "/book/null.dat"), real + "/book/null.dat.lock");
  WriteFileBytes(real + "/away/book.dat", "book");
  std::filesystem::create_symlink(real + "/away/book.dat", real + "/book/linked.dat");
  EXPECT_EQ(BookLock::LockFileOf(real + "/book/linked.dat"), real + "/away/book.dat.lock");
}

}  // namespace
}  // namespace telvora::testing
