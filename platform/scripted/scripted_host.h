// A host for tests: keys and mouse actions come from a queue, time is simulated, beeps
// are counted, printed bytes are captured, and files live in a directory of the test's.
#pragma once

#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/posix/posix_files.h"
#include "platform/scripted/scripted_printer.h"
#include "screen/host.h"

namespace telvora {

// Thrown when the program waits for a key that the script does not hold.
class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("the program waited for a key the script does not hold") {}
};

class ScriptedHost : public Host {
 public:
  // Files are taken relative to `directory`; `files` replaces the real file layer if given.
  explicit ScriptedHost(std::string directory, FileSystem* files = nullptr);

  // Queues events; `delay_ms` is simulated time after the previous event was taken.
  ScriptedHost& Queue(InputEvent event, int delay_ms = 0);
  ScriptedHost& Type(std::string_view characters);  // one Character event per byte
  ScriptedHost& Scan(uint8_t scan_code) { return Queue(InputEvent::Scan(scan_code)); }
  ScriptedHost& Enter() { return Queue(InputEvent::Char(13)); }
  ScriptedHost& Esc() { return Queue(InputEvent::Char(27)); }
  ScriptedHost& CtrlC() { return Queue(InputEvent::Char(3)); }
  size_t pending() const { return queue_.size(); }

  std::optional<InputEvent> NextEvent(int timeout_ms) override;
  bool KeyPending(int timeout_ms) override;
  void DropPendingPresses(uint8_t button) override;
  std::optional<PointerPosition> Pointer() override { return pointer_; }
  uint64_t NowMs() override { return now_; }
  void Sleep(int ms) override { now_ += ms; }
  void Beep() override { ++beeps; }
  FileSystem& Files() override { return *files_; }
  Printer& Print() override { return printer; }

  int beeps = 0;
  ScriptedPrinter printer;

 private:
  struct Pending {
    InputEvent event;
    int delay_ms;
  };
  uint64_t ArrivalOfHead() const { return taken_at_ + queue_.front().delay_ms; }
  InputEvent Take();

  std::deque<Pending> queue_;
  uint64_t now_ = 0;
  uint64_t taken_at_ = 0;  // when the last event was taken
  PointerPosition pointer_{40, 13};
  PosixFileSystem posix_files_;
  FileSystem* files_;
};

}  // namespace telvora
