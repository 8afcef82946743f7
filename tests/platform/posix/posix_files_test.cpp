// Record files on the host: reads are buffered ahead, yet records land where they belong.
#include "platform/posix/posix_files.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace telvora::testing
