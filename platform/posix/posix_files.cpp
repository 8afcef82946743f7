#include "platform/posix/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/posix/path_names.h"
#include "platform/posix/save_lock.h"
#include "platform/posix/temp_names.h"

namespace telvora {
namespace {

// Runs `call` again while a signal interrupts it, unless `interrupted` says to give up; the
// result is the last call's (-1 with errno EINTR after giving up).
template <typename Call>
auto Retrying(const Interrupted& interrupted, Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
    if (interrupted && interrupted()) {
      errno = EINTR;
      return result;
    }
  }
}

// Errors told as they are after a part of a write was stored, not as a short write (which
// reads as a full disk): a hang-up, and the file size limit of the process.
bool EndsAWrite(int error) {
  return error == EINTR || error == EFBIG;
}

int Fsync(int fd, const Interrupted& interrupted) {
  return Retrying(interrupted, [&] { return ::fsync(fd); }) != 0 ? errno : 0;
}

// An interrupted close has released the descriptor all the same: only a hang-up counts.
int CloseDescriptor(int fd, const Interrupted& interrupted) {
  if (::close(fd) == 0) return 0;
  if (errno != EINTR) return errno;
  return interrupted && interrupted() ? EINTR : 0;
}

// Writes `size` bytes at `offset`; `*written` tells how many went out before any error.
int WriteAt(int fd, uint64_t offset, const uint8_t* data, size_t size, size_t* written,
            const Interrupted& interrupted) {
  *written = 0;
  while (*written < size) {
    const ssize_t n = Retrying(interrupted, [&] {
      return ::pwrite(fd, data + *written, size - *written, static_cast<off_t>(offset + *written));
    });
    if (n < 0) return errno;
    if (n == 0) break;
    *written += static_cast<size_t>(n);
  }
  return 0;
}

// Opens `path` only where it is a regular file. Any other kind (a FIFO, a device, a socket,
// a directory) is access denied, found without waiting on it or acting on a device: the kind
// is tested before the open, the open does not block, and the descriptor is tested again.
int OpenRegular(const std::string& path, int flags, int* fd, struct stat* info,
                const Interrupted& interrupted) {
  if (::stat(path.c_str(), info) == 0 && !S_ISREG(info->st_mode)) return EACCES;
  const int opened = Retrying(interrupted, [&] {
    return ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  });
  if (opened < 0) return errno;
  int error = 0;
  if (::fstat(opened, info) != 0) {
    error = errno;
  } else if (!S_ISREG(info->st_mode)) {
    error = EACCES;
  } else if (const int status = ::fcntl(opened, F_GETFL);
             status < 0 || ::fcntl(opened, F_SETFL, status & ~O_NONBLOCK) != 0) {
    error = errno;  // blocking again, as a regular file is read and written
  }
  if (error != 0) {
    ::close(opened);
    return error;
  }
  *fd = opened;
  return 0;
}

// Reads go through a read-ahead buffer, so that loading a book of small records takes a few
// system calls instead of one per record; a write or a seek first drops what was read ahead.
class PosixRecordFile : public RecordFile {
 public:
  PosixRecordFile(int fd, Interrupted interrupted)
      : fd_(fd), interrupted_(std::move(interrupted)) {}
  ~PosixRecordFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  // The descriptor has one owner, which closes it.
  PosixRecordFile(const PosixRecordFile&) = delete;
  PosixRecordFile& operator=(const PosixRecordFile&) = delete;

  int Read(uint8_t* data, size_t size, size_t* done) override {
    *done = 0;
    while (*done < size) {
      if (next_ == end_) {
        buffer_.resize(kReadAhead);
        const ssize_t n =
            Retrying(interrupted_, [&] { return ::read(fd_, buffer_.data(), buffer_.size()); });
        if (n < 0) return errno;
        if (n == 0) break;
        next_ = 0;
        end_ = static_cast<size_t>(n);
      }
      const size_t part = std::min(end_ - next_, size - *done);
      std::memcpy(data + *done, buffer_.data() + next_, part);
      next_ += part;
      *done += part;
    }
    return 0;
  }

