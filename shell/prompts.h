// The small prompt routines every command shares.
#pragma once

#include "shell/program.h"

namespace telvora {

// Waits for F1 or a typed character from 65 to 122 and leaves it, upper-cased, in LastKey.
void ReadMenuLetter(Program& p);
// "Press Any Key to Continue" on row 24, one raw key into LastKey, then a cleared screen.
void PressAnyKey(Program& p);
// One raw key: YesAnswer is true for Y or y.
void ReadYesNo(Program& p);
// A typed letter a to z as its capital; every other code unchanged.
KeyCode UpperKey(KeyCode code);

}  // namespace telvora
