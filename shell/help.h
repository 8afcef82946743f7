// Context help: one full-screen window showing page HelpContext of phone.hlp.
#pragma once

#include "shell/program.h"

namespace telvora {

constexpr const char* kHelpFileName = "phone.hlp";

void ShowHelp(Program& p);

}  // namespace telvora
