// The command line: telvora [-d DIR | --book-dir DIR] [--colours WORD] [-h | --help]
// [-V | --version] [COMMAND [ARGUMENT ...]]. Parsing is a pure function of the words: no global
// state, no output, no file touched.
#pragma once

#include <string>
#include <vector>

namespace telvora {

struct CommandLine {
  enum class Action {
    Run,      // the full-screen program (or `command`, where one is given)
    Help,     // --help: the help text on standard output, exit 0
    Version,  // --version
    Misused,  // an unknown option or a missing argument: `error`, the usage, exit 2
  };
  Action action = Action::Run;
  std::string book_dir;              // -d DIR; empty where not given
  std::string colours;               // --colours WORD (pc, terminal, mono); empty where not given
  std::vector<std::string> command;  // a command word and its arguments, untouched
  std::string error;                 // for Misused: "unknown option --frob"
};

// The exit code of a command line that cannot be used.
constexpr int kMisusedExitCode = 2;

// The words after the program's name. Options come before the command word; "--" ends them.
// Help and version win over a book directory; a misuse anywhere wins over both. The command
// "help" is --help, and "help COMMAND" is the command with --help.
CommandLine ParseCommandLine(const std::vector<std::string>& words);

// The synopsis, for standard error after a misuse (ends with a line end).
std::string UsageText();
// The usage, the keys in short, the files and the environment variables; `book_dir` is the
// book's directory as things stand and `installed_help` the help file installed with the
// program (either may be empty: not shown).
std::string HelpText(const std::string& book_dir, const std::string& installed_help);
// "telvora 6\n"
std::string VersionText();

}  // namespace telvora
