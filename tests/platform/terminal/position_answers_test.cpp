// The answers to where the cursor is, told apart from keys: whole, split at every byte,
// among keys, and the keys of the same shape that must stay keys.
#include "platform/terminal/position_answers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telvora {
namespace {

struct Split {
  std::string keys;
  std::vector<CursorPosition> answers;
};

// `input` fed in pieces cut at `cuts`, all at the same moment, with `expected` answers
// awaited; then whatever is held is given up.
Split Feed(const std::string& input, int expected, std::vector<size_t> cuts = {}) {
  PositionAnswers answers;
  answers.Expect(expected);
  Split split;
  size_t at = 0;
  cuts.push_back(input.size());
  for (const size_t cut : cuts) {
    answers.Feed(std::string_view(input).substr(at, cut - at), 0, &split.keys);
    at = cut;
  }
  answers.Expire(PositionAnswers::kHoldMs, &split.keys);
  split.answers = answers.TakeAnswers();
  return split;
}

TEST(PositionAnswers, AnswersOutKeysOnInTheirOrder) {
  struct Case {
    const char* what;
    std::string input;
    int expected;
    std::string keys;
    std::vector<CursorPosition> answers;
  } cases[] = {
      {"an answer alone", "\x1b[2;5R", 1, "", {{2, 5}}},
      {"keys before, between and after", "a\x1b[2;5Rb\x1b[13;120Rc", 2, "abc", {{2, 5}, {13, 120}}},
      {"keys of escape sequences around it",
       "\x1b[A\x1b[3;6R\x1b[2~",
       1,
       "\x1b[A\x1b[2~",
       {{3, 6}}},
      {"row 1: F3 with Shift, a key", "\x1b[1;2R", 1, "\x1b[1;2R", {}},
      {"F3 without modifiers, a key", "\x1bOR\x1b[R", 1, "\x1bOR\x1b[R", {}},
      {"more answers than asked for: the rest are keys",
       "\x1b[2;5R\x1b[3;6R",
       1,
       "\x1b[3;6R",
       {{2, 5}}},
      {"none asked for: all keys", "\x1b[2;5R", 0, "\x1b[2;5R", {}},
      {"too many digits", "\x1b[123456;1R", 1, "\x1b[123456;1R", {}},
      {"no column", "\x1b[4;R", 1, "\x1b[4;R", {}},
      {"a lone Esc", "\x1b", 1, "\x1b", {}},
      {"an Esc and a beginning that never ends", "x\x1b[4;1", 1, "x\x1b[4;1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Split split = Feed(c.input, c.expected);
    EXPECT_EQ(split.keys, c.keys);
    EXPECT_EQ(split.answers, c.answers);
  }
}

TEST(PositionAnswers, AnAnswerSplitAtAnyByteIsStillOne) {
  const std::string input = "k\x1b[24;80Rm";
  for (size_t cut = 1; cut < input.size(); ++cut) {
    for (size_t second = cut; second < input.size(); ++second) {
      SCOPED_TRACE("cut at " + std::to_string(cut) + " and " + std::to_string(second));
      const Split split = Feed(input, 1, {cut, second});
      EXPECT_EQ(split.keys, "km");
      EXPECT_EQ(split.answers, (std::vector<CursorPosition>{{24, 80}}));
    }
  }
}

TEST(PositionAnswers, ABeginningIsHeldOnlyAWhile) {
  PositionAnswers answers;
  answers.Expect(1);
  std::string keys;
  answers.Feed("\x1b[5", 100, &keys);
  EXPECT_EQ(keys, "");
  EXPECT_EQ(answers.WaitMs(110), PositionAnswers::kHoldMs - 10);
  answers.Expire(100 + PositionAnswers::kHoldMs - 1, &keys);
  EXPECT_EQ(keys, "");
  EXPECT_EQ(answers.Expire(100 + PositionAnswers::kHoldMs, &keys), 100u);
  EXPECT_EQ(keys, "\x1b[5");  // an Ins key's beginning, say: it goes on as typed
  EXPECT_EQ(answers.WaitMs(200), -1);
  EXPECT_EQ(answers.awaited(), 1);
}

}  // namespace
}  // namespace telvora
