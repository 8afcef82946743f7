/*
 * Turns signals into flags and a pipe byte that the main loop can wait on, and puts the terminal
 * back when a fatal signal kills the process. Install saves what the fatal handler needs, opens
 * the pipe and swaps the handlers in; Restore undoes this. In between, the loop waits on
 * WakeDescriptor, calls Drain, then tests HangupArrived and TakeResize.
 */
#include "platform/ncurses/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

namespace telvora::terminal_signals {
namespace {

constexpr int kHangupSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_hangup = 0;
int g_wake_read_fd = -1;
int g_wake_write_fd = -1;

struct termios g_modes;
volatile sig_atomic_t g_terminal_taken = 0;
char g_emergency_reset[512];
size_t g_emergency_reset_length = 0;

struct sigaction g_previous_hangup[std::size(kHangupSignals)];
struct sigaction g_previous_winch;
struct sigaction g_previous_fatal[std::size(kFatalSignals)];

// The flag is set before the byte is written, so a reader woken by the byte finds the flag. errno
// is kept for the code that was interrupted.
void OnSignal(int signal_number) {
  const int saved_errno = errno;
  if (signal_number == SIGWINCH) {
    g_resized = 1;
  } else {
    g_hangup = 1;
  }
  const char byte = 1;
  if (g_wake_write_fd >= 0) (void)!write(g_wake_write_fd, &byte, 1);
  errno = saved_errno;
}

void OnFatalSignal(int signal_number) {
  if (g_terminal_taken) {
    (void)!write(STDOUT_FILENO, g_emergency_reset, g_emergency_reset_length);
    tcsetattr(STDIN_FILENO, TCSANOW, &g_modes);
    // Cleared so that a second fatal signal does not write the reset again.
    g_terminal_taken = 0;
  }
  for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
    if (kFatalSignals[i] == signal_number) sigaction(signal_number, &g_previous_fatal[i], nullptr);
  }
  raise(signal_number);  // delivered with the previous action once this handler returns
}

}  // namespace

void Install(const termios& modes, std::string_view emergency_reset) {
  g_modes = modes;
  // A longer reset is cut: of 600 bytes the first 512 are kept.
  g_emergency_reset_length = std::min(emergency_reset.size(), sizeof g_emergency_reset);
  std::memcpy(g_emergency_reset, emergency_reset.data(), g_emergency_reset_length);
  g_terminal_taken = 1;

  int fds[2];
  // Non-blocking, so a full pipe cannot stall the handler and Drain ends on an empty one. On
  // failure both descriptors stay -1 and only the flags work.
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
    g_wake_read_fd = fds[0];
    g_wake_write_fd = fds[1];
  }
  g_resized = 0;
  g_hangup = 0;
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(kHangupSignals); ++i) {
    sigaction(kHangupSignals[i], &action, &g_previous_hangup[i]);
  }
  sigaction(SIGWINCH, &action, &g_previous_winch);

  struct sigaction fatal = {};
  fatal.sa_handler = OnFatalSignal;
  sigemptyset(&fatal.sa_mask);
  for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
    sigaction(kFatalSignals[i], &fatal, &g_previous_fatal[i]);
  }
}

void Restore() {
  g_terminal_taken = 0;
  for (size_t i = 0; i < std::size(kHangupSignals); ++i) {
    sigaction(kHangupSignals[i], &g_previous_hangup[i], nullptr);
  }
  sigaction(SIGWINCH, &g_previous_winch, nullptr);
  for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
    sigaction(kFatalSignals[i], &g_previous_fatal[i], nullptr);
  }
  const int read_fd = g_wake_read_fd, write_fd = g_wake_write_fd;
  g_wake_write_fd = g_wake_read_fd = -1;
  if (read_fd >= 0) close(read_fd);
  if (write_fd >= 0) close(write_fd);
}

int WakeDescriptor() {
  return g_wake_read_fd;
}

// Call before testing the flags: draining after the test could swallow the byte of a signal that
// came in between.
void Drain() {
  char drain[64];
  while (g_wake_read_fd >= 0 && read(g_wake_read_fd, drain, sizeof drain) > 0) {
  }
}

// Stays true until the next Install.
bool HangupArrived() {
  return g_hangup != 0;
}

bool TakeResize() {
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}

}  // namespace telvora::terminal_signals
