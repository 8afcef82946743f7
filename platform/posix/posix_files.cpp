#include "platform/posix/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace telvora {
namespace {

// Reads go through a read-ahead buffer, so that loading a book of small records takes a few
// system calls instead of one per record; a write or a seek first drops what was read ahead.
class PosixRecordFile : public RecordFile {
 public:
  explicit PosixRecordFile(int fd) : fd_(fd) {}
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
        const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
        if (n < 0 && errno == EINTR) continue;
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
      const ssize_t n = ::write(fd_, data + *done, size - *done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return *done > 0 ? 0 : errno;  // a part was stored: a short write
      if (n == 0) break;
      *done += static_cast<size_t>(n);
    }
    return 0;
  }

  int Seek(uint64_t offset) override {
    next_ = end_ = 0;
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
  }

  int Flush() override { return ::fsync(fd_) != 0 ? errno : 0; }

  int Close() override {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) != 0 ? errno : 0;
  }

 private:
  static constexpr size_t kReadAhead = 64 * 1024;

  // Moves the file position back to just after what the caller has read.
  int DropReadAhead() {
    const auto unread = static_cast<off_t>(end_ - next_);
    next_ = end_ = 0;
    return unread > 0 && ::lseek(fd_, -unread, SEEK_CUR) < 0 ? errno : 0;
  }

  int fd_;
  std::vector<uint8_t> buffer_;
  size_t next_ = 0, end_ = 0;  // the unread part of buffer_
};

int Wrap(int fd, std::unique_ptr<RecordFile>* file) {
  if (fd < 0) return errno;
  *file = std::make_unique<PosixRecordFile>(fd);
  return 0;
}

}  // namespace

PosixFileSystem::PosixFileSystem(std::string directory) : directory_(std::move(directory)) {}

std::string PosixFileSystem::PathOf(const std::string& name) const {
  if (directory_.empty() || directory_ == ".") return name;
  return directory_ + "/" + name;
}

std::string PosixFileSystem::ResolvedPathOf(const std::string& name) const {
  const std::string path = PathOf(name);
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error)) return path;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  return error ? path : resolved.string();
}

bool PosixFileSystem::Exists(const std::string& name) {
  struct stat info;
  return ::lstat(PathOf(name).c_str(), &info) == 0;
}

int PosixFileSystem::Open(const std::string& name, OpenMode mode,
                          std::unique_ptr<RecordFile>* file) {
  const std::string path = PathOf(name);
  switch (mode) {
    case OpenMode::ReadOnly:
      return Wrap(::open(path.c_str(), O_RDONLY | O_CLOEXEC), file);
    case OpenMode::Create:
      return Wrap(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666), file);
    case OpenMode::ReadWrite: {
      // A file without any write permission bit is read-only for every user, root included.
      struct stat info;
      if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0222) == 0) {
        return EACCES;
      }
      return Wrap(::open(path.c_str(), O_RDWR | O_CLOEXEC), file);
    }
  }
  return EINVAL;
}

int PosixFileSystem::CreateReplacement(const std::string& target, std::string* temp_name,
                                       std::unique_ptr<RecordFile>* file) {
  const std::string final_path = ResolvedPathOf(target);
  struct stat old;
  if (::stat(final_path.c_str(), &old) == 0 && S_ISREG(old.st_mode) && (old.st_mode & 0222) == 0) {
    return EACCES;  // a read-only book is not replaced
  }
  std::string pattern = final_path + ".XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat info;
  const mode_t bits = ::stat(final_path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0666 & ~[] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
  }();
  if (::fchmod(fd, bits) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(pattern.c_str());
    return error;
  }
  *temp_name = pattern;
  *file = std::make_unique<PosixRecordFile>(fd);
  return 0;
}

int PosixFileSystem::CommitReplacement(const std::string& temp_name, const std::string& target) {
  const std::string final_path = ResolvedPathOf(target);
  if (::rename(temp_name.c_str(), final_path.c_str()) != 0) return errno;
  // Make the new directory entry itself durable.
  const std::string directory = std::filesystem::path(final_path).parent_path().string();
  SyncDirectory(directory.empty() ? "." : directory);
  return 0;
}

void PosixFileSystem::SyncDirectory(const std::string& directory) {
  // The book is in its place already; a directory that cannot be flushed changes nothing.
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

int PosixFileSystem::Remove(const std::string& name) {
  return ::unlink(name.c_str()) != 0 ? errno : 0;
}

}  // namespace telvora
