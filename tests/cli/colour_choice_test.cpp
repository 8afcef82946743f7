// The colours as the user chose them: the command line over TELVORA_COLOURS over NO_COLOR.
#include "cli/colour_choice.h"

#include <gtest/gtest.h>

namespace telvora {
namespace {

// Runs ChooseColours over a table of option, TELVORA_COLOURS and NO_COLOR values, handed in as
// arguments so that the test sets no environment variable. A null pointer is a variable that is
// not set, while "" is one set to nothing, which for NO_COLOR still gives Mono. A word
// TELVORA_COLOURS does not know counts as unset, so "bright" falls through to NO_COLOR when that
// is set and to Pc when it is not.
TEST(ColourChoice, CommandLineThenEnvironment) {
  struct Case {
    const char* what;
    const char* option;
    const char* telvora_colours;
    const char* no_color;
    ColourChoice choice;
  } cases[] = {
      {"nothing said: the PC's own", "", nullptr, nullptr, ColourChoice::Pc},
      {"--colours terminal", "terminal", nullptr, nullptr, ColourChoice::Terminal},
      {"--colours mono", "mono", nullptr, nullptr, ColourChoice::Mono},
      {"TELVORA_COLOURS=terminal", "", "terminal", nullptr, ColourChoice::Terminal},
      {"the option over TELVORA_COLOURS", "pc", "terminal", nullptr, ColourChoice::Pc},
      {"NO_COLOR set", "", nullptr, "1", ColourChoice::Mono},
      {"NO_COLOR set, empty", "", nullptr, "", ColourChoice::Mono},
      {"the option over NO_COLOR", "pc", nullptr, "1", ColourChoice::Pc},
      {"TELVORA_COLOURS over NO_COLOR", "", "terminal", "1", ColourChoice::Terminal},
      {"TELVORA_COLOURS of another word: unset", "", "Terminal\x1b[2J", nullptr, ColourChoice::Pc},
      {"TELVORA_COLOURS of another word, NO_COLOR set", "", "bright", "", ColourChoice::Mono},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ChooseColours(c.option, c.telvora_colours, c.no_color), c.choice);
  }
}

}  // namespace
}  // namespace telvora
