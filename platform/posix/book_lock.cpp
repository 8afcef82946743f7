#include "platform/posix/book_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/posix/lock_holder.h"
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

bool IsDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The book that the lock is beside: the file behind the links of `name` where that is a
// regular file, or is not there yet in a directory that is; else `name` itself. So a link to
// a device or a FIFO elsewhere, which the load refuses, makes no lock file beside it.
std::string LockedBookOf(const std::string& name) {
  const std::string target = FileBehindLink(name);
  struct stat info;
  if (::stat(target.c_str(), &info) == 0) return S_ISREG(info.st_mode) ? target : name;
  if (errno == ENOENT && IsDirectory(DirectoryOf(AbsolutePath(target)))) return target;
  return name;
}

// What a file that is no regular file is, in words.
const char* KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

// An open regular file of `path` where it is one (a link not followed), else -1. Another
// kind is not opened at all where that can be seen before (opening a device can act on it).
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

// The lock file, open, or why it cannot be used. `missing` where there is none and none can
// be made (a directory one may not write, a read-only file system).
struct LockFile {
  int fd = -1;
  bool writable = false;
  bool missing = false;
  std::string refusal;
};

LockFile OpenLockFile(const std::string& path) {
  LockFile lock;
  struct stat info;
  // Seen before the open, so that a device is never opened; and on the descriptor after it.
  if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    lock.refusal = path + " is " + KindOf(info.st_mode);
    return lock;
  }
  lock.writable = true;
  lock.fd = ::open(path.c_str(), O_RDWR | O_CREAT | kOpenFlags, 0666);
  if (lock.fd < 0 && (errno == EACCES || errno == EROFS)) {
    // Another's lock file, or a read-only disk: a read-only descriptor locks as well.
    lock.writable = false;
    lock.fd = ::open(path.c_str(), O_RDONLY | kOpenFlags);
    if (lock.fd < 0 && errno == ENOENT) {
      lock.missing = true;
      return lock;
    }
  }
  if (lock.fd < 0) {
    if (errno == ELOOP) {
      lock.refusal = path + " is a symbolic link";
    } else if (errno == EISDIR) {
      lock.refusal = path + " is a directory";
    } else {
      // EPERM: an immutable or append-only file, which not even root may write.
      lock.refusal = path + " cannot be opened to be written: " + std::strerror(errno);
    }
    return lock;
  }
  if (::fstat(lock.fd, &info) != 0) {
    lock.refusal = path + " cannot be read: " + std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    lock.refusal = path + " is " + KindOf(info.st_mode);
  }
  if (!lock.refusal.empty()) {
    ::close(lock.fd);
    lock.fd = -1;
  }
  return lock;
}

// Whether two descriptors are one file.
bool SameFile(int a, int b) {
  struct stat first, second;
  return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// Puts this process's id into the lock file, for people to read. Not where the file has
// other names: what it is linked to (the book, say) would be overwritten. Written over the
// last holder's and then cut to its length: cutting the file to nothing first frees its
// block, and the disk's journal makes that cost a third of a millisecond at every start.
void WriteHolder(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0 || info.st_nlink != 1) return;
  const std::string pid = std::to_string(::getpid()) + "\n";
  const auto length = static_cast<off_t>(pid.size());
  if (::pwrite(fd, pid.data(), pid.size(), 0) != length) {
    ::ftruncate(fd, 0);  // a part of a number would name another process
  } else if (info.st_size != length) {
    ::ftruncate(fd, length);
  }
}

}  // namespace

BookLock::~BookLock() {
  if (book_fd_ >= 0) ::close(book_fd_);
  if (fd_ >= 0) ::close(fd_);
}

std::string BookLock::LockFileOf(const std::string& name) {
  return RealPathOf(LockedBookOf(name)) + ".lock";
}

