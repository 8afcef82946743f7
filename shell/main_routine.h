// The program from start-up to shut-down.
#pragma once

#include <string>

#include "shell/program.h"

namespace telvora {

struct RunResult {
  int exit_code;          // 0, a run-time error number, or 255 after the break key
  std::string stop_line;  // the line a stop wrote at the cursor, if any
};

// Runs the whole program from start-up to shut-down.
RunResult RunProgram(Program& p);

}  // namespace telvora
