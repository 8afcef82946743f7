// Printed output: the six-line card of one entry and the form feed question.
#pragma once

#include "shell/program.h"

namespace telvora {

void PrintEntry(Program& p);
void AskFormFeed(Program& p);

}  // namespace telvora
