// The path operations give what std::filesystem gives for the same paths.
#include "platform/posix/path_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace telvora {
namespace {

namespace fs = std::filesystem;

// Each entry is tested alone and as the left side of four joins. Names such as ".b" and "..b" only
// start with dots and must survive normalizing, while real climbs collapse: "a/b/../../.." becomes
// ".." and "/a/../.." stops at "/".
const char* const kPaths[] = {"",
                              ".",
                              "..",
                              "/",
                              "a",
                              "a/",
                              "a//",
                              "/a",
                              "//a",
                              "a/b",
                              "a//b",
                              "a/b/",
                              "/a/b",
                              "/a/b/",
                              "./a",
                              "a/.",
                              "a/./",
                              "a/./b",
                              "../a",
                              "a/..",
                              "a/../",
                              "a/../b",
                              "a/b/..",
                              "a/b/../..",
                              "a/b/../../..",
                              "/..",
                              "/../a",
                              "/a/../..",
                              "../a/..",
                              "../../a/b/../c",
                              "/usr/bin/../share/telvora/phone.hlp",
                              "a/.b",
                              "a/..b/..",
                              "/a/./b/./../c/"};

TEST(PathNames, PartsAndNormalFormAsTheStandardLibrary) {
  for (const char* path : kPaths) {
    SCOPED_TRACE(path);
    // Results are compared as text because path equality goes by components and would count "a//b"
    // and "a/b" as equal.
    EXPECT_EQ(ParentPath(path), fs::path(path).parent_path().string());
    EXPECT_EQ(FileName(path), fs::path(path).filename().string());
    EXPECT_EQ(LexicallyNormal(path), fs::path(path).lexically_normal().string());
    // An absolute tail replaces the left side, so "a" with "/c" gives "/c"; an empty tail only
    // adds a missing separator, so "a" gives "a/".
    for (const char* tail : {"c", "/c", "c/d", ""}) {
      SCOPED_TRACE(tail);
      EXPECT_EQ(JoinPath(path, tail), (fs::path(path) / tail).string());
    }
  }
  // A root of two slashes is one (where the standard library leaves it to the system).
  EXPECT_EQ(LexicallyNormal("//"), "/");
  EXPECT_EQ(ParentPath("//a"), "/");
  EXPECT_EQ(LexicallyNormal("//a//b"), "/a/b");
}

TEST(PathNames, AbsoluteAndCanonicalAsTheStandardLibrary) {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/telvora-paths-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string top = pattern;
  ASSERT_EQ(::mkdir((top + "/real").c_str(), 0700), 0);
  // A relative link target is resolved from the directory holding the link, so this one leads to
  // top + "/real".
  ASSERT_EQ(::symlink("real", (top + "/link").c_str()), 0);
  ASSERT_EQ(::symlink("gone", (top + "/dangling").c_str()), 0);
  // The part that exists has its links resolved and the rest is normalized as text:
  // "/link/new/x/.." resolves "/link" to "/real", then reduces "new/x/.." to "new" beneath it.
  for (const std::string& path : {top, top + "/", top + "/link", top + "/link/", top + "/link/new",
                                  top + "/link/new/x/..", top + "/real/../link/./new",
                                  top + "/missing/more", top + "/dangling", top + "/dangling/x"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(WeaklyCanonical(path), fs::weakly_canonical(path).string());
  }
  EXPECT_EQ(ReadSymlink(top + "/link"), "real");
  EXPECT_EQ(ReadSymlink(top + "/real"), "");  // not a link

  const std::string here = fs::current_path().string();
  // The working directory is reported with links resolved, so relative paths are expected under
  // "/real", not "/link".
  ASSERT_EQ(::chdir((top + "/link").c_str()), 0);
  for (const char* path : {"b", "b/../c", "/abs", "."}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(AbsolutePath(path), fs::absolute(path).string());
  }
  // The working directory belongs to the whole process, so it is restored before the tree it
  // stands in is removed; later current_path calls would fail otherwise.
  ASSERT_EQ(::chdir(here.c_str()), 0);
  fs::remove_all(top);
}

}  // namespace
}  // namespace telvora
