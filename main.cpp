// telvora: a full-screen telephone and address book for the terminal.
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <string_view>

#include "platform/cups/cups_printer.h"
#include "platform/ncurses/terminal_host.h"
#include "platform/posix/book_lock.h"
#include "shell/main_routine.h"
#include "store/data_file.h"

int main() {
  std::setlocale(LC_ALL, "");
  // One program per book: a second copy ends here, before it draws or touches a file.
  telvora::BookLock lock;
  if (lock.Acquire(telvora::kBookFileName) == telvora::BookLock::Result::InUse) {
    std::fprintf(stderr, "telvora: %s\n", lock.InUseMessage().c_str());
    return 1;
  }
  telvora::ScreenModel screen;
  telvora::CupsPrinter printer;
  std::string error;
  auto terminal = telvora::TerminalHost::Open(screen, printer, &error);
  if (!terminal) {
    std::fprintf(stderr, "telvora: %s\n", error.c_str());
    return 1;
  }
  telvora::Program program(*terminal, screen);
  const telvora::RunResult result = telvora::RunProgram(program);
  terminal->Close(result.stop_line);
  // What became of unsaved changes, under the stop line on the user's own screen. Written
  // straight to the descriptor (stdout's stream was the terminal library's), without
  // allocating: the program may have ended for want of memory.
  auto write_all = [](std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  };
  for (const std::string& notice : result.notices) {
    write_all(notice);
    write_all("\n");
  }
  return result.exit_code;
}
