// Record files on the host: reads are buffered ahead, yet records land where they belong;
// only regular files open, and nothing waits on any other kind; an interrupted call gives up
// only for a hang-up; a replacement keeps everything the file had, by a rename where that
// loses nothing, else by writing the file itself.
#include "platform/posix/posix_files.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

constexpr uid_t kNobody = 65534;

// Runs `body` in a child process and gives its exit code, or nothing where it has not ended
// within `timeout` (it is then killed).
std::optional<int> InChild(const std::function<int()>& body,
                           std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  const auto end = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

// Runs `body` in a child process as the user and group nobody, without other groups.
std::optional<int> AsNobody(const std::function<int()>& body) {
  return InChild([&] {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0) {
      return 99;
    }
    return body();
  });
}

struct stat StatOf(const std::string& path) {
  struct stat info = {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info;
}

std::set<std::string> NamesIn(const std::filesystem::path& directory) {
  std::set<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(directory)) {
    names.insert(item.path().filename().string());
  }
  return names;
}

// Every extended attribute of a file, by name.
std::map<std::string, std::string> AttributesOf(const std::string& path) {
  std::map<std::string, std::string> attributes;
  char names[4096];
  const ssize_t size = ::listxattr(path.c_str(), names, sizeof names);
  for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
    char value[4096];
    const ssize_t n = ::getxattr(path.c_str(), names + at, value, sizeof value);
    attributes[names + at] = std::string(value, n > 0 ? static_cast<size_t>(n) : 0);
  }
  return attributes;
}

// A POSIX ACL in the kernel's extended attribute form: (tag, permissions, id) entries.
std::string AclValue(std::initializer_list<std::tuple<uint16_t, uint16_t, uint32_t>> entries) {
  std::string value("\x02\0\0\0", 4);
  for (auto [tag, permissions, id] : entries) {
    value.append(reinterpret_cast<const char*>(&tag), 2);
    value.append(reinterpret_cast<const char*>(&permissions), 2);
    value.append(reinterpret_cast<const char*>(&id), 4);
  }
  return value;
}
constexpr uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20;
constexpr uint32_t kNoId = 0xFFFFFFFF;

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

TEST(PosixFiles, NamesAreInTheDirectoryAndAbsolutePathsWhereTheyPoint) {
  TempDir dir, elsewhere;
  WriteFileBytes(dir.File("f"), "in the directory");
  WriteFileBytes(elsewhere.File("f"), "elsewhere");
  PosixFileSystem files(dir.path().string());
  for (const auto& [name, text] : {std::pair{std::string("f"), "in the directory"},
                                   std::pair{elsewhere.File("f"), "elsewhere"}}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(files.Exists(name));
    std::unique_ptr<RecordFile> file;
    ASSERT_EQ(files.Open(name, OpenMode::ReadOnly, &file), 0);
    uint8_t bytes[32];
    size_t done = 0;
    ASSERT_EQ(file->Read(bytes, sizeof bytes, &done), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), done), text);
  }
  EXPECT_FALSE(files.Exists(elsewhere.File("g")));
}

// Records each directory flush with what the target held at that moment.
class DirectorySyncSpy : public PosixFileSystem {
 public:
  DirectorySyncSpy(std::string directory, std::string watched)
      : PosixFileSystem(std::move(directory)), watched_(std::move(watched)) {}

  std::vector<std::string> synced;
  std::vector<std::string> seen;

 protected:
  int SyncDirectory(const std::string& directory) override {
    synced.push_back(std::filesystem::canonical(directory).string());
    seen.push_back(ReadFileBytes(watched_));
    return PosixFileSystem::SyncDirectory(directory);
  }

 private:
  std::string watched_;
};

