// Context help: one full-screen window showing page HelpContext of phone.hlp: the one in
// the book's directory, else the one installed with the program (Program::InstalledHelpFile).
#pragma once

#include "shell/program.h"

namespace telvora {

constexpr const char* kHelpFileName = "phone.hlp";

void ShowHelp(Program& p);

}  // namespace telvora
