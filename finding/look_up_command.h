// The Look-up command's own question, at the foot of the entry card.
#pragma once

#include "shell/program.h"

namespace telvora {

// Row 25 "Press  P  to Print, Any Other Key to Continue"; one raw key into LastKey,
// upper-cased; PrintRequested is true for P.
void AskPrintOrContinue(Program& p);

}  // namespace telvora
