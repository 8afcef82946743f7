// Record files on the host: reads are buffered ahead, yet records land where they belong.
#include "platform/posix/posix_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

TEST(PosixFiles, WritesAndSeeksAfterBufferedReadsUseTheLogicalPosition) {
  TempDir dir;
  WriteFileBytes(dir.File("f"), "aaaabbbbccccdddd");
  PosixFileSystem files(dir.path().string());
  std::unique_ptr<RecordFile> file;
  ASSERT_EQ(files.Open("f", OpenMode::ReadWrite, &file), 0);
  uint8_t record[4];
  size_t done = 0;
  ASSERT_EQ(file->Read(record, 4, &done), 0);
  ASSERT_EQ(done, 4u);
  ASSERT_EQ(file->Write(reinterpret_cast<const uint8_t*>("BBBB"), 4, &done), 0);
  ASSERT_EQ(file->Seek(12), 0);
  ASSERT_EQ(file->Read(record, 4, &done), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record), done), "dddd");
  ASSERT_EQ(file->Read(record, 4, &done), 0);
  EXPECT_EQ(done, 0u);  // the end: a short read
  ASSERT_EQ(file->Close(), 0);
  EXPECT_EQ(ReadFileBytes(dir.File("f")), "aaaaBBBBccccdddd");
}

// Records each directory flush with what the target held at that moment.
class DirectorySyncSpy : public PosixFileSystem {
 public:
  DirectorySyncSpy(std::string directory, std::string watched)
      : PosixFileSystem(std::move(directory)), watched_(std::move(watched)) {}

  std::vector<std::string> synced;
  std::vector<std::string> seen;

 protected:
  void SyncDirectory(const std::string& directory) override {
    synced.push_back(std::filesystem::canonical(directory).string());
    seen.push_back(ReadFileBytes(watched_));
    PosixFileSystem::SyncDirectory(directory);
  }

 private:
  std::string watched_;
};

// Writes "new" through a replacement of `target` and commits it.
void Replace(FileSystem& files, const std::string& target) {
  std::string temp_name;
  std::unique_ptr<RecordFile> file;
  ASSERT_EQ(files.CreateReplacement(target, &temp_name, &file), 0);
  size_t done = 0;
  ASSERT_EQ(file->Write(reinterpret_cast<const uint8_t*>("new"), 3, &done), 0);
  ASSERT_EQ(file->Flush(), 0);
  ASSERT_EQ(file->Close(), 0);
  ASSERT_EQ(files.CommitReplacement(temp_name, target), 0);
}

// The rename that puts a saved book in place is made durable by flushing the directory that
// holds the book (the link's target's, for a link), after the rename.
TEST(PosixFiles, CommittingAReplacementFlushesTheDirectoryAfterTheRename) {
  TempDir dir;
  WriteFileBytes(dir.File("phone.dat"), "old");
  DirectorySyncSpy files(dir.path().string(), dir.File("phone.dat"));
  Replace(files, "phone.dat");
  EXPECT_EQ(files.synced,
            std::vector<std::string>{std::filesystem::canonical(dir.path()).string()});
  EXPECT_EQ(files.seen, std::vector<std::string>{"new"});

  std::filesystem::create_directory(dir.path() / "real");
  WriteFileBytes(dir.File("real/book.dat"), "old");
  std::filesystem::create_symlink("real/book.dat", dir.path() / "link.dat");
  DirectorySyncSpy linked(dir.path().string(), dir.File("real/book.dat"));
  Replace(linked, "link.dat");
  EXPECT_EQ(linked.synced,
            std::vector<std::string>{std::filesystem::canonical(dir.path() / "real").string()});
  EXPECT_EQ(linked.seen, std::vector<std::string>{"new"});
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link.dat"));
}

}  // namespace
}  // namespace telvora::testing
