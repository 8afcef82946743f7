#include "shell/commands.h"

namespace telvora {

// Not built yet: the main menu is drawn again.
void PrintCommand(Program&) {}

}  // namespace telvora
