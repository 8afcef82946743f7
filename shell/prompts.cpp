/*
 * Turns raw key codes into answers left in Program: LastKey for menu letters and pauses, YesAnswer
 * for questions. Menu input passes through GetKeyOrHelp and UpperKey, so callers compare against
 * one help code and capitals; PressAnyKey and ReadYesNo take the console's key as it comes.
 */
#include "shell/prompts.h"

#include <string_view>

#include "screen/click_areas.h"
#include "screen/cp437.h"
#include "screen/key_codes.h"

namespace telvora {

KeyCode UpperKey(KeyCode code) {
  return IsTypedChar(code) ? UpperCase(static_cast<uint8_t>(code)) : code;
}

KeyCode GetKeyOrHelp(Program& p) {
  const KeyCode code = p.toolkit.GetKeyCode();
  return code == key::kAlt1 ? key::kF1 : code;
}

void ReadMenuLetter(Program& p, bool question_is_help) {
  p.LastKey = ' ';
  KeyCode code;
  do {
    code = GetKeyOrHelp(p);
    if (question_is_help && code == '?') code = key::kF1;
  } while (code != key::kF1 && !(code >= 65 && code <= 122));
  // The range also admits the six characters between Z and a, such as [ (91), so LastKey need not
  // be a letter.
  p.LastKey = UpperKey(code);
}

void PressAnyKey(Program& p) {
  constexpr std::string_view kText = "Press Any Key to Continue";
  p.toolkit.PutCentered(24, 15, 2, kText);
  ClickOffer offer(p.clicks);
  const int first = Toolkit::CenteredColumn(kText);
  offer.Add(24, first, first + static_cast<int>(kText.size()) - 1, InputEvent::Char(' '));
  p.LastKey = p.console.ReadKey();
  p.console.ClearScreen();
}

void ReadYesNo(Program& p) {
  p.YesAnswer = false;
  // A left click is no answer; the right button is Esc, which answers no.
  ClickOffer offer(p.clicks);
  offer.CancelWith(InputEvent::Char(key::kEscape));
  const KeyCode ch = p.console.ReadKey();
  if (ch == 'Y' || ch == 'y') p.YesAnswer = true;
}

}  // namespace telvora
