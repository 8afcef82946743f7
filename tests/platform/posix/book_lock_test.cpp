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
// goes too, but only by the holder of the lock.
TEST(BookLock, RemovesTheStaleTempFilesOfTheKeptCopyOnlyWhileHeld) {
  TempDir dir;
  const std::string book = dir.File("phone.dat");
  const std::string kept = dir.File("phone.sav");
  WriteFileBytes(book, "book");
  WriteFileBytes(dir.File(".phone.sav.telvora-Ab3xYz"), "x");

  BookLock unheld;
  unheld.RemoveStaleTempFilesOf(kept);
  EXPECT_TRUE(std::filesystem::exists(dir.File(".phone.sav.telvora-Ab3xYz")));

  BookLock lock;
  ASSERT_EQ(lock.Acquire(book), BookLock::Result::Held);
  lock.RemoveStaleTempFilesOf(kept);
  EXPECT_EQ(NamesIn(dir.path()), (std::set<std::string>{"phone.dat", "phone.dat.lock"}));
}

// A directory that takes no lock file takes no renamed book either: the book itself is then
// locked, and a second holder is still refused.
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
    if (second.InUseMessage().find("is in use by another process") == std::string::npos)
      ::_exit(13);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"phone.dat"});
}

}  // namespace
}  // namespace telvora::testing
