#include "platform/posix/lock_holder.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace telvora {

pid_t FlockHolderOf(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return 0;
  std::unique_ptr<std::FILE, decltype(&std::fclose)> list(std::fopen("/proc/locks", "re"),
                                                          &std::fclose);
  if (!list) return 0;
  // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:404986 0 EOF"; a waiter's line has "->" after
  // the number, and the device is the kernel's major and minor number in hexadecimal.
  char line[256];
  while (std::fgets(line, sizeof line, list.get()) != nullptr) {
    char type[16], kind[16], mode[16];
    int pid = 0;
    unsigned device_major = 0, device_minor = 0;
    unsigned long long inode = 0;
    if (std::sscanf(line, "%*d: %15s %15s %15s %d %x:%x:%llu", type, kind, mode, &pid,
                    &device_major, &device_minor, &inode) != 7 ||
        std::strcmp(type, "FLOCK") != 0) {
      continue;
    }
    if (device_major == major(info.st_dev) && device_minor == minor(info.st_dev) &&
        inode == info.st_ino) {
      return pid > 0 ? static_cast<pid_t>(pid) : 0;
    }
  }
  return 0;
}

}  // namespace telvora
