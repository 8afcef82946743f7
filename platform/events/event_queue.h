// The input events a host has received and not yet given to the program, and the waits
// for them. A host supplies the clock and the waiting for input (EventSource); the queue
// decides what each wait gives, so every host answers the program the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "screen/host.h"
#include "screen/input_event.h"

namespace telvora {

class EventSource {
 public:
  virtual ~EventSource() = default;
  virtual uint64_t NowMs() = 0;
  // Called as each wait begins: the host shows the screen.
  virtual void BeforeWait() = 0;
  // Waits at most `wait_ms` (negative: without limit, 0: only what is there already) for
  // input and hands what arrived to EventQueue::Arrive. It may come back sooner with
  // nothing (a signal, a redraw).
  virtual void WaitForInput(int wait_ms) = 0;
  // The queue was full and has begun to drop input: the host beeps. Once for each time the
  // queue overflows, not for each event lost.
  virtual void InputDropped() {}
};

class EventQueue {
 public:
  // At most this many events wait at once: beyond it further input is dropped (a paste of
  // megabytes would otherwise be held whole), until the program has taken all that waits.
  static constexpr size_t kMaxPending = 4096;

  explicit EventQueue(EventSource& source, std::optional<PointerPosition> pointer = std::nullopt)
      : source_(source), pointer_(pointer) {}
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  // An event from the source, now. A hang-up is not queued: from then on it ends every
  // wait and is the only event given, whatever else is pending. Into a full queue an event
  // is dropped.
  void Arrive(const InputEvent& event);

  // The waits of Host, with the same meanings.
  std::optional<InputEvent> NextEvent(int timeout_ms);
  bool KeyPending(int timeout_ms);
  void DropPendingPresses(uint8_t button);
  void Sleep(int ms);  // ends early at a hang-up
  std::optional<PointerPosition> Pointer() const { return pointer_; }

  bool HungUp() const { return hung_up_; }
  size_t size() const { return pending_.size(); }

 private:
  struct Pending {
    InputEvent event;
    uint64_t arrived_ms;
  };
  // Takes input until `ready` holds or `timeout_ms` passes (negative: no limit). False on
  // the timeout.
  template <typename Ready>
  bool WaitUntil(int timeout_ms, Ready ready);
  InputEvent Take();

  EventSource& source_;
  std::deque<Pending> pending_;
  std::optional<PointerPosition> pointer_;
  bool hung_up_ = false;
  bool dropping_ = false;  // input has been dropped since the queue last ran empty
};

}  // namespace telvora
