// The Update command's address sub-menu, below the entry card of slot CurrentSlot.
#pragma once

#include "shell/program.h"

namespace telvora {

void ChangeAddressMenu(Program& p);

}  // namespace telvora
