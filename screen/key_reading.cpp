/*
 * Filters the host's events for the key readers: keys due from a click come first, Ctrl-C and a
 * hang-up are thrown as a ProgramStop, and NextKeyOrStop drops whatever is no keyboard event.
 */
#include "screen/key_reading.h"

#include "screen/program_stop.h"

namespace telvora {

InputEvent NextEventOrStop(Host& host, ClickAreas& clicks) {
  for (;;) {
    if (std::optional<InputEvent> key = clicks.NextKey()) return *key;
    const InputEvent event = *host.NextEvent(-1);
    if (event.kind == EventKind::Hangup) throw HangupStop();
    if (event.kind == EventKind::Character && event.code == kCtrlC) throw BreakStop();
    if (event.kind != EventKind::MouseButton || !clicks.Offered()) return event;
    // The press itself is not returned; the loop goes back to NextKey for its keys.
    if (clicks.Press(event)) SettleClick(host, event.code);
  }
}

InputEvent NextKeyOrStop(Host& host, ClickAreas& clicks) {
  for (;;) {
    InputEvent event = NextEventOrStop(host, clicks);
    if (event.IsKeyboard()) return event;
  }
}

void SettleClick(Host& host, uint8_t button) {
  host.Sleep(200);
  host.DropPendingPresses(button);
}

}  // namespace telvora
