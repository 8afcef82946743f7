// Fuzzing the terminal input decoder: random bytes in random chunks, with clock steps.
//
// Input: a list of operations, each one byte and its arguments:
//   op % 4 == 0   feed the next 1 + (op >> 2) % 16 bytes at the current time
//   op % 4 == 1   the clock moves on by the next byte's value in milliseconds
//   op % 4 == 2   the clock moves on by the Esc wait exactly
//   op % 4 == 3   the clock moves on by one millisecond less than the Esc wait
// Events are taken after every operation.
//
// Checks: every event is well-formed (a known scan code, mouse positions from 1, a button
// that exists, no hangup); the wait it asks for is never longer than the Esc wait; once the
// Esc wait has passed after the last byte, every byte has been decided; each event takes at
// least one byte; and the same bytes fed one at a time give the same events.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/terminal/input_decoder.h"

namespace telvora {
namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "decoder_fuzzer: %s\n", what);
  std::abort();
}

// The scan codes a PC keyboard gives for the keys the decoder knows.
const std::set<int>& KnownScans() {
  static const std::set<int> scans = [] {
    std::set<int> s = {3, 14, scan::kShiftTab};
    auto add = [&s](int from, int to) {
      for (int c = from; c <= to; ++c) s.insert(c);
    };
    add(16, 25);    // Alt with the top letter row
    add(30, 38);    // Alt with the home row
    add(44, 50);    // Alt with the bottom row
    add(59, 68);    // F1 to F10
    add(84, 113);   // Shift, Ctrl, Alt with F1 to F10
    add(120, 131);  // Alt with 1 to 0, - and =
    add(133, 140);  // F11, F12 and their Shift, Ctrl, Alt forms
    for (int c : {71, 72, 73, 75, 77, 79, 80, 81, 82, 83}) s.insert(c);            // cursor keys
    for (int c : {115, 116, 117, 118, 119, 132, 141, 145, 146, 147}) s.insert(c);  // Ctrl
    for (int c : {151, 152, 153, 155, 157, 159, 160, 161, 162, 163}) s.insert(c);  // Alt
    return s;
  }();
  return scans;
}

// The decoder's numeric parameters stop growing here, so no position exceeds it.
constexpr int kMaxPosition = 1000000;

void CheckEvent(const InputEvent& e) {
  switch (e.kind) {
    case EventKind::Character:
      if (e.column != 0 || e.row != 0) Fail("a character with a position");
      break;
    case EventKind::Unheld:
      if (e.code != 0 || e.column != 0 || e.row != 0) Fail("an unheld character with a value");
      break;
    case EventKind::Extended:
      if (!KnownScans().count(e.code)) Fail("an unknown scan code");
      if (e.column != 0 || e.row != 0) Fail("an extended key with a position");
      break;
    case EventKind::MouseMove:
    case EventKind::MouseButton:  // a press says where it was
      if (e.column < 1 || e.row < 1 || e.column > kMaxPosition || e.row > kMaxPosition) {
        Fail("a mouse position out of range");
      }
      if (e.kind == EventKind::MouseMove && e.code != 0) Fail("a mouse move with a code");
      if (e.kind == EventKind::MouseButton && e.code != kLeftButton && e.code != kRightButton) {
        Fail("an unknown button");
      }
      break;
    default:
      Fail("an event the decoder cannot give");
  }
}

struct Run {
  InputDecoder decoder;
  std::vector<InputEvent> events;

  void Drain(uint64_t now) {
    while (std::optional<InputEvent> e = decoder.Next(now)) {
      CheckEvent(*e);
      events.push_back(*e);
    }
    const int wait = decoder.WaitMs(now);
    if (wait < -1 || wait > InputDecoder::kEscWaitMs) Fail("a wait longer than the Esc wait");
  }
};

// A run of parameter bytes longer than the decoder's limit is cut where the chunk ends, so
// such input may decode differently when split; it is left out of the comparison.
bool HasOverlongParameters(const std::string& bytes) {
  int run = 0;
  for (char c : bytes) {
    run = (c >= 0x20 && c <= 0x3F) ? run + 1 : 0;
    if (run >= 60) return true;
  }
  return false;
}

}  // namespace
}  // namespace telvora

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using telvora::InputDecoder;
  telvora::Run whole;   // takes each chunk as it comes
  telvora::Run single;  // takes the same bytes one at a time
  uint64_t now = 0;
  std::string fed;
  size_t pos = 0;
  while (pos < size) {
    const uint8_t op = data[pos++];
    switch (op % 4) {
      case 0: {
        const size_t length = std::min<size_t>(1 + (op >> 2) % 16, size - pos);
        const std::string chunk(reinterpret_cast<const char*>(data + pos), length);
        pos += length;
        fed += chunk;
        whole.decoder.Feed(chunk, now);
        for (char c : chunk) single.decoder.Feed(std::string(1, c), now);
        break;
      }
      case 1:
        now += pos < size ? data[pos++] : 0;
        break;
      case 2:
        now += InputDecoder::kEscWaitMs;
        break;
      default:
        now += InputDecoder::kEscWaitMs - 1;
        break;
    }
    whole.Drain(now);
    single.Drain(now);
  }
  now += InputDecoder::kEscWaitMs;
  whole.Drain(now);
  single.Drain(now);
  for (telvora::Run* run : {&whole, &single}) {
    if (run->decoder.WaitMs(now) != -1) telvora::Fail("bytes left undecided after the Esc wait");
    if (run->events.size() > fed.size()) telvora::Fail("more events than bytes");
  }
  if (!telvora::HasOverlongParameters(fed) && whole.events != single.events) {
    telvora::Fail("the same bytes decode differently when split");
  }
  return 0;
}