  int Write(const uint8_t* data, size_t size, size_t* done) override {
    if (const int error = DropReadAhead()) return error;
    *done = 0;
    while (*done < size) {
      const ssize_t n =
          Retrying(interrupted_, [&] { return ::write(fd_, data + *done, size - *done); });
      // A part was stored: a short write; but a hang-up ends the program all the same.
      if (n < 0) return *done > 0 && !EndsAWrite(errno) ? 0 : errno;
      if (n == 0) break;
      *done += static_cast<size_t>(n);
    }
    return 0;
  }

  int Seek(uint64_t offset) override {
    next_ = end_ = 0;
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
  }

  int Flush() override { return Fsync(fd_, interrupted_); }

  int Close() override {
    const int fd = fd_;
    fd_ = -1;
    return CloseDescriptor(fd, interrupted_);
  }

 private:
  // Some hundred records: a whole book in ten reads, and few pages of memory touched.
  static constexpr size_t kReadAhead = 16 * 1024;

  // Moves the file position back to just after what the caller has read.
  int DropReadAhead() {
    const auto unread = static_cast<off_t>(end_ - next_);
    next_ = end_ = 0;
    return unread > 0 && ::lseek(fd_, -unread, SEEK_CUR) < 0 ? errno : 0;
  }

  int fd_;
  Interrupted interrupted_;
  std::vector<uint8_t> buffer_;
  size_t next_ = 0, end_ = 0;  // the unread part of buffer_
};

std::string DirectoryOf(const std::string& path) {
  const std::string directory = ParentPath(path);
  return directory.empty() ? "." : directory;
}

// A fresh temporary name in the directory of `target`, which the start-up clean-up knows.
std::string TempPathBeside(const std::string& target) {
  return JoinPath(ParentPath(target), NewTempNameOf(FileName(target)));
}

// Errors of making or renaming the new file after which writing the target in place can
// still succeed: no right to write the directory (or, where it is sticky, to replace another's
// file), the target a mount point, no room for a second copy.
bool RenameImpossible(int error) {
  return error == EACCES || error == EPERM || error == EBUSY || error == ENOSPC || error == EDQUOT;
}
bool NoRoom(int error) {
  return error == ENOSPC || error == EDQUOT;
}

// The names of the extended attributes of a file (by path, or by descriptor where `fd` >= 0);
// a file system without them has none.
int AttributeNames(const std::string& path, int fd, std::vector<std::string>* names) {
  names->clear();
  std::vector<char> list;
  for (;;) {
    const ssize_t size =
        fd >= 0 ? ::flistxattr(fd, nullptr, 0) : ::listxattr(path.c_str(), nullptr, 0);
    if (size < 0) return errno == ENOTSUP ? 0 : errno;
    list.resize(static_cast<size_t>(size) + 1);
    const ssize_t got = fd >= 0 ? ::flistxattr(fd, list.data(), list.size())
                                : ::listxattr(path.c_str(), list.data(), list.size());
    if (got < 0 && errno == ERANGE) continue;  // the list grew meanwhile
    if (got < 0) return errno;
    for (size_t at = 0; at < static_cast<size_t>(got);) {
      const std::string name(list.data() + at);
      if (!name.empty()) names->push_back(name);
      at += name.size() + 1;
    }
    return 0;
  }
}

int AttributeValue(const std::string& path, int fd, const std::string& name,
                   std::vector<char>* value) {
  for (;;) {
    const ssize_t size = fd >= 0 ? ::fgetxattr(fd, name.c_str(), nullptr, 0)
                                 : ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) return errno;
    value->resize(static_cast<size_t>(size));
    const ssize_t got = fd >= 0
                            ? ::fgetxattr(fd, name.c_str(), value->data(), value->size())
                            : ::getxattr(path.c_str(), name.c_str(), value->data(), value->size());
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return errno;
    value->resize(static_cast<size_t>(got));
    return 0;
  }
}

// The permission bits a new file gets where none are given.
mode_t NewFileBits() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

// The new contents of a file. Written to a new file beside the target, unnamed until it is
// whole, which Commit links under a temporary name and renames over the target; or, where the
// rename would lose something the target has or cannot be made, into the target itself, cut to
// what was written when flushed. What has been written is kept, so that a save can turn to the
// target itself when the new file runs out of room or the rename fails.
class PosixReplacement final : public Replacement, private RecordFile {
 public:
  // `name_only`: the name `target` is replaced, whatever it leads to (see Begin).
  PosixReplacement(PosixFileSystem& owner, std::string target, bool name_only)
      : owner_(owner),
        target_(std::move(target)),
        directory_(DirectoryOf(target_)),
        name_only_(name_only) {}
  ~PosixReplacement() override { Discard(); }
  PosixReplacement(const PosixReplacement&) = delete;
  PosixReplacement& operator=(const PosixReplacement&) = delete;

