// The six text field prompts: the card, a question on row 12 and the input field over
// its underscores, on the field of the entry in slot CurrentSlot.
#pragma once

#include "shell/program.h"

namespace telvora {

void EditName(Program& p);
void EditStreet(Program& p);
void EditCity(Program& p);
void EditState(Program& p);
void EditZip(Program& p);
void EditNotes(Program& p);

}  // namespace telvora
