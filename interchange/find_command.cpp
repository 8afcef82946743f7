/*
 * Turns the words after "find" into options, picks out the entries whose name matches, and prints
 * them in the chosen form. RunFind drives the rest in order: parse, help, refusal, reading the
 * book, matching, formatting, one write. Text lines are made here, while vCard and CSV come from
 * the export functions. No state is kept between calls, and an empty result ends with exit code 1
 * and no output.
 */
#include "interchange/find_command.h"

#include "cli/command_words.h"
#include "cli/visible_text.h"
#include "interchange/cp437_text.h"
#include "interchange/export_formats.h"
#include "interchange/tool_command.h"
#include "screen/cp437.h"
#include "store/name_match.h"

namespace telvora {

FindOptions ParseFindOptions(const std::vector<std::string>& words) {
  const CommandWords read = ReadCommandWords(words, {.valued = {"--format"}});
  FindOptions options;
  // Asked before the loop and before read.error is looked at, so help wins over any misuse in the
  // same words.
  if (HelpAsked(read, &options)) return options;
  // Kept apart from options.text because an empty TEXT counts as given: find "" gets past the
  // check below, while a bare find is a misuse.
  bool have_text = false;
  for (const CommandWord& word : read.words) {
    if (word.option == "--format") {
      if (word.value == "text") {
        options.format = FindOptions::Format::Text;
      } else if (word.value == "vcard") {
        options.format = FindOptions::Format::VCard;
      } else if (word.value == "csv") {
        options.format = FindOptions::Format::Csv;
      } else {
        return MisusedOptions<FindOptions>("unknown format '" + word.value +
                                           "' (text, vcard or csv)");
      }
    } else if (have_text) {
      return MisusedOptions<FindOptions>("unexpected argument '" + word.value + "'");
    } else {
      options.text = word.value;
      have_text = true;
    }
  }
  // Looked at only after the loop, so a bad format or a second TEXT among the words read is
  // reported ahead of it.
  if (!read.error.empty()) return MisusedOptions<FindOptions>(read.error);
  if (!have_text) return MisusedOptions<FindOptions>("no text to find");
  return options;
}

std::string FindUsageText() {
  return "Usage: telvora [-d DIR] find TEXT [--format text|vcard|csv]\n";
}

std::string FindHelpText() {
  return FindUsageText() +
         "\n"
         "The entries whose name holds TEXT, one line each: name, home and work numbers\n"
         "and city, split by tabs; or as vCard or CSV.\n"
         "\n"
         "  --format text|vcard|csv  the form of the lines (text is the default)\n"
         "  -h, --help               show this text and exit\n"
         "\n"
         "Exit status: 0 found; 1 none found, or the book cannot be read; 2 a misuse.\n";
}

std::vector<Entry> EntriesNamed(const std::vector<Entry>& entries, std::string_view utf8) {
  // Converted once, before the loop: the names are stored in code page 437, so both sides of the
  // comparison must be in it.
  const std::string wanted = Utf8ToCp437(utf8).text;
  std::vector<Entry> found;
  for (const Entry& entry : entries) {
    if (NameContains(entry.field(Field::Name).value(), wanted)) found.push_back(entry);
  }
  return found;
}

std::string FindTextOf(const std::vector<Entry>& entries) {
  std::string out;
  for (const Entry& entry : entries) {
    // Three tabs are written for each entry even where a value is empty, so a script can count on
    // the city being the fourth column.
    out += VisibleText(Cp437ToUtf8(entry.field(Field::Name).value()));
    out += '\t';
    out += VisibleText(PhoneNumberText(entry, false));
    out += '\t';
    out += VisibleText(PhoneNumberText(entry, true));
    out += '\t';
    out += VisibleText(Cp437ToUtf8(entry.field(Field::City).value()));
    out += '\n';
  }
  return out;
}

int RunFind(const std::vector<std::string>& words, const std::string& book_dir, std::time_t now) {
  const FindOptions options = ParseFindOptions(words);
  // Help comes before RefusedStart, which is handed the book's directory, so it is shown whatever
  // that check would say.
  if (options.help) return ShowHelp(FindHelpText());
  if (const auto code = RefusedStart("find", options.error, FindUsageText(), book_dir)) {
    return *code;
  }
  std::vector<Entry> entries;
  if (!ReadBookEntries(book_dir, &entries)) return 1;
  const std::vector<Entry> found = EntriesNamed(entries, options.text);
  // Leaves before any formatting, so a CSV search that finds nothing prints no header row either.
  if (found.empty()) return 1;
  std::string text;
  switch (options.format) {
    case FindOptions::Format::Text:
      text = FindTextOf(found);
      break;
    case FindOptions::Format::VCard:
      text = VCardsOf(found, now);
      break;
    case FindOptions::Format::Csv:
      text = CsvOf(found);
      break;
  }
  if (!WriteStandardOutput(text)) {
    Complain("cannot write to standard output");
    return 1;
  }
  return 0;
}

}  // namespace telvora
