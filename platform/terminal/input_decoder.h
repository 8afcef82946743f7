// Turns the bytes a terminal sends into PC keys and mouse events. Pure: the caller feeds
// bytes with the time they arrived and asks for events at a given time, so that a lone
// Esc (as opposed to Esc starting a sequence or an Alt key) is decided on that clock.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "screen/input_event.h"

namespace telvora {

class InputDecoder {
 public:
  // How long an Esc waits for a following byte before it counts as the Esc key.
  static constexpr int kEscWaitMs = 50;

  // `utf8`: the terminal sends UTF-8; otherwise bytes from 128 up are Latin-1.
  explicit InputDecoder(bool utf8 = true) : utf8_(utf8) {}

  // Takes bytes that arrived at `now_ms`.
  void Feed(std::string_view bytes, uint64_t now_ms);
  // The next event that is complete by `now_ms`, if any.
  std::optional<InputEvent> Next(uint64_t now_ms);
  // Milliseconds from `now_ms` until an incomplete sequence is decided; -1 when none waits.
  int WaitMs(uint64_t now_ms) const;

 private:
  enum class Status { Done, NeedMore };
  struct Step {
    Status status;
    size_t length = 0;  // bytes consumed when Done
    std::optional<InputEvent> event;
  };
  static Step NeedMore() { return {Status::NeedMore, 0, std::nullopt}; }

  void Expire(uint64_t now_ms);
  // Decodes pending bytes; `at_end` decides incomplete sequences (their time is up).
  void Decode(bool at_end);
  Step DecodeOne(std::string_view s, bool at_end) const;
  Step DecodeEscape(std::string_view s, bool at_end) const;
  Step DecodeCsi(std::string_view s, size_t start, bool alt, bool at_end) const;
  Step DecodeSs3(std::string_view s, size_t start, bool alt, bool at_end) const;
  Step DecodeUtf8(std::string_view s, bool at_end) const;

  bool utf8_;
  std::string pending_;
  uint64_t last_byte_ms_ = 0;
  std::deque<InputEvent> ready_;
};

}  // namespace telvora
