// The program from start-up to shut-down.
#pragma once

#include <string>
#include <vector>

#include "shell/program.h"

namespace telvora {

struct RunResult {
  int exit_code;                          // 0, a run-time error number, or 255 after the break key
  std::string stop_line;                  // the line a stop wrote at the cursor, if any
  std::vector<std::string> notices = {};  // lines for after the terminal is closed
};

// Runs the whole program from start-up to shut-down. Every end but a save or the user's
// "do not save" keeps a changed book in phone.sav; running out of memory is the run-time
// error 203.
RunResult RunProgram(Program& p);

}  // namespace telvora
