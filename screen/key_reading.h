// The step every key read shares: take the next event from the host and end the program
// on the break key (Ctrl-C) or a hang-up.
#pragma once

#include "screen/host.h"

namespace telvora {

// Waits for the next event of any kind; throws ProgramStop on Ctrl-C or a hang-up.
InputEvent NextEventOrStop(Host& host);
// Waits for the next keyboard event, passing mouse events over.
InputEvent NextKeyOrStop(Host& host);

}  // namespace telvora
