// A host for tests: keys and mouse actions come from a queue, time is simulated, beeps
// are counted, printed bytes are captured, and files live in a directory of the test's.
#pragma once

#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/events/event_queue.h"
#include "platform/posix/posix_files.h"
#include "platform/scripted/scripted_printer.h"
#include "screen/host.h"

namespace telvora {

// Thrown when the program waits for a key that the script does not hold.
class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("the program waited for a key the script does not hold") {}
};

// The script is the user's side: each event arrives at its own moment of simulated time,
// whether or not the program is reading, and waits on the same event queue as the
// terminal's.
class ScriptedHost : public Host, private EventSource {
 public:
  // Files are taken relative to `directory`; `files` replaces the real file layer if given.
  explicit ScriptedHost(std::string directory, FileSystem* files = nullptr);

  // Adds events to the script; `delay_ms` is simulated time after the arrival of the
  // event before it in the script, or after now when none is left to come.
  ScriptedHost& Queue(InputEvent event, int delay_ms = 0);
  ScriptedHost& Type(std::string_view characters);  // one Character event per byte
  ScriptedHost& Scan(uint8_t scan_code) { return Queue(InputEvent::Scan(scan_code)); }
  ScriptedHost& Enter() { return Queue(InputEvent::Char(13)); }
  ScriptedHost& Esc() { return Queue(InputEvent::Char(27)); }
  ScriptedHost& CtrlC() { return Queue(InputEvent::Char(3)); }
  // A press of `button` at `column`, `row` of the screen, as the terminal reports it, a
  // moment (300 ms) after the event before: as a person clicks, not a double click.
  ScriptedHost& Click(int column, int row, uint8_t button = kLeftButton) {
    return Queue(InputEvent::Button(button, column, row), 300);
  }
  // Events not yet given to the program, arrived or still to come.
  size_t pending() const { return script_.size() + events_.size(); }

  std::optional<InputEvent> NextEvent(int timeout_ms) override {
    return events_.NextEvent(timeout_ms);
  }
  bool KeyPending(int timeout_ms) override { return events_.KeyPending(timeout_ms); }
  void DropPendingPresses(uint8_t button) override { events_.DropPendingPresses(button); }
  std::optional<PointerPosition> Pointer() override { return events_.Pointer(); }
  uint64_t NowMs() override { return now_; }
  void Sleep(int ms) override { events_.Sleep(ms); }
  void Beep() override { ++beeps; }
  FileSystem& Files() override { return *files_; }
  Printer& Print() override { return printer; }

  int beeps = 0;
  ScriptedPrinter printer;

 private:
  struct Scripted {
    InputEvent event;
    uint64_t arrival_ms;
  };
  void BeforeWait() override {}
  // Moves simulated time on to the next arrival, or by `wait_ms` if that comes first; with
  // no limit and nothing left to come, the script has run out.
  void WaitForInput(int wait_ms) override;

  std::deque<Scripted> script_;
  uint64_t now_ = 0;
  EventQueue events_{*this, PointerPosition{40, 13}};
  PosixFileSystem posix_files_;
  FileSystem* files_;
};

}  // namespace telvora
