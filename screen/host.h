// The outside world as the program's routines see it: input events, the clock, the beep,
// files and the printer. The screen model is presented before every wait.
#pragma once

#include <cstdint>
#include <optional>

#include "screen/files.h"
#include "screen/input_event.h"
#include "screen/printer.h"
#include "screen/screen_model.h"

namespace telvora {

struct PointerPosition {
  int column;
  int row;
};

class Host {
 public:
  virtual ~Host() = default;
  // Presents the screen, then waits at most `timeout_ms` (negative: for ever) for an event.
  virtual std::optional<InputEvent> NextEvent(int timeout_ms) = 0;
  // Presents the screen, then waits at most `timeout_ms` until a keyboard event is pending,
  // discarding mouse events meanwhile. The pending event stays for NextEvent.
  virtual bool KeyPending(int timeout_ms) = 0;
  // Drops pending presses of `button` that arrived by now.
  virtual void DropPendingPresses(uint8_t button) = 0;
  // Where the pointer was last reported, if it ever was.
  virtual std::optional<PointerPosition> Pointer() = 0;

  virtual uint64_t NowMs() = 0;
  virtual void Sleep(int ms) = 0;  // presents the screen first
  virtual void Beep() = 0;

  virtual FileSystem& Files() = 0;
  virtual Printer& Print() = 0;
};

}  // namespace telvora
