/*
 * Runs the export of a book: the command's words become options, a refused start ends it early,
 * then the entries are read, turned into one vCard or CSV text in memory and written out in a
 * single step. Nothing is written before that text is complete, so a book that cannot be read
 * leaves the output as it was.
 */
#include "interchange/export_command.h"

#include <cstring>

#include "cli/command_words.h"
#include "interchange/export_formats.h"
#include "interchange/tool_command.h"
#include "interchange/whole_file.h"

namespace telvora {

// The first misuse found in the loop ends the parsing, and a repeated option overwrites the
// earlier one: `-o a -o b` gives b.
ExportOptions ParseExportOptions(const std::vector<std::string>& words) {
  const CommandWords read = ReadCommandWords(words, {.valued = {"--format", "-o", "--output"}});
  ExportOptions options;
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
      // An empty name is refused here because RunExport takes an empty `output` to mean that no
      // file was asked for.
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

int RunExport(const std::vector<std::string>& words, const std::string& book_dir, std::time_t now) {
  const ExportOptions options = ParseExportOptions(words);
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
  if (const int result = WriteFileWhole(options.output, text); result != 0) {
    Complain("cannot write " + options.output + ": " + std::strerror(result));
    return 1;
  }
  return 0;
}

}  // namespace telvora
