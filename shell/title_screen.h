// The title screen and the main menu: a red box over a grey cascade.
#pragma once

#include "shell/program.h"

namespace telvora {

void ShowTitle(Program& p);
void ShowMainMenu(Program& p);
void CloseFiveWindows(Program& p);

}  // namespace telvora