  int Begin();
  RecordFile& file() override { return *this; }
  int Commit() override;
  int Unconfirmed() const override { return unconfirmed_; }
  void Discard() override;

 private:
  int Read(uint8_t*, size_t, size_t* done) override {
    *done = 0;
    return EBADF;
  }
  int Write(const uint8_t* data, size_t size, size_t* done) override;
  int Seek(uint64_t offset) override {
    position_ = offset;
    return 0;
  }
  int Flush() override;
  int Close() override;

  const Interrupted& interrupted() const { return owner_.interrupted_; }
  int CreateNewFile();
  // Gives the new file the target's owner, group, extended attributes and mode, or fails.
  int CopyAttributes();
  int CopyExtendedAttributes();
  // Links the unnamed new file under a temporary name beside the target.
  int NameNewFile();
  void DropNewFile();
  int OpenTarget();
  // Turns from the new file to the target itself, writing into it what was written so far.
  int TurnToTarget();
  // Cuts the target to what was written and flushes it.
  int FinishInPlace();

  PosixFileSystem& owner_;
  const std::string target_;
  const std::string directory_;
  const bool name_only_;
  struct stat old_ = {};
  bool old_exists_ = false;
  bool in_place_ = false;
  int fd_ = -1;
  bool unnamed_ = false;   // the new file has no name yet
  std::string temp_path_;  // the new file's name, where it has one
  bool closed_ = false;
  bool finished_ = false;
  int unconfirmed_ = 0;         // the directory's flush after the rename failed with it
  std::vector<uint8_t> image_;  // everything written so far
  uint64_t position_ = 0;
};

int PosixReplacement::Begin() {
  const int found = name_only_ ? ::lstat(target_.c_str(), &old_) : ::stat(target_.c_str(), &old_);
  if (found == 0 && name_only_ && (S_ISLNK(old_.st_mode) || old_.st_nlink != 1)) {
    // A link or a file of other names: a new file takes the name, the rest is left alone.
    old_ = {};
  } else if (found == 0) {
    // A read-only book is not replaced; nor is anything but a regular file.
    if (S_ISDIR(old_.st_mode)) return EISDIR;
    if (!S_ISREG(old_.st_mode) || (old_.st_mode & 0222) == 0) return EACCES;
    old_exists_ = true;
  } else if (errno != ENOENT) {
    return errno;
  }
  if (old_exists_ && old_.st_nlink != 1) {
    in_place_ = true;  // a rename would part the target from its other names
    return OpenTarget();
  }
  int error = CreateNewFile();
  // A new file that cannot have all the target has would lose it.
  if (error == 0 && old_exists_ && CopyAttributes() != 0) error = EPERM;
  if (error == 0) return 0;
  DropNewFile();
  if (!old_exists_ || !RenameImpossible(error)) return error;
  in_place_ = true;
  return OpenTarget();
}

