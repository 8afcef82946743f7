#include "platform/posix/save_lock.h"

#include <fcntl.h>
#include <time.h>

#include <cerrno>
#include <chrono>

namespace telvora {
namespace {

using Clock = std::chrono::steady_clock;

// The range the save and its readers lock, and beyond it the one byte of the turnstile
// that each takes on its way in: a reader that holds the turnstile while it waits makes
// the next save wait for it, so that saves in quick succession cannot keep it out. The
// ranges are the lock's own, beyond any data; the file is not written there.
constexpr off_t kTurnstile = off_t{1} << 62;

// Takes the lock of `type` on `length` bytes from `start` of `fd`'s file, trying again until
// `deadline`; 0 or the last error (EAGAIN where the other side held it throughout).
int TakeLock(int fd, short type, off_t start, off_t length, Clock::time_point deadline) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  long pause_ms = 1;
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return 0;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EACCES) return errno;
    if (Clock::now() >= deadline) return EAGAIN;
    // A signal may end the pause early: the deadline still holds.
    const struct timespec pause = {0, pause_ms * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
    if (pause_ms < 16) pause_ms *= 2;
  }
}

void LetGoOfTurnstile(int fd) {
  struct flock lock = {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kTurnstile;
  lock.l_len = 1;
  ::fcntl(fd, F_OFD_SETLK, &lock);
}

Clock::time_point After(int wait_ms) {
  return Clock::now() + std::chrono::milliseconds(wait_ms);
}

}  // namespace

int LockToRead(int fd, int wait_ms) {
  const Clock::time_point deadline = After(wait_ms);
  // Shared with other readers, as the rest: a descriptor open to be read takes no other.
  if (const int error = TakeLock(fd, F_RDLCK, kTurnstile, 1, deadline)) return error;
  const int error = TakeLock(fd, F_RDLCK, 0, kTurnstile, deadline);
  LetGoOfTurnstile(fd);
  return error;
}

bool LockToWrite(int fd, int wait_ms) {
  const Clock::time_point deadline = After(wait_ms);
  const bool turned = TakeLock(fd, F_WRLCK, kTurnstile, 1, deadline) == 0;
  const bool held = TakeLock(fd, F_WRLCK, 0, kTurnstile, deadline) == 0;
  if (turned) LetGoOfTurnstile(fd);
  return held;
}

}  // namespace telvora
