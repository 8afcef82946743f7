// The words after a command: flags, options with a value in each of their forms, operands,
// "--", and where the reading stops at a misuse.
#include "cli/command_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telvora {
namespace {

// Each word read as "OPTION=VALUE", or the operand alone.
std::vector<std::string> Shown(const CommandWords& read) {
  std::vector<std::string> shown;
  for (const CommandWord& word : read.words) {
    shown.push_back(word.option.empty() ? word.value : word.option + "=" + word.value);
  }
  return shown;
}

TEST(CommandWords, OptionsOperandsAndMisuses) {
  const CommandOptions known = {.flags = {"--dry-run"}, .valued = {"--format", "-o"}};
  const struct {
    std::vector<std::string> words;
    std::vector<std::string> shown;
    std::string error;
  } cases[] = {
      {{}, {}, ""},
      {{"a", "--dry-run", "b"}, {"a", "--dry-run=", "b"}, ""},
      {{"--format=csv", "--format", "vcard"}, {"--format=csv", "--format=vcard"}, ""},
      {{"--format="}, {"--format="}, ""},
      {{"--format", "--dry-run"}, {"--format=--dry-run"}, ""},  // a value, whatever it is
      {{"-oout.csv", "-o", "x", "-o=y"}, {"-o=out.csv", "-o=x", "-o==y"}, ""},
      {{"-", ""}, {"-", ""}, ""},  // standard input, and an empty word: operands
      {{"--", "--dry-run", "-x", "--"}, {"--dry-run", "-x", "--"}, ""},
      {{"a", "--frob=1", "b"}, {"a"}, "unknown option --frob"},
      {{"-x=1"}, {}, "unknown option -x"},
      {{"--dry-run=yes"}, {}, "unknown option --dry-run"},  // a flag takes no value
      {{"--formats"}, {}, "unknown option --formats"},      // no abbreviations either way
      {{"--form"}, {}, "unknown option --form"},
      {{"--output"}, {}, "unknown option --output"},  // not known to this command
      {{"a", "--format"}, {"a"}, "option --format needs a value"},
      {{"-o"}, {}, "option -o needs a value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    const CommandWords read = ReadCommandWords(c.words, known);
    EXPECT_EQ(Shown(read), c.shown);
    EXPECT_EQ(read.error, c.error);
    EXPECT_FALSE(read.help);
  }
}

// Every command knows -h and --help, wherever they stand among the options; a misuse still
// wins, and after "--" or as an option's value they are words like any other.
TEST(CommandWords, HelpIsKnownToEveryCommand) {
  struct Options {
    bool help = false;
    std::string error;
  };
  const CommandOptions known = {.flags = {"--dry-run"}, .valued = {"-o"}};
  const struct {
    std::vector<std::string> words;
    bool help;
  } cases[] = {
      {{"--help"}, true},
      {{"-h"}, true},
      {{"a", "--dry-run", "-h", "b"}, true},
      {{"--help", "--frob"}, false},  // the misuse
      {{"--", "--help"}, false},
      {{"-o", "--help"}, false},  // a file named --help
      {{"--help=yes"}, false},
      {{"-hx"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    Options options;
    EXPECT_EQ(HelpAsked(ReadCommandWords(c.words, known), &options), c.help);
    EXPECT_EQ(options.help, c.help);
  }
}

}  // namespace
}  // namespace telvora
