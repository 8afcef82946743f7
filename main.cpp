// telvora: a full-screen telephone and address book for the terminal.
#include <clocale>
#include <cstdio>

#include "platform/cups/cups_printer.h"
#include "platform/ncurses/terminal_host.h"
#include "shell/main_routine.h"

int main() {
  std::setlocale(LC_ALL, "");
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
  return result.exit_code;
}