// Writes "new" through a replacement of `target` and commits it.
void Replace(FileSystem& files, const std::string& target) {
  std::unique_ptr<Replacement> replacement;
  ASSERT_EQ(files.CreateReplacement(target, &replacement), 0);
  RecordFile& file = replacement->file();
  size_t done = 0;
  ASSERT_EQ(file.Write(reinterpret_cast<const uint8_t*>("new"), 3, &done), 0);
  ASSERT_EQ(file.Flush(), 0);
  ASSERT_EQ(file.Close(), 0);
  ASSERT_EQ(replacement->Commit(), 0);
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

// A fault in the directory flush after the rename is no failed commit: the book is in place,
// and the fault is told apart as unconfirmed.
class FailingDirectorySync : public PosixFileSystem {
 public:
  using PosixFileSystem::PosixFileSystem;

 protected:
  int SyncDirectory(const std::string&) override { return EIO; }
};

TEST(PosixFiles, AFailedFlushOfTheDirectoryIsReported) {
  TempDir dir;
  WriteFileBytes(dir.File("phone.dat"), "old");
  FailingDirectorySync files(dir.path().string());
  std::unique_ptr<Replacement> replacement;
  ASSERT_EQ(files.CreateReplacement("phone.dat", &replacement), 0);
  size_t done = 0;
  ASSERT_EQ(replacement->file().Write(reinterpret_cast<const uint8_t*>("new"), 3, &done), 0);
  ASSERT_EQ(replacement->file().Flush(), 0);
  ASSERT_EQ(replacement->file().Close(), 0);
  EXPECT_EQ(replacement->Commit(), 0);
  EXPECT_EQ(replacement->Unconfirmed(), EIO);
  EXPECT_EQ(ReadFileBytes(dir.File("phone.dat")), "new");
}

// A file size limit (ulimit -f) below the new contents is told as EFBIG, also where a part
// was stored before it: not as a short write, which reads as a full disk. The target stays.
TEST(PosixFiles, AFileSizeLimitIsToldAsOne) {
  TempDir dir;
  WriteFileBytes(dir.File("phone.dat"), "old");
  const std::optional<int> code = InChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    PosixFileSystem files(dir.path().string());
    std::unique_ptr<Replacement> replacement;
    if (files.CreateReplacement("phone.dat", &replacement) != 0) return 11;
    const std::string bytes(10000, 'x');
    size_t done = 0;
    const int error =
        replacement->file().Write(reinterpret_cast<const uint8_t*>(bytes.data()), 10000, &done);
    replacement->Discard();
    std::unique_ptr<RecordFile> file;
    if (files.Open("plain.dat", OpenMode::Create, &file) != 0) return 12;
    const int plain = file->Write(reinterpret_cast<const uint8_t*>(bytes.data()), 10000, &done);
    return error == EFBIG && plain == EFBIG && done == 4096 ? 0 : 13;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadFileBytes(dir.File("phone.dat")), "old");
}

// A FIFO, a device, a socket or a directory, by itself or behind a symbolic link, is refused
// as access denied at once in every mode: an open must not wait for a FIFO's other end.
TEST(PosixFiles, OnlyRegularFilesOpen) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0666), 0);
  std::filesystem::create_directory(dir.File("directory"));
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, dir.File("socket").c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::filesystem::create_symlink("/dev/null", dir.File("null-link"));
  std::filesystem::create_symlink("fifo", dir.File("fifo-link"));

  PosixFileSystem files(dir.path().string());
  for (const char* name : {"fifo", "directory", "socket", "null-link", "fifo-link"}) {
    for (OpenMode mode : {OpenMode::ReadOnly, OpenMode::ReadWrite, OpenMode::Create}) {
      SCOPED_TRACE(std::string(name) + " mode " + std::to_string(static_cast<int>(mode)));
      const std::optional<int> result = InChild(
          [&] {
            std::unique_ptr<RecordFile> file;
            return files.Open(name, mode, &file);
          },
          std::chrono::seconds(2));
      ASSERT_TRUE(result.has_value()) << "the open waited";
      EXPECT_EQ(*result, EACCES);
    }
  }
  ::close(listener);

  // A regular file is read and written with a blocking descriptor.
  WriteFileBytes(dir.File("book"), "bytes");
  std::unique_ptr<RecordFile> file;
  ASSERT_EQ(files.Open("book", OpenMode::ReadWrite, &file), 0);
  int opened = -1;
  for (const std::string& fd : NamesIn("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink("/proc/self/fd/" + fd, error) == dir.File("book")) {
      opened = std::stoi(fd);
    }
  }
  ASSERT_GE(opened, 0);
  EXPECT_EQ(::fcntl(opened, F_GETFL) & O_NONBLOCK, 0);
}

