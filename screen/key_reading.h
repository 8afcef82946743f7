// The step every key read shares: take the next event from the host, end the program on
// the break key (Ctrl-C) or a hang-up, and turn a click into the keys it stands for where
// the screen offers clicks.
#pragma once

#include "screen/click_areas.h"
#include "screen/host.h"

namespace telvora {

// Waits for the next event of any kind; throws ProgramStop on Ctrl-C or a hang-up. While
// `clicks` is offered, a button press gives the keys it stands for, or nothing at all.
InputEvent NextEventOrStop(Host& host, ClickAreas& clicks);
// Waits for the next keyboard event, passing mouse events over.
InputEvent NextKeyOrStop(Host& host, ClickAreas& clicks);
// After a press has been taken: the button held down or clicked again meanwhile is one
// click, not several.
void SettleClick(Host& host, uint8_t button);

}  // namespace telvora
