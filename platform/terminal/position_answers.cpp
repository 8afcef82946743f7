#include "platform/terminal/position_answers.h"

namespace telvora {
namespace {

// Digits of a row or a column beyond this many make no answer.
constexpr size_t kMaxDigits = 5;

enum class Match { No, Partial, Whole };

// Whether `text` starts with an answer for a row above 1, ESC [ row ; column R; its length
// where it does.
Match AnswerAt(std::string_view text, CursorPosition* position, size_t* length) {
  static constexpr std::string_view kStart = "\x1b[";
  if (text.size() < kStart.size()) return kStart.starts_with(text) ? Match::Partial : Match::No;
  if (!text.starts_with(kStart)) return Match::No;
  int numbers[2] = {0, 0};
  size_t at = kStart.size();
  for (int part = 0; part < 2; ++part) {
    const size_t first = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      if (at - first == kMaxDigits) return Match::No;
      numbers[part] = numbers[part] * 10 + (text[at++] - '0');
    }
    if (at == text.size()) return Match::Partial;
    const char end = part == 0 ? ';' : 'R';
    if (at == first || text[at] != end) return Match::No;
    if (part == 0 && numbers[0] < 2) return Match::No;  // a key, or no answer of ours
    ++at;
  }
  *position = {numbers[0], numbers[1]};
  *length = at;
  return Match::Whole;
}

}  // namespace

void PositionAnswers::Feed(std::string_view bytes, uint64_t now_ms, std::string* keys) {
  if (bytes.empty()) return;
  held_.append(bytes);
  last_byte_ms_ = now_ms;
  Split(keys);
}

uint64_t PositionAnswers::Expire(uint64_t now_ms, std::string* keys) {
  if (held_.empty() || now_ms < last_byte_ms_ + kHoldMs) return now_ms;
  keys->append(held_);
  held_.clear();
  return last_byte_ms_;
}

int PositionAnswers::WaitMs(uint64_t now_ms) const {
  if (held_.empty()) return -1;
  const uint64_t due = last_byte_ms_ + kHoldMs;
  return due > now_ms ? static_cast<int>(due - now_ms) : 0;
}

std::vector<CursorPosition> PositionAnswers::TakeAnswers() {
  std::vector<CursorPosition> answers;
  answers.swap(answers_);
  return answers;
}

void PositionAnswers::Split(std::string* keys) {
  size_t at = 0;
  while (at < held_.size() && awaited_ > 0) {
    const size_t escape = held_.find('\x1b', at);
    if (escape == std::string::npos) break;
    keys->append(held_, at, escape - at);
    at = escape;
    CursorPosition position;
    size_t length = 0;
    const Match match = AnswerAt(std::string_view(held_).substr(at), &position, &length);
    if (match == Match::Partial) {
      held_.erase(0, at);  // the rest may come with the next bytes
      return;
    }
    if (match == Match::Whole) {
      answers_.push_back(position);
      --awaited_;
      at += length;
    } else {
      keys->push_back(held_[at++]);
    }
  }
  keys->append(held_, at);
  held_.clear();
}

}  // namespace telvora