std::atomic<int> g_alarms{0};
void CountAlarm(int) {
  ++g_alarms;
}

// A read or write that a signal interrupts is tried again until the owner's predicate says a
// hang-up has arrived; then it gives up with EINTR instead of waiting on.
TEST(PosixFiles, AnInterruptedCallGivesUpOnlyWhenTold) {
  struct sigaction action = {}, previous = {};
  action.sa_handler = CountAlarm;  // no SA_RESTART: a blocked call returns EINTR
  ASSERT_EQ(::sigaction(SIGALRM, &action, &previous), 0);
  for (const bool reading : {true, false}) {
    SCOPED_TRACE(reading ? "read" : "write");
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    if (!reading) {  // fill the pipe but for a part, so that a write stores a part and waits
      ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
      std::vector<uint8_t> block(4096, 'x');
      while (::write(ends[1], block.data(), block.size()) > 0) {
      }
      ::fcntl(ends[1], F_SETFL, 0);
      ASSERT_EQ(::read(ends[0], block.data(), block.size()), 4096);
    }
    int asked = 0;
    auto file = RecordFileOnDescriptor(reading ? ends[0] : ends[1], [&] { return ++asked >= 3; });
    // Should the call never give up, the other end moves data after a while, and it ends.
    std::atomic<bool> ended{false};
    std::thread rescue([other = reading ? ends[1] : ends[0], reading, &ended] {
      for (int wait = 0; wait < 300 && !ended; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (ended) return;
      std::vector<uint8_t> block(1 << 20);
      if (reading) {
        (void)!::write(other, "r", 1);
      } else {
        (void)!::read(other, block.data(), block.size());
      }
    });
    const itimerval every_20_ms = {{0, 20000}, {0, 20000}};
    ::setitimer(ITIMER_REAL, &every_20_ms, nullptr);
    std::vector<uint8_t> data(1 << 16, 'y');
    size_t done = 0;
    const int result =
        reading ? file->Read(data.data(), 1, &done) : file->Write(data.data(), data.size(), &done);
    const itimerval off = {};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ended = true;
    EXPECT_EQ(result, EINTR);
    EXPECT_EQ(asked, 3);  // tried again twice, as told
    rescue.join();
    file.reset();
    ::close(reading ? ends[1] : ends[0]);
  }
  ::sigaction(SIGALRM, &previous, nullptr);
}

// Writes `bytes` as the whole new contents of `target` and commits them; 0 or the failure.
int ReplaceWith(FileSystem& files, const std::string& target, const std::string& bytes) {
  std::unique_ptr<Replacement> replacement;
  if (const int error = files.CreateReplacement(target, &replacement)) return error;
  RecordFile& file = replacement->file();
  size_t done = 0;
  if (const int error =
          file.Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &done)) {
    return error;
  }
  if (done != bytes.size()) return ENOSPC;
  if (const int error = file.Flush()) return error;
  if (const int error = file.Close()) return error;
  return replacement->Commit();
}

