/*
 * Plays a script of input against a simulated clock that moves only when the program waits,
 * handing events to the event queue as they fall due.
 */
#include "platform/scripted/scripted_host.h"

#include <algorithm>

namespace telvora {

ScriptedHost::ScriptedHost(std::string directory, FileSystem* files)
    : posix_files_(std::move(directory)), files_(files ? files : &posix_files_) {}

ScriptedHost& ScriptedHost::Queue(InputEvent event, int delay_ms) {
  const uint64_t previous = script_.empty() ? now_ : script_.back().arrival_ms;
  // A negative delay counts as 0, so arrivals never decrease and the front is the next due. From
  // time 0, delays of 100 and 50 give arrivals at 100 and 150.
  script_.push_back({event, previous + static_cast<uint64_t>(std::max(delay_ms, 0))});
  return *this;
}

ScriptedHost& ScriptedHost::Type(std::string_view characters) {
  for (char c : characters) Queue(InputEvent::Char(static_cast<uint8_t>(c)));
  return *this;
}

void ScriptedHost::WaitForInput(int wait_ms) {
  if (script_.empty()) {
    if (wait_ms < 0) throw ScriptExhausted();
    now_ += static_cast<uint64_t>(wait_ms);
    return;
  }
  const uint64_t arrival = script_.front().arrival_ms;
  // A negative wait means no limit and must not reach the cast, where it would become huge. At
  // time 100 with a wait of 50, an arrival at 150 is still delivered.
  if (wait_ms >= 0 && arrival > now_ + static_cast<uint64_t>(wait_ms)) {
    now_ += static_cast<uint64_t>(wait_ms);
    return;
  }
  // An event already overdue must not turn the clock back.
  now_ = std::max(now_, arrival);
  while (!script_.empty() && script_.front().arrival_ms <= now_) {
    const InputEvent event = script_.front().event;
    script_.pop_front();
    events_.Arrive(event);
  }
}

}  // namespace telvora