BookLock::Result BookLock::Acquire(const std::string& name, const std::vector<std::string>& kept) {
  const std::string locked = LockedBookOf(name);
  book_ = RealPathOf(locked);
  holder_ = 0;
  refusal_.clear();
  LockFile lock = OpenLockFile(book_ + ".lock");
  if (!lock.refusal.empty()) {
    refusal_ = "the book " + book_ + " cannot be locked: " + lock.refusal;
    return Result::Unavailable;
  }
  if (lock.missing) {
    // No lock file, and none can be made: the directory takes no rename either.
    lock.fd = OpenRegularFile(book_, O_RDONLY);
    if (lock.fd < 0)
      lock.fd = ::open(DirectoryOf(book_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock.fd < 0) {
      refusal_ = "the book " + book_ + " cannot be locked: no lock file can be made beside it (" +
                 std::strerror(errno) + ")";
      return Result::Unavailable;
    }
  }
  if (const Result result = Lock(lock.fd); result != Result::Held) return result;
  fd_ = lock.fd;
  if (!lock.missing) {
    if (const Result result = LockBookFile(); result != Result::Held) {
      ::close(fd_);
      fd_ = -1;
      return result;
    }
  }
  if (lock.writable) WriteHolder(fd_);
  RemoveStaleTempFiles(locked, kept);
  return Result::Held;
}

BookLock::Result BookLock::Lock(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Result::Held;
  const int error = errno;
  if (error == EWOULDBLOCK) holder_ = FlockHolderOf(fd);
  ::close(fd);
  if (error == EWOULDBLOCK) return Result::InUse;
  refusal_ = "the book " + book_ + " cannot be locked: " + std::strerror(error);
  return Result::Unavailable;
}

BookLock::Result BookLock::LockBookFile() {
  // No book yet (the load makes one), a book the load refuses, or one that cannot be read
  // (the load stops on it): the lock file alone holds it.
  const int fd = OpenRegularFile(book_, O_RDONLY);
  if (fd < 0) return Result::Held;
  if (SameFile(fd, fd_)) {  // the lock file is the book under a second name
    ::close(fd);
    return Result::Held;
  }
  const Result result = Lock(fd);
  if (result == Result::Held) book_fd_ = fd;
  return result;
}

std::string BookLock::InUseMessage() const {
  return "the book " + book_ + " is in use by " +
         (holder_ > 0 ? "process " + std::to_string(holder_) : std::string("another process"));
}

std::string BookLock::RefusalMessage() const {
  return refusal_.empty() ? InUseMessage() : refusal_;
}

void BookLock::RemoveStaleTempFiles(const std::string& locked,
                                    const std::vector<std::string>& kept) const {
  // (directory, file name) of each file of the book, all real paths.
  std::vector<std::pair<std::string, std::string>> files = {{DirectoryOf(book_), FileName(book_)}};
  for (const std::string& other : kept) {
    const std::string behind = FileBehindLink(other);
    // Named beside the book, its directory is the book's, already made real.
    const std::string path = ParentPath(behind) == ParentPath(locked)
                                 ? JoinPath(DirectoryOf(book_), FileName(behind))
                                 : RealPathOf(behind);
    files.emplace_back(DirectoryOf(path), FileName(path));
  }
  // Each directory listed once.
  for (auto file = files.begin(); file != files.end(); ++file) {
    const auto same_directory = [&](const auto& other) { return other.first == file->first; };
    if (std::none_of(files.begin(), file, same_directory)) RemoveTempFilesIn(file->first, files);
  }
}

void BookLock::RemoveTempFilesIn(const std::string& directory,
                                 const std::vector<std::pair<std::string, std::string>>& files) {
  DIR* listing = ::opendir(directory.c_str());
  if (listing == nullptr) return;
  while (const dirent* item = ::readdir(listing)) {
    const std::string name = item->d_name;
    bool stale = false;
    for (const auto& [in, file_name] : files) {
      stale = stale || (in == directory && IsTempNameOf(name, file_name));
    }
    if (!stale) continue;
    const std::string path = directory + "/" + name;
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
  }
  ::closedir(listing);
}

}  // namespace telvora