// A rename keeps what the target had: owner, group, mode (set-group-ID included), extended
// attributes and ACL; and takes nothing from the directory's default ACL that the target
// lacks.
TEST(PosixReplacement, ARenamedFileKeepsOwnerGroupModeAndAttributes) {
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* name;
    bool default_acl;  // the directory gives new files an ACL
    bool access_acl;   // the target has one
  } cases[] = {
      {"attributes", false, false},
      {"an ACL", false, true},
      {"a directory's default ACL", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string book = dir.File("phone.dat");
    WriteFileBytes(book, "the old book, longer than the new");
    if (root) {
      ASSERT_EQ(::chown(book.c_str(), 1234, 5678), 0);
    }
    ASSERT_EQ(::chmod(book.c_str(), root ? 02640 : 0640), 0);
    if (::setxattr(book.c_str(), "user.note", "kept", 4, 0) != 0) {
      GTEST_SKIP() << "no user extended attributes here: " << std::strerror(errno);
    }
    if (c.access_acl) {
      const std::string acl = AclValue({{kUserObj, 6, kNoId},
                                        {kUser, 6, kNobody},
                                        {kGroupObj, 4, kNoId},
                                        {kMask, 6, kNoId},
                                        {kOther, 0, kNoId}});
      ASSERT_EQ(::setxattr(book.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0);
    }
    if (c.default_acl) {
      const std::string acl = AclValue({{kUserObj, 7, kNoId},
                                        {kUser, 7, kNobody},
                                        {kGroupObj, 5, kNoId},
                                        {kMask, 7, kNoId},
                                        {kOther, 5, kNoId}});
      ASSERT_EQ(
          ::setxattr(dir.path().c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0), 0);
    }
    const struct stat old = StatOf(book);
    const auto old_attributes = AttributesOf(book);
    ASSERT_EQ(old_attributes.count("user.note"), 1u);

    PosixFileSystem files(dir.path().string());
    ASSERT_EQ(ReplaceWith(files, "phone.dat", "new"), 0);
    const struct stat now = StatOf(book);
    EXPECT_EQ(ReadFileBytes(book), "new");
    EXPECT_NE(now.st_ino, old.st_ino);  // a new file took the place
    EXPECT_EQ(now.st_uid, old.st_uid);
    EXPECT_EQ(now.st_gid, old.st_gid);
    EXPECT_EQ(now.st_mode, old.st_mode);
    EXPECT_EQ(AttributesOf(book), old_attributes);
    EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"phone.dat"});
  }
}

// Where a rename would lose something the target has, or cannot be made, the target itself
// is written: the same inode, its links, owner and mode, and exactly the new bytes.
TEST(PosixReplacement, WritesTheTargetItselfWhereARenameWouldLoseSomething) {
  struct Case {
    const char* name;
    bool as_nobody;  // the save runs as another user than the one who owns the directory
    mode_t directory_mode;
    uid_t book_owner;  // as root: the owner given to phone.dat
    bool hard_link;
  } cases[] = {
      {"a second name", false, 0755, 0, true},
      {"a directory the user cannot write", true, 0755, kNobody, false},
      {"another's file in a sticky directory", true, 01777, 0, false},
      {"another's file the user may write", true, 0777, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.as_nobody && ::geteuid() != 0) continue;  // needs a second user
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), c.directory_mode), 0);
    const std::string book = dir.File("phone.dat");
    WriteFileBytes(book, "the old book, longer than the new");
    ASSERT_EQ(::chmod(book.c_str(), 0666), 0);
    if (c.as_nobody) {
      ASSERT_EQ(::chown(book.c_str(), c.book_owner, c.book_owner), 0);
    }
    if (c.hard_link) {
      ASSERT_EQ(::link(book.c_str(), dir.File("other.dat").c_str()), 0);
    }
    const struct stat old = StatOf(book);
    const std::set<std::string> names = NamesIn(dir.path());

    PosixFileSystem files(dir.path().string());
    const auto save = [&] { return ReplaceWith(files, "phone.dat", "new"); };
    const std::optional<int> result = c.as_nobody ? AsNobody(save) : InChild(save);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, 0);
    const struct stat now = StatOf(book);
    EXPECT_EQ(ReadFileBytes(book), "new");
    EXPECT_EQ(now.st_ino, old.st_ino);
    EXPECT_EQ(now.st_nlink, old.st_nlink);
    EXPECT_EQ(now.st_uid, old.st_uid);
    EXPECT_EQ(now.st_mode, old.st_mode);
    if (c.hard_link) {
      EXPECT_EQ(ReadFileBytes(dir.File("other.dat")), "new");
    }
    EXPECT_EQ(NamesIn(dir.path()), names);
  }
}

// What is not a writable regular file gets no replacement at all.
TEST(PosixReplacement, RefusesWhatIsNotAWritableRegularFile) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0666), 0);
  std::filesystem::create_directory(dir.File("directory"));
  WriteFileBytes(dir.File("read-only"), "old");
  ASSERT_EQ(::chmod(dir.File("read-only").c_str(), 0444), 0);
  std::filesystem::create_symlink("/dev/null", dir.File("null-link"));
  PosixFileSystem files(dir.path().string());
  // A directory is told as one (an export onto it says so); the rest is access denied.
  for (const auto& [name, error] :
       {std::pair{"fifo", EACCES}, std::pair{"directory", EISDIR}, std::pair{"read-only", EACCES},
        std::pair{"null-link", EACCES}}) {
    SCOPED_TRACE(name);
    std::unique_ptr<Replacement> replacement;
    EXPECT_EQ(files.CreateReplacement(name, &replacement), error);
  }
  EXPECT_EQ(ReadFileBytes(dir.File("read-only")), "old");
  EXPECT_EQ(NamesIn(dir.path()),
            (std::set<std::string>{"directory", "fifo", "null-link", "read-only"}));
}

