// The lock of a save in place: a reader that does not hold the book's lock waits while the
// book's own file is being written, and reads it whole after; a save waits for a reader only
// a moment; a reader's file system writes nothing.
#include "platform/posix/save_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/posix/posix_files.h"
#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

constexpr int kShortWaitMs = 20;

// A file of two names, which a save can only write in place.
struct LinkedFile {
  LinkedFile() {
    WriteFileBytes(dir.File("book"), "old contents");
    std::filesystem::create_hard_link(dir.File("book"), dir.File("twin"));
  }
  int OpenToRead() const { return ::open(dir.File("book").c_str(), O_RDONLY | O_CLOEXEC); }
  TempDir dir;
};

TEST(SaveLock, AReaderWaitsForASaveInPlaceAndThenReadsItWhole) {
  LinkedFile file;
  PosixFileSystem files(file.dir.path().string());
  std::unique_ptr<Replacement> save;
  ASSERT_EQ(files.CreateReplacement("book", &save), 0);
  size_t done = 0;
  const std::string half = "new";
  ASSERT_EQ(save->file().Write(reinterpret_cast<const uint8_t*>(half.data()), half.size(), &done),
            0);
  const int reader = file.OpenToRead();
  ASSERT_GE(reader, 0);
  // Written in place (the two names stay one file), and locked while it is.
  EXPECT_EQ(LockToRead(reader, kShortWaitMs), EAGAIN);
  PosixFileSystem reading(file.dir.path().string());
  reading.ReadOnlyWholeFiles();
  std::unique_ptr<RecordFile> opened;
  ASSERT_EQ(save->file().Flush(), 0);
  ASSERT_EQ(save->file().Close(), 0);
  ASSERT_EQ(save->Commit(), 0);
  // The save over, the lock is gone with its descriptor.
  EXPECT_EQ(LockToRead(reader, kShortWaitMs), 0);
  ::close(reader);
  ASSERT_EQ(reading.Open("twin", OpenMode::ReadOnly, &opened), 0);
  EXPECT_FALSE(reading.save_outlasted());
  EXPECT_EQ(ReadFileBytes(file.dir.File("twin")), "new");
}

TEST(SaveLock, AReaderThatOutwaitsTheSaveIsToldSo) {
  LinkedFile file;
  const int writer = ::open(file.dir.File("book").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_TRUE(LockToWrite(writer, kShortWaitMs));
  PosixFileSystem reading(file.dir.path().string());
  reading.ReadOnlyWholeFiles();
  std::unique_ptr<RecordFile> opened;
  EXPECT_EQ(reading.Open("book", OpenMode::ReadOnly, &opened), EAGAIN);
  EXPECT_TRUE(reading.save_outlasted());
  ::close(writer);
}

TEST(SaveLock, ASaveWaitsForAReaderOnlyAMoment) {
  LinkedFile file;
  const int reader = file.OpenToRead();
  ASSERT_EQ(LockToRead(reader, kShortWaitMs), 0);
  const int writer = ::open(file.dir.File("book").c_str(), O_RDWR | O_CLOEXEC);
  // A reader stuck with its lock does not hold the save up for good.
  EXPECT_FALSE(LockToWrite(writer, kShortWaitMs));
  ::close(reader);
  EXPECT_TRUE(LockToWrite(writer, kShortWaitMs));
  ::close(writer);
}

TEST(SaveLock, AReadersFileSystemWritesNothing) {
  LinkedFile file;
  PosixFileSystem reading(file.dir.path().string());
  reading.ReadOnlyWholeFiles();
  std::unique_ptr<Replacement> replacement;
  std::unique_ptr<RecordFile> opened;
  EXPECT_EQ(reading.CreateReplacement("book", &replacement), EROFS);
  EXPECT_EQ(reading.CreateNameReplacement("book", &replacement), EROFS);
  EXPECT_EQ(reading.Open("new", OpenMode::Create, &opened), EROFS);
  EXPECT_EQ(reading.Remove("book"), EROFS);
  EXPECT_EQ(reading.Rename("book", "other"), EROFS);
  EXPECT_EQ(ReadFileBytes(file.dir.File("book")), "old contents");
  EXPECT_FALSE(std::filesystem::exists(file.dir.File("new")));
}

}  // namespace
}  // namespace telvora::testing
