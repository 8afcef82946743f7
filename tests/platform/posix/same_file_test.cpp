// Whether two paths lead to one file: by its inode where it is there, else by its directory
// and name; a path whose directory cannot be found leads nowhere.
#include "platform/posix/same_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

TEST(ReachSameFile, EveryWayToOneFileAndNoneToAnother) {
  TempDir dir;
  const std::string d = dir.path().string();
  std::filesystem::create_directory(d + "/book");
  std::filesystem::create_directory(d + "/book/sub");
  WriteFileBytes(d + "/book/phone.dat", "book");
  WriteFileBytes(d + "/other.dat", "other");
  std::filesystem::create_symlink(d + "/book/phone.dat", d + "/link");
  std::filesystem::create_symlink("link", d + "/link-to-link");
  std::filesystem::create_hard_link(d + "/book/phone.dat", d + "/hard");
  std::filesystem::create_directory_symlink(d + "/book", d + "/linked-dir");
  std::filesystem::create_symlink(d + "/book/phone.sav", d + "/dangling");
  const struct {
    std::string a, b;
    bool same;
  } cases[] = {
      {d + "/book/phone.dat", d + "/book/phone.dat", true},
      {d + "/book/sub/../phone.dat", d + "/book/phone.dat", true},
      {d + "/link-to-link", d + "/book/phone.dat", true},
      {d + "/hard", d + "/book/phone.dat", true},
      {d + "/linked-dir/phone.dat", d + "/book/phone.dat", true},
      // Not there yet: the same name in the same directory.
      {d + "/linked-dir/phone.sav", d + "/book/phone.sav", true},
      {d + "/dangling", d + "/book/phone.sav", true},
      {d + "/book/phone.sav", d + "/book/phone.hlp", false},
      {d + "/book/phone.sav", d + "/phone.sav", false},
      {d + "/other.dat", d + "/book/phone.dat", false},
      {d + "/missing/phone.dat", d + "/missing/phone.dat", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " and " + c.b);
    EXPECT_EQ(ReachSameFile(c.a, c.b), c.same);
    EXPECT_EQ(ReachSameFile(c.b, c.a), c.same);
  }
}

}  // namespace
}  // namespace telvora::testing
