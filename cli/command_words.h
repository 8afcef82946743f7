// The words after a command of the command line (find, export, import, sync), read the one
// way these commands share: flags ("--dry-run"), options with a value ("--format=csv" or
// "--format csv"; a one-letter one also "-oFILE" or "-o FILE") and operands; "--" ends the
// options, every word after it is an operand. Every command knows -h and --help.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace telvora {

// The options a command knows, by name.
struct CommandOptions {
  std::vector<std::string_view> flags = {};   // "--dry-run": no value
  std::vector<std::string_view> valued = {};  // "--format", "-o": one value each
};

struct CommandWord {
  std::string option;  // "--format", "-o"; "" for an operand
  std::string value;   // the option's value ("" for a flag), or the operand
};

struct CommandWords {
  std::vector<CommandWord> words;  // in their order, up to the misuse where there is one
  std::string error;               // "unknown option --frob", "option --format needs a value"
  bool help = false;               // -h or --help was among the options
};

// Reads `words` by the options `known`. An unknown option is named without its value
// ("--frob=1" is "--frob"); a flag takes none ("--dry-run=yes" is unknown).
CommandWords ReadCommandWords(const std::vector<std::string>& words, const CommandOptions& known);

// A command's options that ask for its help and nothing else: where `read` has -h or
// --help and no misuse (a misuse wins, as on the program's own command line).
template <typename Options>
bool HelpAsked(const CommandWords& read, Options* options) {
  if (!read.help || !read.error.empty()) return false;
  *options = Options();
  options->help = true;
  return true;
}

// A command's options that hold nothing but the misuse `error`.
template <typename Options>
Options MisusedOptions(std::string error) {
  Options options;
  options.error = std::move(error);
  return options;
}

}  // namespace telvora
