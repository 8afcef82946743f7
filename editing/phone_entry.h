// The telephone numbers, typed digit by digit into a template on row 14.
#pragma once

#include "shell/program.h"

namespace telvora {

void EditPhones(Program& p);
void ReadDigit(Program& p);
void ReadDigitOrEnter(Program& p);

}  // namespace telvora
