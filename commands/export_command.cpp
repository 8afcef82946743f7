/*
 * Turns the book's entries into one vCard or CSV text in memory, then writes it to standard output
 * or to a file. RunExport sets the order: the words are parsed, a misuse or refused start ends the
 * run, the book is read, and only then is the output touched. ParseExportOptions prints nothing
 * itself; a misuse travels in the options' error field to RefusedStart.
 */
#include "commands/export_command.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "cli/command_words.h"
#include "commands/tool_command.h"
#include "interchange/export_formats.h"
#include "interchange/whole_file.h"
#include "platform/posix/book_lock.h"
#include "platform/posix/same_file.h"
#include "store/data_file.h"

namespace telvora {
namespace {

// The file of the book in `book_dir` that `path` leads to (the book, the copy of unsaved
// changes and the one set aside, the help pages, the lock file), or "" for none.
std::string BookFileAt(const std::string& path, const std::string& book_dir) {
  const std::string book = book_dir + "/" + kBookFileName;
  std::vector<std::string> files = {book, BookLock::LockFileOf(book), book + ".lock"};
  for (const char* name : {kKeptBookFileName, kBadKeptBookFileName, "phone.hlp"}) {
    files.push_back(book_dir + "/" + name);
  }
  for (const std::string& file : files) {
    if (ReachSameFile(path, file)) return file;
  }
  return "";
}

}  // namespace

ExportOptions ParseExportOptions(const std::vector<std::string>& words) {
  const CommandWords read = ReadCommandWords(words, {.valued = {"--format", "-o", "--output"}});
  ExportOptions options;
  // Tested before the words are judged, so a request for help wins over a bad format beside it.
  if (HelpAsked(read, &options)) return options;
  // A repeated option overrides the earlier one: csv, then vcard, gives vCard.
  for (const CommandWord& word : read.words) {
    if (word.option == "--format") {
      if (word.value == "vcard") {
        options.format = ExportOptions::Format::VCard;
      } else if (word.value == "csv") {
        options.format = ExportOptions::Format::Csv;
      } else {
        return MisusedOptions<ExportOptions>("unknown format '" + word.value + "' (vcard or csv)");
      }
    } else if (!word.option.empty()) {
      // An empty name must be refused here: RunExport takes an empty output as standard output, so
      // the export would go there unnoticed.
      if (word.value.empty()) {
        return MisusedOptions<ExportOptions>("option " + word.option + " needs a file name");
      }
      options.output = word.value;
    } else {
      return MisusedOptions<ExportOptions>("unexpected argument '" + word.value + "'");
    }
  }
  if (!read.error.empty()) return MisusedOptions<ExportOptions>(read.error);
  return options;
}

std::string ExportUsageText() {
  return "Usage: telvora [-d DIR] export [--format vcard|csv] [-o FILE]\n";
}

std::string ExportHelpText() {
  return ExportUsageText() +
         "\n"
         "The book as vCard 3.0 (the default) or CSV, in UTF-8.\n"
         "\n"
         "  --format vcard|csv  the format\n"
         "  -o, --output FILE   write FILE whole instead of standard output (- is that)\n"
         "  -h, --help          show this text and exit\n"
         "\n"
         "Exit status: 0 done; 1 the book cannot be read or the output written; 2 a misuse.\n";
}

int RunExport(const std::vector<std::string>& words, const std::string& book_dir, std::time_t now) {
  const ExportOptions options = ParseExportOptions(words);
  if (options.help) return ShowHelp(ExportHelpText());
  // A value is the exit code to end with; an empty optional lets the command go on.
  if (const auto code = RefusedStart("export", options.error, ExportUsageText(), book_dir)) {
    return *code;
  }
  std::vector<Entry> entries;
  if (!ReadBookEntries(book_dir, &entries)) return 1;
  const std::string text =
      options.format == ExportOptions::Format::VCard ? VCardsOf(entries, now) : CsvOf(entries);
  if (options.output.empty() || options.output == "-") {
    if (!WriteStandardOutput(text)) {
      Complain("cannot write the export to standard output");
      return 1;
    }
    return 0;
  }
  // The write below follows a link, so what counts is where the path leads, not how it is spelt.
  // Without this test an export could take the place of phone.dat.
  if (const std::string file = BookFileAt(options.output, book_dir); !file.empty()) {
    Complain("will not write the export to " + options.output + ": it is " + file +
             ", a file of the book itself");
    return 1;
  }
  int unconfirmed = 0;
  // The result is an errno value, 0 for success; what was written but not confirmed comes back
  // separately in `unconfirmed`.
  if (const int result = WriteFileWhole(options.output, text, AtLink::Follow, &unconfirmed);
      result != 0) {
    Complain("cannot write " + options.output + ": " +
             (result == EISDIR ? std::string("it is a directory") : std::strerror(result)));
    return 1;
  }
  // The file has been written by now, so this is only a warning and the exit code stays 0.
  if (unconfirmed != 0) {
    Complain(UnconfirmedText(options.output + " was written", unconfirmed));
  }
  return 0;
}

}  // namespace telvora
