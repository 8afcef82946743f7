// The small prompt routines every command shares.
#pragma once

#include "shell/program.h"

namespace telvora {

// One key code from GetKeyCode, Alt-1 given as F1: terminals that keep F1 for their own
// help (xfce4-terminal, GNOME Terminal) pass Alt-1 on, as Esc then 1.
KeyCode GetKeyOrHelp(Program& p);
// Waits for F1 (or Alt-1; `question_is_help`: or ?) or a typed character from 65 to 122
// and leaves it, upper-cased, in LastKey; F1 stands for each of the help keys.
void ReadMenuLetter(Program& p, bool question_is_help = false);
// "Press Any Key to Continue" on row 24 (a click on it is a key too), one raw key into
// LastKey, then a cleared screen.
void PressAnyKey(Program& p);
// One raw key: YesAnswer is true for Y or y. A left click answers nothing; the right
// button is Esc.
void ReadYesNo(Program& p);
// A typed letter a to z as its capital; every other code unchanged.
KeyCode UpperKey(KeyCode code);

}  // namespace telvora
