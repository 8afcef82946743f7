// The one way the program ends early: a run-time error stop or the break key.
// It unwinds to the main routine, which writes `line` at the cursor and exits with `exit_code`.
// Nothing is saved or restored on the way.
#pragma once

#include <string>

namespace telvora {

struct ProgramStop {
  int exit_code;
  std::string line;  // written on the console at the cursor; may be empty
};

constexpr int kBreakExitCode = 255;

inline ProgramStop BreakStop() {
  return ProgramStop{kBreakExitCode, "^C\r\n"};
}
// SIGTERM and SIGHUP end the program like the break key, without writing anything.
inline ProgramStop HangupStop() {
  return ProgramStop{kBreakExitCode, ""};
}

}  // namespace telvora
