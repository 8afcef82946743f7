/*
 * Reads the program's words from left to right into one CommandLine, and builds the usage, help
 * and version texts. Options are taken until a command word or "--"; the first misuse ends the
 * reading at once, and its result carries only the error. Help and version are just noted on the
 * way and become the action at the end, once the command word has been checked too. A command's
 * arguments are passed on unread, except those of "help", which is rewritten here as --help or as
 * another command with --help.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <string_view>

#include "cli/colour_choice.h"
#include "cli/visible_text.h"

#ifndef TELVORA_VERSION
// A build that defines its own has to give a quoted string, which VersionText can join.
#define TELVORA_VERSION "unknown"
#endif

namespace telvora {
namespace {

// The command words the program knows; the words after one are its own, not options.
const std::vector<std::string_view>& Commands() {
  // The views point at string literals, so they stay valid for the whole run. A command word
  // missing from this list is refused before its arguments are looked at.
  static const std::vector<std::string_view> commands = {"export", "import", "find", "sync",
                                                         "help"};
  return commands;
}

CommandLine Misused(std::string error) {
  // Starts from a fresh CommandLine, so a directory or colour word read before the misuse is
  // dropped.
  CommandLine line;
  line.action = CommandLine::Action::Misused;
  line.error = std::move(error);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& words) {
  CommandLine line;
  bool help = false, version = false;
  // A directory is taken as given, but an empty one names no place at all.
  auto take_dir = [&](std::string_view option, const std::string& dir) -> bool {
    // Assigning to `line` replaces all that was read so far; the callers return it as soon as they
    // get false.
    if (dir.empty()) {
      line = Misused("option " + std::string(option) + " needs a directory that is not empty");
      return false;
    }
    line.book_dir = dir;
    return true;
  };
  size_t i = 0;
  for (; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--") {
      // Steps past the "--" so that i stands at the command word. What follows is not read as an
      // option: "-- -h" gives unknown command '-h'.
      ++i;
      break;
    }
    if (word.size() < 2 || word[0] != '-') break;  // the command word ("-" is one too)
    if (word[1] == '-') {
      // Only the first '=' splits the word: "--book-dir=/a=b" gives the directory "/a=b". Without
      // one, find gives npos and substr takes the whole word as the name.
      const size_t equals = word.find('=');
      const std::string name = word.substr(0, equals);
      const bool has_value = equals != std::string::npos;
      if (name == "--book-dir") {
        if (has_value) {
          if (!take_dir(name, word.substr(equals + 1))) return line;
        } else if (i + 1 < words.size()) {
          // The next word is the value whatever it looks like: "--book-dir --help" names a
          // directory "--help". The ++i keeps the loop from reading that word again as an option.
          if (!take_dir(name, words[++i])) return line;
        } else {
          return Misused("option --book-dir needs a directory");
        }
      } else if (name == "--colours") {
        if (!has_value && i + 1 == words.size()) return Misused("option --colours needs a word");
        line.colours = has_value ? word.substr(equals + 1) : words[++i];
        // This also refuses the empty word of "--colours=", so an empty `colours` in a usable
        // result means that the option was not given.
        if (!ColourChoiceNamed(line.colours)) {
          return Misused("option --colours takes pc, terminal or mono");
        }
      } else if (name == "--help" || name == "--version") {
        if (has_value) return Misused("option " + name + " takes no value");
        (name == "--help" ? help : version) = true;
      } else {
        return Misused("unknown option " + name);
      }
      continue;
    }
    // Short options, which may stand together ("-hV"); -d takes the rest of the word or
    // the next one.
    for (size_t at = 1; at < word.size(); ++at) {
      const char option = word[at];
      if (option == 'h') {
        help = true;
      } else if (option == 'V') {
        version = true;
      } else if (option == 'd') {
        // Letters left in the word are the directory: "-hd/tmp" asks for help and names "/tmp",
        // while "-dV" names the directory "V" and does not ask for the version.
        if (at + 1 < word.size()) {
          if (!take_dir("-d", word.substr(at + 1))) return line;
        } else if (i + 1 < words.size()) {
          if (!take_dir("-d", words[++i])) return line;
        } else {
          return Misused("option -d needs a directory");
        }
        // Going on would read the characters of an attached directory as further options.
        break;
      } else {
        return Misused("unknown option -" + std::string(1, option));
      }
    }
  }
  if (i < words.size()) {
    const std::string& name = words[i];
    const auto& known = Commands();
    // Checked even after -h or -V, so "-h frob" is a misuse and does not show the help.
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      return Misused("unknown command '" + name + "'");
    }
    line.command.assign(words.begin() + static_cast<std::ptrdiff_t>(i), words.end());
    // "help" alone is --help; "help COMMAND" is "COMMAND --help".
    if (name == "help") {
      if (line.command.size() > 2) return Misused("help takes one command at most");
      // A copy, not a reference: line.command is cleared below while the topic is still needed.
      // "help help" comes out the same as "help".
      const std::string topic = line.command.size() == 2 ? line.command[1] : "help";
      if (std::find(known.begin(), known.end(), topic) == known.end()) {
        return Misused("unknown command '" + topic + "'");
      }
      line.command.clear();
      if (topic == "help") {
        help = true;
      } else {
        // "help find" becomes the command {"find", "--help"}. The action stays Run, unless -h or
        // -V came before, so that the command answers for its own help.
        line.command = {topic, "--help"};
      }
    }
  }
  // Help is tested first, so "-hV" and "-Vh" both end as Help.
  if (help) {
    line.action = CommandLine::Action::Help;
  } else if (version) {
    line.action = CommandLine::Action::Version;
  }
  return line;
}

std::string UsageText() {
  return "Usage: telvora [-d DIR] [--colours WORD] [-h | --help] [-V | --version]\n";
}

std::string HelpText(const std::string& book_dir, const std::string& installed_help) {
  // Taken from UsageText so that the synopsis after a misuse and the one in the help stay the same
  // text.
  std::string text = UsageText();
  text +=
      "\n"
      "A full-screen telephone and address book for a terminal of at least 80 x 25.\n"
      "\n"
      "Options:\n"
      "  -d, --book-dir DIR  keep the book in DIR (made, mode 0700, where missing)\n"
      "      --colours WORD  pc: the PC's own colours where the terminal has 256 or\n"
      "                      direct colour (the default); terminal: its own sixteen,\n"
      "                      as its theme has them; mono: none\n"
      "  -h, --help          show this text and exit\n"
      "  -V, --version       show the version and exit\n"
      "\n"
      "Commands:\n"
      "  export [--format vcard|csv] [-o FILE]\n"
      "                      the book as vCard 3.0 (the default) or CSV, UTF-8, on\n"
      "                      standard output or in FILE\n"
      "  import [--dry-run] [--replace] FILE...\n"
      "                      vCard (2.1, 3.0, 4.0) or CSV files (- is standard input)\n"
      "                      into the book; --dry-run only reports, --replace puts a\n"
      "                      contact in place of the entry of its name\n"
      "  find TEXT|--number DIGITS|--any TEXT [--format text|vcard|csv]\n"
      "                      the entries whose name holds TEXT, one line each: name,\n"
      "                      home and work numbers and city, split by tabs (exit 1\n"
      "                      where none); --number: whose home or work number ends\n"
      "                      with DIGITS (a caller's, punctuation ignored); --any:\n"
      "                      any of whose fields holds TEXT\n"
      "  sync [--dry-run] [--allow-empty] FOLDER\n"
      "                      two-way sync with a folder of .vcf files (a vdir, as\n"
      "                      vdirsyncer keeps one for a CardDAV server); a change on\n"
      "                      both sides keeps the book's version in NAME.vcf and the\n"
      "                      card's beside it in NAME.vcf.conflict\n"
      "  help [COMMAND]      this text, or the command's own (as COMMAND --help)\n"
      "\n"
      "Keys:\n"
      "  main menu     E enter, L look up, U update, D delete, P print, X exit, F1 help\n"
      "                (Alt-1 or ? where the terminal keeps F1)\n"
      "  mouse         click a menu line or a listed entry; the right button is Esc\n"
      "  input fields  Left, Right, Home, End, Backspace, Del, Ins; Alt-D empties it;\n"
      "                Enter, Up or Down accept; Esc keeps the old text\n"
      "  names         HELP typed as a name shows the help page of the command\n"
      "  anywhere      Ctrl-C ends without saving (changes are kept in phone.sav),\n"
      "                Ctrl-Z suspends, Ctrl-L redraws\n"
      "\n"
      "Files, in the book's directory:\n"
      "  phone.dat       the book, written back only by X and a yes to saving\n"
      "  phone.sav       changes that were not saved, offered back at the next start\n"
      "  phone.dat.lock  keeps the book to one program at a time\n"
      "  phone.hlp       help pages of your own, read instead of the installed ones\n";
  // The places carry on the Files section above, so no blank line comes before them.
  if (!book_dir.empty()) text += "The book's directory: " + VisibleText(book_dir) + "\n";
  if (!installed_help.empty()) {
    text += "The installed help pages: " + VisibleText(installed_help) + "\n";
  }
  text +=
      "\n"
      "Environment:\n"
      "  TELVORA_BOOK_DIR  the book's directory where -d is not given\n"
      "  XDG_DATA_HOME     else the book is in $XDG_DATA_HOME/telvora,\n"
      "                    else in ~/.local/share/telvora\n"
      "  LPDEST, PRINTER   the print queue (else the one set with lpoptions -d, else\n"
      "                    the print server's default)\n"
      "  TELVORA_COLOURS   as --colours, where that is not given\n"
      "  NO_COLOR          set: no colours, where neither of those says otherwise\n"
      "  COLORTERM         truecolor or 24bit: the terminal takes direct colour\n"
      "  TERM              the terminal's type\n";
  return text;
}

std::string VersionText() {
  // The std::string on the left is what lets + join the parts; two string literals cannot be
  // added.
  return std::string("telvora ") + TELVORA_VERSION + "\n";
}

}  // namespace telvora
