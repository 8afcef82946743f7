#include "platform/tty/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace telvora::terminal_signals {
namespace {

// Every signal whose default action ends the process (the crash signals aside, the real-time
// ones, whose numbers are known at run time, besides): the program ends as at a hang-up,
// through its own way out.
constexpr int kHangupSignals[] = {
    SIGTERM,   SIGHUP,  SIGINT,  SIGQUIT,   SIGPIPE, SIGUSR1, SIGUSR2,
    SIGALRM,   SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGTRAP, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
    SIGIO,
};
constexpr int kControlSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Room for every signal number there is.
constexpr size_t kMostHandled = _NSIG;

volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_hangup = 0;
volatile sig_atomic_t g_suspend = 0;
volatile sig_atomic_t g_continued = 0;
int g_wake_read_fd = -1;
int g_wake_write_fd = -1;

struct termios g_modes;
int g_crash_fd = STDOUT_FILENO;
volatile sig_atomic_t g_terminal_held = 0;
char g_emergency_reset[512];
size_t g_emergency_reset_length = 0;
// What a crash does after the terminal is put back.
CrashKeeper volatile g_keeper = nullptr;
void* volatile g_keeper_context = nullptr;

// The stack a fault's handler runs on: a fault of a full stack (a recursion without end)
// leaves no room on the program's own.
alignas(16) char g_fault_stack[64 * 1024];
stack_t g_previous_stack;

bool g_installed = false;
size_t g_handled = 0;
size_t g_taken = 0;  // how many of them are taken over, their previous actions recorded
int g_signal_of[kMostHandled];
struct sigaction g_previous[kMostHandled];

void OnSignal(int signal_number) {
  const int saved_errno = errno;
  switch (signal_number) {
    case SIGWINCH:
      g_resized = 1;
      break;
    case SIGTSTP:
      g_suspend = 1;
      break;
    case SIGCONT:
      g_continued = 1;
      break;
    default:
      g_hangup = 1;
      break;
  }
  const char byte = 1;
  if (g_wake_write_fd >= 0) (void)!write(g_wake_write_fd, &byte, 1);
  errno = saved_errno;
}

// A crash signal that another process sent (kill, sigqueue, tgkill): a request to end, not a
// fault. The process's own abort() and raise() come from its own pid, and are faults.
bool SentFromOutside(const siginfo_t* info) {
  return info != nullptr && info->si_code <= 0 && info->si_pid != getpid();
}

void OnFatalSignal(int signal_number, siginfo_t* info, void*) {
  if (SentFromOutside(info)) {
    OnSignal(signal_number);
    return;
  }
  // Every other signal is held off meanwhile (the action's mask): a second fault in here
  // ends the process at once, with the default action.
  if (g_terminal_held) {
    // One try: a terminal that takes no output must not keep a crashing process alive.
    (void)!write(g_crash_fd, g_emergency_reset, g_emergency_reset_length);
    tcsetattr(STDIN_FILENO, TCSANOW, &g_modes);
    g_terminal_held = 0;
  }
  if (const CrashKeeper keeper = g_keeper) keeper(g_keeper_context);
  // The process dies of the same signal, by its default action (a core dump where that is
  // set up), once this handler returns: a fault raised again by the same instruction, a
  // signal sent by the process itself by the one raised here.
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  raise(signal_number);
}

void Add(int signal_number) {
  if (g_handled < kMostHandled) g_signal_of[g_handled++] = signal_number;
}

}  // namespace

void Install() {
  if (g_installed) return;
  g_installed = true;
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
    g_wake_read_fd = fds[0];
    g_wake_write_fd = fds[1];
  }
  g_resized = 0;
  g_hangup = 0;
  g_suspend = 0;
  g_continued = 0;

  // No SA_RESTART: a write to a terminal that has stopped reading comes back with EINTR,
  // and the program can give up on it.
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  struct sigaction fatal = {};
  fatal.sa_sigaction = OnFatalSignal;
  fatal.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigfillset(&fatal.sa_mask);
  stack_t fault_stack = {};
  fault_stack.ss_sp = g_fault_stack;
  fault_stack.ss_size = sizeof g_fault_stack;
  sigaltstack(&fault_stack, &g_previous_stack);
  g_handled = 0;
  for (const int signal_number : kHangupSignals) Add(signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    Add(signal_number);
  }
  for (const int signal_number : kControlSignals) Add(signal_number);
  const size_t first_fatal = g_handled;
  for (const int signal_number : kFatalSignals) Add(signal_number);
  // One call a signal: the previous action comes back from the call that takes it over, and
  // only the signals taken so far are given back should a crash come in between.
  g_taken = 0;
  for (size_t i = 0; i < g_handled; ++i) {
    sigaction(g_signal_of[i], i < first_fatal ? &action : &fatal, &g_previous[i]);
    g_taken = i + 1;
  }
}

void Restore() {
  if (!g_installed) return;
  g_installed = false;
  g_terminal_held = 0;
  for (size_t i = 0; i < g_taken; ++i) sigaction(g_signal_of[i], &g_previous[i], nullptr);
  sigaltstack(&g_previous_stack, nullptr);
  const int read_fd = g_wake_read_fd, write_fd = g_wake_write_fd;
  g_wake_write_fd = g_wake_read_fd = -1;
  if (read_fd >= 0) close(read_fd);
  if (write_fd >= 0) close(write_fd);
}

void SetCrashReset(int fd, const termios& modes, std::string_view emergency_reset) {
  g_terminal_held = 0;
  g_modes = modes;
  g_crash_fd = fd;
  g_emergency_reset_length = std::min(emergency_reset.size(), sizeof g_emergency_reset);
  std::memcpy(g_emergency_reset, emergency_reset.data(), g_emergency_reset_length);
}

void SetCrashKeeper(CrashKeeper keeper, void* context) {
  g_keeper = nullptr;
  g_keeper_context = context;
  g_keeper = keeper;
}

void SetTerminalHeld(bool held) {
  g_terminal_held = held ? 1 : 0;
}

int WakeDescriptor() {
  return g_wake_read_fd;
}

void Drain() {
  char drain[64];
  while (g_wake_read_fd >= 0 && read(g_wake_read_fd, drain, sizeof drain) > 0) {
  }
}

bool HangupArrived() {
  return g_hangup != 0;
}

bool AnyPending() {
  return g_hangup || g_resized || g_suspend || g_continued;
}

namespace {
bool Take(volatile sig_atomic_t& flag) {
  if (!flag) return false;
  flag = 0;
  return true;
}
}  // namespace

bool TakeResize() {
  return Take(g_resized);
}

bool TakeSuspend() {
  return Take(g_suspend);
}

bool TakeContinued() {
  return Take(g_continued);
}

void StopProcess() {
  struct sigaction stop = {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours;
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t tstp, saved_mask;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, &saved_mask);
  // The whole job stops, as at Ctrl-Z on a terminal in its usual modes, and the shell
  // takes the terminal back. The stop happens before kill returns, and the SIGCONT that
  // ends it is handled before kill returns too.
  g_continued = 0;
  kill(0, SIGTSTP);
  // A process group that no shell watches (an orphaned one) has SIGTSTP discarded; the
  // program stops on its own then, to be resumed by SIGCONT.
  if (!g_continued) raise(SIGSTOP);
  sigprocmask(SIG_SETMASK, &saved_mask, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace telvora::terminal_signals
