/*
 * Turns key codes into the answers that commands test, left in LastKey or YesAnswer.
 */
#include "shell/prompts.h"

#include "screen/cp437.h"
#include "screen/key_codes.h"

namespace telvora {

KeyCode UpperKey(KeyCode code) {
  return IsTypedChar(code) ? UpperCase(static_cast<uint8_t>(code)) : code;
}

void ReadMenuLetter(Program& p) {
  p.LastKey = ' ';
  KeyCode code;
  do {
    code = p.toolkit.GetKeyCode();
  } while (code != key::kF1 && !(code >= 65 && code <= 122));
  p.LastKey = UpperKey(code);
}

void PressAnyKey(Program& p) {
  p.toolkit.PutCentered(24, 15, 2, "Press Any Key to Continue");
  p.LastKey = p.console.ReadKey();
  p.console.ClearScreen();
}

void ReadYesNo(Program& p) {
  p.YesAnswer = false;
  const KeyCode ch = p.console.ReadKey();
  if (ch == 'Y' || ch == 'y') p.YesAnswer = true;
}

}  // namespace telvora
