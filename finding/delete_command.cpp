#include "shell/commands.h"

namespace telvora {

// Not built yet: the main menu is drawn again.
void DeleteCommand(Program&) {}

}  // namespace telvora
