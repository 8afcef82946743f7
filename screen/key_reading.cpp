/*
 * Waits for host events and turns Ctrl-C and hang-ups into exceptions, so callers handle only the
 * remaining events.
 */
#include "screen/key_reading.h"

#include "screen/program_stop.h"

namespace telvora {

InputEvent NextEventOrStop(Host& host) {
  // A timeout of -1 waits without limit.
  InputEvent event = *host.NextEvent(-1);
  if (event.kind == EventKind::Hangup) throw HangupStop();
  if (event.kind == EventKind::Character && event.code == kCtrlC) throw BreakStop();
  return event;
}

InputEvent NextKeyOrStop(Host& host) {
  for (;;) {
    InputEvent event = NextEventOrStop(host);
    if (event.IsKeyboard()) return event;
  }
}

}  // namespace telvora
