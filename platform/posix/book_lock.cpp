#include "platform/posix/book_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/posix/path_names.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/temp_names.h"

namespace telvora {
namespace {

constexpr int kOpenFlags = O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;

// `path` absolute, its directory's links and dots resolved.
std::string RealPathOf(const std::string& path) {
  const std::string absolute = AbsolutePath(path);
  if (absolute.empty()) return LexicallyNormal(path);  // no working directory to read
  const std::string directory = WeaklyCanonical(ParentPath(absolute));
  if (directory.empty()) return LexicallyNormal(absolute);
  return JoinPath(directory, FileName(path));
}

std::string DirectoryOf(const std::string& path) {
  const std::string directory = ParentPath(path);
  return directory.empty() ? "/" : directory;
}

// An open descriptor of `path` where it is a regular file, else -1. Another kind is not
// opened at all where that can be seen before (opening a device can act on it).
int OpenRegularFile(const std::string& path, int flags) {
  struct stat info;
  if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    errno = EINVAL;
    return -1;
  }
  const int fd = ::open(path.c_str(), flags | kOpenFlags, 0666);
  if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

// The process id that a lock file holds, where that process still exists. The holder writes
// it just after taking the lock, so an empty file is read again for a moment.
pid_t RecordedHolder(int fd) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    char text[24] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n > 0) {
      char* end = nullptr;
      const long pid = std::strtol(text, &end, 10);
      if (end == text || pid <= 0 || pid > INT32_MAX) return 0;
      const bool exists = ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
      return exists ? static_cast<pid_t>(pid) : 0;
    }
    ::usleep(5000);
  }
  return 0;
}

}  // namespace

BookLock::~BookLock() {
  if (fd_ >= 0) ::close(fd_);
}

BookLock::Result BookLock::Acquire(const std::string& name) {
  book_ = RealPathOf(FileBehindLink(name));
  const std::string lock_path = book_ + ".lock";
  bool lock_file = true;
  int fd = OpenRegularFile(lock_path, O_RDWR | O_CREAT);
  const bool writable = fd >= 0;
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    fd = OpenRegularFile(lock_path, O_RDONLY);
    if (fd < 0 && errno == ENOENT) {
      // No lock file, and none can be made: the directory takes no rename either.
      lock_file = false;
      fd = OpenRegularFile(book_, O_RDONLY);
      if (fd < 0) fd = ::open(DirectoryOf(book_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
  }
  if (fd < 0) return Result::Unavailable;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool in_use = errno == EWOULDBLOCK;
    holder_ = in_use && lock_file ? RecordedHolder(fd) : 0;
    ::close(fd);
    return in_use ? Result::InUse : Result::Unavailable;
  }
  fd_ = fd;
  if (writable) {
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd_, 0) == 0 && ::pwrite(fd_, pid.data(), pid.size(), 0) < 0) {
      ::ftruncate(fd_, 0);  // a part of a number would name another process
    }
  }
  RemoveStaleTempFiles(book_);
  return Result::Held;
}

std::string BookLock::InUseMessage() const {
  return "the book " + book_ + " is in use by " +
         (holder_ > 0 ? "process " + std::to_string(holder_) : std::string("another process"));
}

void BookLock::RemoveStaleTempFilesOf(const std::string& name) const {
  if (fd_ >= 0) RemoveStaleTempFiles(RealPathOf(FileBehindLink(name)));
}

void BookLock::RemoveStaleTempFiles(const std::string& path) const {
  const std::string directory = DirectoryOf(path);
  const std::string file_name = FileName(path);
  DIR* listing = ::opendir(directory.c_str());
  if (listing == nullptr) return;
  while (const dirent* item = ::readdir(listing)) {
    const std::string name = item->d_name;
    if (!IsTempNameOf(name, file_name)) continue;
    const std::string path = directory + "/" + name;
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
  }
  ::closedir(listing);
}

}  // namespace telvora
