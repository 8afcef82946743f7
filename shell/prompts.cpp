#include "shell/prompts.h"

#include "screen/cp437.h"
#include "screen/key_codes.h"

namespace telvora {

uint8_t UpperKey(uint8_t code) {
  return UpperCase(code);
}

void ReadMenuLetter(Program& p) {
  p.LastKey = ' ';
  uint8_t code;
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
  const uint8_t ch = p.console.ReadKey();
  if (ch == 'Y' || ch == 'y') p.YesAnswer = true;
}

}  // namespace telvora
