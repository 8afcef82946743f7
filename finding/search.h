// The name search shared by Look-up, Update and Delete: a name window, the list of
// matching slots and the slot number typed at "Which one ? ".
#pragma once

#include "shell/program.h"

namespace telvora {

void SearchForSlot(Program& p);
void AskSearchName(Program& p);
void ChooseMatch(Program& p);
// Reads a whole number at column,row until a line converts; an empty line gives 0.
void ReadNumberAt(Program& p, int column, int row, int16_t& variable);

}  // namespace telvora
