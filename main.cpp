// telvora: a full-screen telephone and address book for the terminal.
#include <clocale>
#include <cstdio>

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
  lock.RemoveStaleTempFilesOf(telvora::kKeptBookFileName);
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
  // What became of unsaved changes, under the stop line on the user's own screen.
  for (const std::string& notice : result.notices) {
    terminal->WriteAfterClose(notice);
    terminal->WriteAfterClose("\n");
  }
  return result.exit_code;
}