int PosixReplacement::CreateNewFile() {
  fd_ = Retrying(interrupted(),
                 [&] { return ::open(directory_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666); });
  if (fd_ >= 0) {
    // Linking it needs /proc; without that the new file is made with a name.
    if (::access(("/proc/self/fd/" + std::to_string(fd_)).c_str(), F_OK) == 0) {
      unnamed_ = true;
      return 0;
    }
    ::close(fd_);
    fd_ = -1;
  } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    return errno;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = TempPathBeside(target_);
    fd_ = Retrying(interrupted(), [&] {
      return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    });
    if (fd_ >= 0) {
      temp_path_ = path;
      return ::fchmod(fd_, NewFileBits()) != 0 ? errno : 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int PosixReplacement::CopyAttributes() {
  struct stat now;
  if (::fstat(fd_, &now) != 0) return errno;
  if ((now.st_uid != old_.st_uid || now.st_gid != old_.st_gid) &&
      ::fchown(fd_, old_.st_uid, old_.st_gid) != 0) {
    return errno;
  }
  if (const int error = CopyExtendedAttributes()) return error;
  if (::fchmod(fd_, old_.st_mode & 07777) != 0) return errno;
  // Bits the system drops silently (set-group-ID outside one's groups) count as a failure.
  if (::fstat(fd_, &now) != 0) return errno;
  if (now.st_uid != old_.st_uid || now.st_gid != old_.st_gid ||
      (now.st_mode & 07777) != (old_.st_mode & 07777)) {
    return EPERM;
  }
  return 0;
}

int PosixReplacement::CopyExtendedAttributes() {
  std::vector<std::string> old_names, new_names;
  if (const int error = AttributeNames(target_, -1, &old_names)) return error;
  if (const int error = AttributeNames("", fd_, &new_names)) return error;
  // What the new file got from its directory (a default ACL) and the target lacks.
  for (const std::string& name : new_names) {
    if (std::find(old_names.begin(), old_names.end(), name) == old_names.end() &&
        ::fremovexattr(fd_, name.c_str()) != 0) {
      return errno;
    }
  }
  std::vector<char> value, present;
  for (const std::string& name : old_names) {
    if (const int error = AttributeValue(target_, -1, name, &value)) return error;
    if (AttributeValue("", fd_, name, &present) == 0 && present == value) continue;
    if (::fsetxattr(fd_, name.c_str(), value.data(), value.size(), 0) != 0) return errno;
  }
  return 0;
}

int PosixReplacement::Write(const uint8_t* data, size_t size, size_t* done) {
  *done = 0;
  if (fd_ < 0 || closed_ || finished_) return EBADF;
  const auto keep = [&](size_t count) {
    if (image_.size() < position_ + count) image_.resize(position_ + count);
    std::copy(data, data + count, image_.begin() + static_cast<ptrdiff_t>(position_));
  };
  size_t written = 0;
  int error = WriteAt(fd_, position_, data, size, &written, interrupted());
  if (error != 0 && !in_place_ && NoRoom(error) && old_exists_) {
    keep(size);
    if ((error = TurnToTarget()) != 0) return error;
    written = size;
  } else {
    keep(written);
  }
  position_ += written;
  *done = written;
  return written > 0 && !EndsAWrite(error) ? 0 : error;  // a part was stored: a short write
}

int PosixReplacement::Flush() {
  if (fd_ < 0 || closed_ || finished_) return EBADF;
  if (!in_place_) {
    const int error = Fsync(fd_, interrupted());
    if (error == 0 || !NoRoom(error) || !old_exists_) return error;
    if (const int turned = TurnToTarget()) return turned;
  }
  return FinishInPlace();
}

int PosixReplacement::Close() {
  if (fd_ < 0 || closed_ || finished_) return EBADF;
  closed_ = true;
  if (!in_place_) return 0;  // the new file stays open until Commit has put it in place
  const int fd = fd_;
  fd_ = -1;
  return CloseDescriptor(fd, interrupted());
}

int PosixReplacement::Commit() {
  if (!closed_ || finished_) return EINVAL;
  finished_ = true;
  if (in_place_) return 0;
  // The temporary name lives from the link to the rename only; a start that finds one left
  // by a killed save removes it.
  int error = unnamed_ ? NameNewFile() : 0;
  if (error == 0 && ::rename(temp_path_.c_str(), target_.c_str()) != 0) error = errno;
  if (error == 0) {
    // The new file is in place from here: what fails now is no failure of the replacement.
    temp_path_.clear();
    const int closed = CloseDescriptor(fd_, interrupted());
    fd_ = -1;
    const int synced = owner_.SyncDirectory(directory_);
    unconfirmed_ = closed != 0 && closed != EINTR ? closed : synced;
    return 0;
  }
  DropNewFile();
  if (!old_exists_ || !RenameImpossible(error)) return error;
  // A mount point, or a sticky directory: the target itself takes the book.
  if ((error = TurnToTarget()) == 0) error = FinishInPlace();
  if (fd_ >= 0) {
    const int closed = CloseDescriptor(fd_, interrupted());
    fd_ = -1;
    if (error == 0) error = closed;
  }
  return error;
}

void PosixReplacement::Discard() {
  if (finished_) return;
  finished_ = true;
  if (in_place_) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  } else {
    DropNewFile();
  }
}

int PosixReplacement::NameNewFile() {
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = TempPathBeside(target_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temp_path_ = path;
      unnamed_ = false;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

void PosixReplacement::DropNewFile() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
  temp_path_.clear();
  unnamed_ = false;
}

int PosixReplacement::OpenTarget() {
  struct stat info;
  const int error =
      OpenRegular(target_, O_RDWR | (name_only_ ? O_NOFOLLOW : 0), &fd_, &info, interrupted());
  // Held until the descriptor is closed, after the flush: no reader sees the file between.
  if (error == 0) LockToWrite(fd_);
  return error;
}

int PosixReplacement::TurnToTarget() {
  DropNewFile();
  in_place_ = true;
  if (const int error = OpenTarget()) return error;
  size_t written = 0;
  const int error = WriteAt(fd_, 0, image_.data(), image_.size(), &written, interrupted());
  if (error != 0) return error;
  return written == image_.size() ? 0 : ENOSPC;
}

int PosixReplacement::FinishInPlace() {
  const auto length = static_cast<off_t>(image_.size());
  if (Retrying(interrupted(), [&] { return ::ftruncate(fd_, length); }) != 0) return errno;
  return Fsync(fd_, interrupted());
}

std::string FileBehindLink(const std::string& path) {
  std::string current = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat info;
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    const std::string next = ReadSymlink(current);
    if (next.empty()) return current;
    current = LexicallyNormal(JoinPath(ParentPath(current), next));
  }
  return current;
}

std::unique_ptr<RecordFile> RecordFileOnDescriptor(int fd, Interrupted interrupted) {
  return std::make_unique<PosixRecordFile>(fd, std::move(interrupted));
}

PosixFileSystem::PosixFileSystem(std::string directory, Interrupted interrupted)
    : directory_(std::move(directory)), interrupted_(std::move(interrupted)) {}

std::string PosixFileSystem::PathOf(const std::string& name) const {
  if (directory_.empty() || directory_ == "." || name.starts_with('/')) return name;
  return directory_ + "/" + name;
}

bool PosixFileSystem::Exists(const std::string& name) {
  struct stat info;
  return ::lstat(PathOf(name).c_str(), &info) == 0;
}

int PosixFileSystem::Open(const std::string& name, OpenMode mode,
                          std::unique_ptr<RecordFile>* file) {
  if (whole_files_only_ && mode == OpenMode::Create) return EROFS;
  int flags = O_RDONLY;
  if (mode == OpenMode::ReadWrite) flags = O_RDWR;
  if (mode == OpenMode::Create) flags = O_RDWR | O_CREAT | O_TRUNC;
  int fd = -1;
  struct stat info;
  if (const int error = OpenRegular(PathOf(name), flags, &fd, &info, interrupted_)) return error;
  // A file without any write permission bit is read-only for every user, root included.
  if (mode == OpenMode::ReadWrite && (info.st_mode & 0222) == 0) {
    ::close(fd);
    return EACCES;
  }
  if (whole_files_only_) {
    if (const int error = LockToRead(fd)) {
      ::close(fd);
      save_outlasted_ = error == EAGAIN;
      return error;
    }
  }
  *file = std::make_unique<PosixRecordFile>(fd, interrupted_);
  return 0;
}

int PosixFileSystem::CreateReplacement(const std::string& target,
                                       std::unique_ptr<Replacement>* replacement) {
  if (whole_files_only_) return EROFS;
  auto made = std::make_unique<PosixReplacement>(*this, FileBehindLink(PathOf(target)), false);
  if (const int error = made->Begin()) return error;
  *replacement = std::move(made);
  return 0;
}

int PosixFileSystem::CreateNameReplacement(const std::string& target,
                                           std::unique_ptr<Replacement>* replacement) {
  if (whole_files_only_) return EROFS;
  auto made = std::make_unique<PosixReplacement>(*this, PathOf(target), true);
  if (const int error = made->Begin()) return error;
  *replacement = std::move(made);
  return 0;
}

int PosixFileSystem::SyncDirectory(const std::string& directory) {
  // A directory this process may not read cannot be flushed by it; the rename stands.
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  int error = Fsync(fd, interrupted_);
  if (error == EINVAL) error = 0;  // a file system without flushes of directories
  ::close(fd);
  return error;
}

int PosixFileSystem::Remove(const std::string& name) {
  if (whole_files_only_) return EROFS;
  return ::unlink(PathOf(name).c_str()) != 0 ? errno : 0;
}

int PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  if (whole_files_only_) return EROFS;
  return ::rename(PathOf(from).c_str(), PathOf(to).c_str()) != 0 ? errno : 0;
}

}  // namespace telvora
