#include "platform/posix/lock_holder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace telvora {
namespace {

// The kernel's list of locks as one snapshot. The list is made afresh for each read call,
// so a list read in parts (as stdio reads it, a page at a time) can miss a line while other
// processes take and drop locks; one read into a buffer larger than the list cannot. Some
// hundred bytes a lock: a buffer too small is tried again twice as large, up to 4 MiB.
std::string LockList() {
  const int fd = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string list;
  for (size_t size = 64 * 1024; size <= 4 * 1024 * 1024; size *= 2) {
    list.resize(size);
    ssize_t got;
    do {
      got = ::pread(fd, list.data(), size, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      list.clear();
      break;
    }
    if (static_cast<size_t>(got) < size) {
      list.resize(static_cast<size_t>(got));
      break;
    }
  }
  ::close(fd);
  return list;
}

// The holder's process id on one line of the list where it is a flock lock on the file
// `info` describes, else 0.
pid_t HolderOnLine(const std::string& line, const struct stat& info) {
  // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:404986 0 EOF"; a waiter's line has "->" after
  // the number, and the device is the kernel's major and minor number in hexadecimal.
  char type[16], kind[16], mode[16];
  int pid = 0;
  unsigned device_major = 0, device_minor = 0;
  unsigned long long inode = 0;
  if (std::sscanf(line.c_str(), "%*d: %15s %15s %15s %d %x:%x:%llu", type, kind, mode, &pid,
                  &device_major, &device_minor, &inode) != 7 ||
      std::strcmp(type, "FLOCK") != 0) {
    return 0;
  }
  const bool same = device_major == major(info.st_dev) && device_minor == minor(info.st_dev) &&
                    inode == info.st_ino;
  return same && pid > 0 ? static_cast<pid_t>(pid) : 0;
}

}  // namespace

pid_t FlockHolderOf(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return 0;
  const std::string list = LockList();
  size_t at = 0;
  while (at < list.size()) {
    size_t end = list.find('\n', at);
    if (end == std::string::npos) end = list.size();
    if (const pid_t pid = HolderOnLine(list.substr(at, end - at), info)) return pid;
    at = end + 1;
  }
  return 0;
}

}  // namespace telvora
