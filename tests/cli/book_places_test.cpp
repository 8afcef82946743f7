// Where the book and the help file are: the order of the sources of the book's directory,
// its making, and the help file found from the program's own path.
#include "cli/book_places.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/test_program.h"

namespace telvora {
namespace {

TEST(BookPlaces, TheFirstSourceSetDecides) {
  // A relative option is resolved against the working directory, so that case's expected path has
  // to be built when the test runs.
  const std::string here = std::filesystem::current_path().string();
  struct Case {
    const char* what;
    // The four strings are, in order, the option, TELVORA_BOOK_DIR, XDG_DATA_HOME and HOME. An
    // empty string means the source is not set, and the choice falls to the next one.
    BookDirSources sources;
    std::string dir;
  } cases[] = {
      {"option first", {"/opt/b", "/env/b", "/xdg", "/home/ann"}, "/opt/b"},
      {"then TELVORA_BOOK_DIR", {"", "/env/b", "/xdg", "/home/ann"}, "/env/b"},
      {"then XDG_DATA_HOME", {"", "", "/xdg", "/home/ann"}, "/xdg/telvora"},
      {"then HOME", {"", "", "", "/home/ann"}, "/home/ann/.local/share/telvora"},
      {"a relative XDG_DATA_HOME is ignored",
       {"", "", "xdg", "/home/ann"},
       "/home/ann/.local/share/telvora"},
      {"a relative option is taken from here", {"books/mine", "", "", ""}, here + "/books/mine"},
      {"tidied", {"/srv//book/./", "", "", ""}, "/srv/book"},
      {"a trailing slash of HOME", {"", "", "", "/home/ann/"}, "/home/ann/.local/share/telvora"},
      {"the root itself", {"/", "", "", ""}, "/"},
      {"nothing at all", {"", "", "", ""}, ""},
  };
  for (const Case& c : cases) {
    // Names the table row in a failure message, since all rows share one assertion.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ChooseBookDir(c.sources), c.dir);
  }
}

// The mask keeps the permission bits with the set-id and sticky bits and drops the file type, so
// the result compares directly with a value such as 0700.
mode_t ModeOf(const std::filesystem::path& path) {
  struct stat info;
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(BookPlaces, MakesTheDirectoryAndItsParentsPrivate) {
  testing::TempDir temp;
  // With a mask of 0 nothing is trimmed from the mode asked for, so 0700 can only come from
  // MakeBookDir itself. The old mask is put back before the first assertion, because ASSERT_EQ
  // leaves the test at once and the mask belongs to the whole process.
  const mode_t old_mask = ::umask(0);  // whatever the umask, the directories made are 0700
  const std::filesystem::path dir = temp.path() / "home" / ".local" / "share" / "telvora";
  const std::string error = MakeBookDir(dir.string());
  ::umask(old_mask);
  ASSERT_EQ(error, "");
  // Checks telvora, share and .local: the parents made on the way must be as private as the last
  // directory.
  for (const auto& made : {dir, dir.parent_path(), dir.parent_path().parent_path()}) {
    EXPECT_EQ(ModeOf(made), 0700u) << made;
  }
  // Once there, it is left as it is, and through a symbolic link too.
  ::chmod(dir.c_str(), 0750);
  // The mode was just set to 0750, which differs from the 0700 of a new directory, so a call that
  // reset it would show in the last check.
  std::filesystem::create_directory_symlink(dir, temp.path() / "link");
  EXPECT_EQ(MakeBookDir(dir.string()), "");
  EXPECT_EQ(MakeBookDir((temp.path() / "link").string()), "");
  EXPECT_EQ(ModeOf(dir), 0750u);
}

TEST(BookPlaces, WhatStandsInTheWayIsNamed) {
  testing::TempDir temp;
  testing::WriteFileBytes(temp.File("file"), "x");
  // The link's target does not exist, yet the link itself occupies the name, so it is expected to
  // be reported as not a directory.
  std::filesystem::create_symlink(temp.path() / "nowhere", temp.path() / "dangling");
  struct Case {
    std::string dir;
    std::string error;
  } cases[] = {
      {temp.File("file"), "the book's directory " + temp.File("file") +
                              " cannot be made: " + temp.File("file") + " is not a directory"},
      {temp.File("file") + "/book", "the book's directory " + temp.File("file") +
                                        "/book cannot be made: " + temp.File("file") +
                                        " is not a directory"},
      {temp.File("dangling"), "the book's directory " + temp.File("dangling") +
                                  " cannot be made: " + temp.File("dangling") +
                                  " is not a directory"},
      {"", "no directory for the book: set HOME or use -d DIR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    EXPECT_EQ(MakeBookDir(c.dir), c.error);
  }
  // Root may write whatever the mode says, so the refusal can be provoked only as another user.
  // Mode 0500 lets the directory be read and entered but nothing be made in it.
  if (::geteuid() != 0) {
    ::chmod(temp.path().c_str(), 0500);
    EXPECT_EQ(MakeBookDir(temp.File("new")),
              "cannot make the book's directory " + temp.File("new") + ": Permission denied");
    ::chmod(temp.path().c_str(), 0700);
  }
}

TEST(BookPlaces, HelpFileBesideTheProgram) {
  struct Case {
    // The help path is found by dropping the program's name and the directory it is in, then
    // adding share/telvora/phone.hlp: /opt/tv/bin/telvora leads to /opt/tv. For /telvora the step
    // up stays at the root, and an unknown program path gives an empty result.
    std::string executable, help;
  } cases[] = {
      {"/usr/bin/telvora", "/usr/share/telvora/phone.hlp"},
      {"/opt/tv/bin/telvora", "/opt/tv/share/telvora/phone.hlp"},
      {"/work/build/bin/telvora", "/work/build/share/telvora/phone.hlp"},
      {"/telvora", "/share/telvora/phone.hlp"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.executable);
    EXPECT_EQ(HelpFileBeside(c.executable), c.help);
  }
  // This test's own program is in the build tree's tests/ folder.
  EXPECT_EQ(InstalledHelpFile(),
            HelpFileBeside(std::filesystem::read_symlink("/proc/self/exe").string()));
}

}  // namespace
}  // namespace telvora
