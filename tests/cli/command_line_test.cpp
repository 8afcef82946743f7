// The command line: what each set of words asks for, and the misuses that end with exit 2.
#include "cli/command_line.h"

#include <gtest/gtest.h>

namespace telvora {
namespace {

using Action = CommandLine::Action;

// The rows fix the rules of reading: the last -d wins, help beats version in either order, and a
// directory may be joined to -d, follow "=" or be the next word. Only the first "=" divides, so
// "--book-dir=/a=b" gives "/a=b". In "-hd" the d, last of its cluster, takes the next word as its
// argument.
TEST(CommandLine, WordsAndWhatTheyAskFor) {
  struct Case {
    std::vector<std::string> words;
    Action action;
    std::string book_dir;
  } cases[] = {
      {{}, Action::Run, ""},
      {{"-d", "/srv/book"}, Action::Run, "/srv/book"},
      {{"-d/srv/book"}, Action::Run, "/srv/book"},
      {{"--book-dir", "rel/dir"}, Action::Run, "rel/dir"},
      {{"--book-dir=/a=b"}, Action::Run, "/a=b"},
      {{"-d", "-h"}, Action::Run, "-h"},  // the argument of -d, not an option
      {{"-d", "one", "-d", "two"}, Action::Run, "two"},
      {{"-h"}, Action::Help, ""},
      {{"--help"}, Action::Help, ""},
      {{"-V"}, Action::Version, ""},
      {{"--version"}, Action::Version, ""},
      {{"-Vh"}, Action::Help, ""},
      {{"--version", "--help"}, Action::Help, ""},
      {{"-d", "/x", "--version"}, Action::Version, "/x"},
      {{"-hd", "/x"}, Action::Help, "/x"},
      {{"-d", "x", "--"}, Action::Run, "x"},
      {{"--colours", "terminal", "-d", "x"}, Action::Run, "x"},
      {{"--colours=mono", "-h"}, Action::Help, ""},
  };
  for (const Case& c : cases) {
    // Brackets show where each word begins and ends: {"-d", "one"} is traced as [-d][one], and a
    // row without words as an empty string.
    std::string shown;
    for (const std::string& word : c.words) shown += "[" + word + "]";
    SCOPED_TRACE(shown);
    const CommandLine line = ParseCommandLine(c.words);
    // The parser's own error is added to a failure, so a row wrongly taken as misused also tells
    // why.
    EXPECT_EQ(line.action, c.action) << line.error;
    EXPECT_EQ(line.book_dir, c.book_dir);
    // No row here has a command word, and a bare "--" at the end must not become one.
    EXPECT_TRUE(line.command.empty());
  }
  // The word is handed on as it was typed, with or without a command after it. Without the option
  // it is empty, which ChooseColours takes as nothing chosen.
  EXPECT_EQ(ParseCommandLine({"--colours", "terminal"}).colours, "terminal");
  EXPECT_EQ(ParseCommandLine({"--colours=pc", "export"}).colours, "pc");
  EXPECT_EQ(ParseCommandLine({}).colours, "");
}

// "help" is --help; "help COMMAND" is the command asking for its own help.
TEST(CommandLine, TheHelpCommand) {
  // "help import" is turned into the words {"import", "--help"}, so the action stays Run and the
  // command gives its own help. Only a leading "help" is turned round: after "import" it is an
  // operand and stays in its place.
  const struct {
    std::vector<std::string> words;
    Action action;
    std::vector<std::string> command;
  } cases[] = {
      {{"help"}, Action::Help, {}},
      {{"help", "help"}, Action::Help, {}},
      {{"-d", "/x", "help", "import"}, Action::Run, {"import", "--help"}},
      {{"help", "export"}, Action::Run, {"export", "--help"}},
      {{"help", "find"}, Action::Run, {"find", "--help"}},
      {{"help", "sync"}, Action::Run, {"sync", "--help"}},
      {{"import", "help"}, Action::Run, {"import", "help"}},  // a file named help
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    const CommandLine line = ParseCommandLine(c.words);
    EXPECT_EQ(line.action, c.action) << line.error;
    EXPECT_EQ(line.command, c.command);
  }
}

// The error is compared whole, because it has to name the very option or word at fault: "-hx"
// blames -x, not the cluster. After "--" even "--help" is read as a command name, and so is an
// unknown one.
TEST(CommandLine, MisusesNameWhatWasWrong) {
  struct Case {
    std::vector<std::string> words;
    std::string error;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-x"}, "unknown option -x"},
      {{"-hx"}, "unknown option -x"},
      {{"--hel"}, "unknown option --hel"},  // no abbreviations
      {{"-d"}, "option -d needs a directory"},
      {{"--book-dir"}, "option --book-dir needs a directory"},
      {{"-d", ""}, "option -d needs a directory that is not empty"},
      {{"--book-dir="}, "option --book-dir needs a directory that is not empty"},
      {{"--help=yes"}, "option --help takes no value"},
      {{"--colours"}, "option --colours needs a word"},
      {{"--colours", "bright"}, "option --colours takes pc, terminal or mono"},
      {{"--colours="}, "option --colours takes pc, terminal or mono"},
      {{"--colours=PC"}, "option --colours takes pc, terminal or mono"},
      {{"imports"}, "unknown command 'imports'"},
      {{"-"}, "unknown command '-'"},
      {{"--", "--help"}, "unknown command '--help'"},
      // A misuse anywhere wins over help and version.
      {{"--help", "--bogus"}, "unknown option --bogus"},
      {{"-V", "stray"}, "unknown command 'stray'"},
      {{"help", "frob"}, "unknown command 'frob'"},
      {{"help", "import", "export"}, "help takes one command at most"},
  };
  for (const Case& c : cases) {
    // The brackets matter most for {"-d", ""}, traced as [-d][], which would otherwise look like
    // the row where the argument is missing.
    std::string shown;
    for (const std::string& word : c.words) shown += "[" + word + "]";
    SCOPED_TRACE(shown);
    const CommandLine line = ParseCommandLine(c.words);
    // The action has to be Misused even where a valid --help or -V comes first, so the parser may
    // not stop at the first request it understands.
    EXPECT_EQ(line.action, Action::Misused);
    EXPECT_EQ(line.error, c.error);
  }
}

TEST(CommandLine, HelpTextNamesTheOptionsFilesAndEnvironment) {
  const std::string text =
      HelpText("/home/ann/.local/share/telvora", "/usr/share/telvora/phone.hlp");
  // Searching backwards from position 0 can match only at the very start, so this asks that the
  // help begin with the whole usage text.
  EXPECT_EQ(text.rfind(UsageText(), 0), 0u);
  // The last two parts end in a newline, so each path passed to HelpText has to close its line
  // with nothing after it.
  for (const char* part :
       {"--book-dir DIR", "--colours WORD", "NO_COLOR", "TELVORA_COLOURS", "--help", "--version",
        "F1", "Ctrl-C", "phone.dat", "phone.sav", "phone.hlp", "TELVORA_BOOK_DIR", "XDG_DATA_HOME",
        "~/.local/share/telvora", "PRINTER",
        "The book's directory: /home/ann/.local/share/telvora\n",
        "The installed help pages: /usr/share/telvora/phone.hlp\n"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
  // Every line fits a terminal of 80 columns.
  size_t start = 0;
  // A line's length is taken in bytes without its newline: 80 passes, 81 fails. The next search
  // starts just past the newline, so an empty line counts as 0.
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
    start = end + 1;
  }
  // With no directory known the line is left out altogether, not printed with an empty path.
  EXPECT_EQ(HelpText("", "").find("The book's directory"), std::string::npos);
}

}  // namespace
}  // namespace telvora
