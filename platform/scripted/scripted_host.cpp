#include "platform/scripted/scripted_host.h"

#include <algorithm>

namespace telvora {

ScriptedHost::ScriptedHost(std::string directory, FileSystem* files)
    : posix_files_(std::move(directory)), files_(files ? files : &posix_files_) {}

ScriptedHost& ScriptedHost::Queue(InputEvent event, int delay_ms) {
  queue_.push_back({event, delay_ms});
  return *this;
}

ScriptedHost& ScriptedHost::Type(std::string_view characters) {
  for (char c : characters) Queue(InputEvent::Char(static_cast<uint8_t>(c)));
  return *this;
}

InputEvent ScriptedHost::Take() {
  now_ = std::max(now_, ArrivalOfHead());
  taken_at_ = now_;
  const InputEvent event = queue_.front().event;
  queue_.pop_front();
  if (event.kind == EventKind::MouseMove) pointer_ = {event.column, event.row};
  return event;
}

std::optional<InputEvent> ScriptedHost::NextEvent(int timeout_ms) {
  if (queue_.empty()) {
    if (timeout_ms < 0) throw ScriptExhausted();
    now_ += timeout_ms;
    return std::nullopt;
  }
  if (timeout_ms >= 0 && ArrivalOfHead() > now_ + timeout_ms) {
    now_ += timeout_ms;
    return std::nullopt;
  }
  return Take();
}

bool ScriptedHost::KeyPending(int timeout_ms) {
  const uint64_t deadline = now_ + timeout_ms;
  while (!queue_.empty() && ArrivalOfHead() <= deadline) {
    const InputEvent& head = queue_.front().event;
    if (!head.IsMouse()) {
      now_ = std::max(now_, ArrivalOfHead());
      return true;
    }
    Take();
  }
  now_ = deadline;
  return false;
}

void ScriptedHost::DropPendingPresses(uint8_t button) {
  while (!queue_.empty() && ArrivalOfHead() <= now_) {
    const InputEvent& head = queue_.front().event;
    if (head.kind != EventKind::MouseButton || head.code != button) break;
    Take();
  }
}

}  // namespace telvora
