// The entry card: the full-screen display of the entry in slot CurrentSlot, rows 2 to 10.
#pragma once

#include "shell/program.h"

namespace telvora {

void ShowEntryCard(Program& p);

}  // namespace telvora
