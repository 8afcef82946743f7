#include "platform/events/event_queue.h"

namespace telvora {

void EventQueue::Arrive(const InputEvent& event) {
  if (event.kind == EventKind::Hangup) {
    hung_up_ = true;
    return;
  }
  if (pending_.size() >= kMaxPending) {
    if (!dropping_) source_.InputDropped();
    dropping_ = true;
    return;
  }
  pending_.push_back({event, source_.NowMs()});
}

template <typename Ready>
bool EventQueue::WaitUntil(int timeout_ms, Ready ready) {
  source_.BeforeWait();
  const uint64_t deadline =
      source_.NowMs() + static_cast<uint64_t>(timeout_ms < 0 ? 0 : timeout_ms);
  for (;;) {
    source_.WaitForInput(0);
    if (ready()) return true;
    const uint64_t now = source_.NowMs();
    if (timeout_ms >= 0 && now >= deadline) return false;
    source_.WaitForInput(timeout_ms < 0 ? -1 : static_cast<int>(deadline - now));
  }
}

InputEvent EventQueue::Take() {
  const InputEvent event = pending_.front().event;
  pending_.pop_front();
  if (pending_.empty()) dropping_ = false;
  if (event.kind == EventKind::MouseMove) pointer_ = PointerPosition{event.column, event.row};
  return event;
}

std::optional<InputEvent> EventQueue::NextEvent(int timeout_ms) {
  if (!WaitUntil(timeout_ms, [this] { return hung_up_ || !pending_.empty(); })) {
    return std::nullopt;
  }
  if (hung_up_) return InputEvent::Hang();
  return Take();
}

bool EventQueue::KeyPending(int timeout_ms) {
  return WaitUntil(timeout_ms, [this] {
    while (!pending_.empty() && pending_.front().event.IsMouse()) Take();
    return hung_up_ || !pending_.empty();  // after a hang-up the next NextEvent gives it
  });
}

// Only the run of presses at the head of the queue goes: they are the button held down or
// clicked again during the pause after a press. Once another event stands between (a key,
// or a move, which the program reads as a cursor step), the user has done something else,
// and a press after it is meant.
void EventQueue::DropPendingPresses(uint8_t button) {
  source_.WaitForInput(0);
  const uint64_t now = source_.NowMs();
  while (!pending_.empty()) {
    const Pending& head = pending_.front();
    if (head.event.kind != EventKind::MouseButton || head.event.code != button ||
        head.arrived_ms > now) {
      break;
    }
    Take();
  }
}

void EventQueue::Sleep(int ms) {
  source_.BeforeWait();
  const uint64_t deadline = source_.NowMs() + static_cast<uint64_t>(ms < 0 ? 0 : ms);
  for (uint64_t now = source_.NowMs(); now < deadline && !hung_up_; now = source_.NowMs()) {
    source_.WaitForInput(static_cast<int>(deadline - now));
  }
}

}  // namespace telvora
