// A printer fault told, not a stop: a window that says in words what failed and what to do,
// how many cards were sent and the error number for reference, until a key is pressed.
#pragma once

#include <string>
#include <vector>

#include "screen/printer.h"
#include "shell/program.h"
#include "store/run_error.h"

namespace telvora {

// A printer call that failed: its error number, where (as a stop line would give it) and
// what it met.
struct PrintFault {
  int number;
  ErrorSite site;
  int detail;
  PrinterTrouble trouble;
};

// The window's lines: what failed and what to do (wrapped), how many of `cards` cards were
// sent, and the error's reference.
std::vector<std::string> PrintFaultLines(const PrintFault& fault, int sent, int cards);

// Shows the window over the screen, waits for a key and takes the window away again.
void ShowPrintFault(Program& p, const PrintFault& fault, int sent, int cards);

}  // namespace telvora
