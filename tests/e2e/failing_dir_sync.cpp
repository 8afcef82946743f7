// Preloaded into the real binary by end-to-end tests (LD_PRELOAD): the flush of a directory
// fails with EIO, as on a disk that stops confirming its writes; every other flush is the C
// library's own.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>

extern "C" int fsync(int fd) {
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    errno = EIO;
    return -1;
  }
  using Call = int (*)(int);
  const auto real = reinterpret_cast<Call>(::dlsym(RTLD_NEXT, "fsync"));
  if (real == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  return real(fd);
}