// A replacement of the name itself (a folder's own files): a link at the name, or a file of
// other names, gives way to the new file; what it led to, inside or outside, is untouched.
TEST(PosixReplacement, OfTheNameReplacesALinkAndNeverWritesThroughIt) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "folder");
  WriteFileBytes(dir.File("outside"), "outside");
  WriteFileBytes(dir.File("folder/plain"), "old");
  ASSERT_EQ(::chmod(dir.File("folder/plain").c_str(), 0640), 0);
  std::filesystem::create_symlink(dir.File("outside"), dir.File("folder/to-outside"));
  std::filesystem::create_symlink("/dev/zero", dir.File("folder/to-zero"));
  std::filesystem::create_symlink(dir.File("none"), dir.File("folder/dangling"));
  ASSERT_EQ(::link(dir.File("outside").c_str(), dir.File("folder/hard").c_str()), 0);
  PosixFileSystem files(dir.File("folder"));
  for (const char* name : {"plain", "to-outside", "to-zero", "dangling", "hard"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<Replacement> replacement;
    ASSERT_EQ(files.CreateNameReplacement(name, &replacement), 0);
    size_t done = 0;
    ASSERT_EQ(replacement->file().Write(reinterpret_cast<const uint8_t*>("new"), 3, &done), 0);
    ASSERT_EQ(replacement->file().Flush(), 0);
    ASSERT_EQ(replacement->file().Close(), 0);
    ASSERT_EQ(replacement->Commit(), 0);
    struct stat info;
    ASSERT_EQ(::lstat(dir.File(std::string("folder/") + name).c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_nlink, 1u);
    EXPECT_EQ(ReadFileBytes(dir.File(std::string("folder/") + name)), "new");
  }
  EXPECT_EQ(ReadFileBytes(dir.File("outside")), "outside");
  EXPECT_FALSE(std::filesystem::exists(dir.File("none")));
  struct stat plain;
  ASSERT_EQ(::stat(dir.File("folder/plain").c_str(), &plain), 0);
  EXPECT_EQ(plain.st_mode & 07777, 0640u);  // a plain file keeps its mode, as ever
  EXPECT_EQ(NamesIn(dir.path() / "folder"),
            (std::set<std::string>{"dangling", "hard", "plain", "to-outside", "to-zero"}));
}

// The new file has no name while it is written, so a process that dies before the commit
// leaves nothing beside the book; a discard leaves nothing either.
TEST(PosixReplacement, TheNewFileHasNoNameUntilCommitted) {
  TempDir dir;
  WriteFileBytes(dir.File("phone.dat"), "old");
  PosixFileSystem files(dir.path().string());
  const std::optional<int> died = InChild([&] {
    std::unique_ptr<Replacement> replacement;
    size_t done = 0;
    if (files.CreateReplacement("phone.dat", &replacement) != 0 ||
        replacement->file().Write(reinterpret_cast<const uint8_t*>("new"), 3, &done) != 0 ||
        replacement->file().Flush() != 0 || replacement->file().Close() != 0) {
      return 1;
    }
    ::_exit(NamesIn(dir.path()) == std::set<std::string>{"phone.dat"} ? 0 : 2);
  });
  EXPECT_EQ(died, 0);
  std::unique_ptr<Replacement> replacement;
  ASSERT_EQ(files.CreateReplacement("phone.dat", &replacement), 0);
  size_t done = 0;
  ASSERT_EQ(replacement->file().Write(reinterpret_cast<const uint8_t*>("new"), 3, &done), 0);
  replacement->Discard();
  EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"phone.dat"});
  EXPECT_EQ(ReadFileBytes(dir.File("phone.dat")), "old");
}

}  // namespace
}  // namespace telvora::testing
