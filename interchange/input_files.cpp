/*
 * Opens and reads input files with a limit on their size, and words the reasons for refusing them.
 * OpenToRead checks the path and then the opened descriptor, ReadInChunks passes the bytes on
 * piece by piece, and ReadRegularFile joins the two into one string. Failures come back as text,
 * with "" for success, and a descriptor from OpenToRead is the caller's to close.
 */
#include "interchange/input_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace telvora {
namespace {

std::string NotRegular(mode_t mode) {
  return KindOfFile(mode) + ", not a regular file";
}

std::string Larger(size_t most) {
  return "larger than " + SizeText(most);
}

}  // namespace

std::string KindOfFile(mode_t mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a file";
}

std::string SizeText(size_t bytes) {
  constexpr size_t kMiB = size_t{1} << 20;
  // Only whole multiples are shown in MiB: 67108864 gives "64 MiB", 1500000 gives "1500000 bytes".
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

std::string OpenToRead(const std::string& path, Links links, size_t most, int* fd) {
  struct stat info;
  // stat looks at a link's target, lstat at the link itself, which the next check then refuses as
  // not regular.
  const int found =
      links == Links::Follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
  if (found != 0) return std::strerror(errno);
  if (!S_ISREG(info.st_mode)) return NotRegular(info.st_mode);
  if (static_cast<uint64_t>(info.st_size) > most) return Larger(most);
  // Not blocking, nor taking a terminal, should a FIFO or a device have taken its place.
  const int flags =
      O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0);
  int opened;
  do {
    opened = ::open(path.c_str(), flags);
  } while (opened < 0 && errno == EINTR);
  // With O_NOFOLLOW, a link that appeared at the path after lstat makes open fail with ELOOP; it
  // is worded as lstat's finding would be.
  if (opened < 0) return errno == ELOOP ? NotRegular(S_IFLNK) : std::strerror(errno);
  std::string why;
  // The path may name another file by now, so kind and size are checked again on the descriptor
  // itself. O_NONBLOCK was wanted only for the open and is cleared last.
  if (::fstat(opened, &info) != 0) {
    why = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    why = NotRegular(info.st_mode);
  } else if (static_cast<uint64_t>(info.st_size) > most) {
    why = Larger(most);
  } else if (const int status = ::fcntl(opened, F_GETFL);
             status < 0 || ::fcntl(opened, F_SETFL, status & ~O_NONBLOCK) != 0) {
    why = std::strerror(errno);
  }
  if (!why.empty()) {
    ::close(opened);
    return why;
  }
  *fd = opened;
  return "";
}

std::string ReadInChunks(int fd, size_t most, const std::function<bool(std::string_view)>& take) {
  char chunk[64 * 1024];
  size_t total = 0;
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::strerror(errno);
    }
    if (got == 0) return "";
    total += static_cast<size_t>(got);
    // Counted while reading too, because a pipe has no size to check beforehand and a file can
    // grow.
    if (total > most) return Larger(most);
    // A `take` that returns false ends the reading with "", the same as the end of the file; the
    // caller must know for itself that it stopped.
    if (!take(std::string_view(chunk, static_cast<size_t>(got)))) return "";
  }
}

std::string ReadRegularFile(const std::string& path, size_t most, std::string* text) {
  text->clear();
  int fd = -1;
  std::string why = OpenToRead(path, Links::Refuse, most, &fd);
  if (why.empty()) {
    why = ReadInChunks(fd, most, [text](std::string_view chunk) {
      text->append(chunk);
      return true;
    });
    ::close(fd);
  }
  // Drops what was read before a failure, so the caller gets the whole file or nothing.
  if (!why.empty()) text->clear();
  return why;
}

}  // namespace telvora
