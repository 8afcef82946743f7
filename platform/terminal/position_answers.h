// The terminal's answers to the question where its cursor is (ESC [ row ; column R), told
// apart from the keys typed around them, which go on in their order. Only answers for a
// row below the first are taken: keys of that shape (F3 with modifiers, ESC [ 1 ; m R)
// always name row 1, so the questions are asked with the cursor lower down. Pure: bytes
// come with the time they arrived.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace telvora {

struct CursorPosition {
  int row = 0;  // from 1, as the terminal gives them
  int column = 0;
  bool operator==(const CursorPosition&) const = default;
};

class PositionAnswers {
 public:
  // How long the beginning of an answer at the end of the input waits for more bytes
  // before it counts as keys.
  static constexpr int kHoldMs = 50;

  // `count` more answers are to come.
  void Expect(int count) { awaited_ += count; }
  // Answers asked for that have not come.
  int awaited() const { return awaited_; }
  // Takes bytes that arrived at `now_ms`; the keys among them are added to `keys`.
  void Feed(std::string_view bytes, uint64_t now_ms, std::string* keys);
  // The beginning of an answer held longer than kHoldMs goes to `keys` after all; the
  // time it arrived, for the decoder's own waits.
  uint64_t Expire(uint64_t now_ms, std::string* keys);
  // Milliseconds from `now_ms` until held bytes are given up; -1 when none are held.
  int WaitMs(uint64_t now_ms) const;
  // The answers come so far, in order; they are taken.
  std::vector<CursorPosition> TakeAnswers();

 private:
  // Takes `held_` apart: answers out, keys to `keys`, a beginning at its end kept.
  void Split(std::string* keys);

  int awaited_ = 0;
  std::string held_;
  uint64_t last_byte_ms_ = 0;
  std::vector<CursorPosition> answers_;
};

}  // namespace telvora
