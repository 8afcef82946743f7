// The least expansion of a terminfo string with numbers: the writer leaves out the absolute
// move where a relative one is shorter than it could ever be, so the bound must never
// exceed what terminfo's own expansion gives, for any numbers.
#include "platform/terminal/code_table.h"

#include <gtest/gtest.h>
#include <term.h>

#include <cstring>
#include <string>

namespace telvora::testing {
namespace {

TEST(LeastExpansion, NeverMoreThanTerminfoGivesForAnyPlace) {
  struct Case {
    const char* terminal;
    const char* cup;
    size_t least;
  };
  const Case cases[] = {
      {"xterm, linux, tmux", "\x1b[%i%p1%d;%p2%dH", 6},
      {"hp", "\x1b&a%p1%dy%p2%dC", 7},
      {"widths", "\x1b[%i%p1%03d;%p2%:-2dH", 6},
      {"a precision may print nothing", "\x1b[%p1%.0d;%p2%dH", 0},
      {"vt52: characters made of numbers", "\x1bY%p1%' '%+%c%p2%' '%+%c", 0},
      {"a conditional", "\x1b[%?%p1%{0}%>%t%p1%d%;H", 0},
      {"padding", "\x1b[%i%p1%d;%p2%dH$<5>", 0},
      {"a literal percent and constants", "%%%{10}%p1%+%d;%p2%dH", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terminal);
    EXPECT_EQ(LeastExpansion(c.cup), c.least);
    for (int row = 0; row < 120; ++row) {
      for (int column = 0; column < 120; ++column) {
        const char* made = tiparm(c.cup, row, column);
        ASSERT_NE(made, nullptr);
        ASSERT_LE(LeastExpansion(c.cup), std::strlen(made)) << row << ", " << column;
      }
    }
  }
}

}  // namespace
}  // namespace telvora::testing
