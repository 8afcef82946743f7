/*
 * Picks entries out of the book by name, by the end of a number or by the text in their fields,
 * and prints them. RunFind parses the words, reads the book, chooses the search by `sought` and
 * then the output form by `format`. Each search returns copies in the order it was given, so the
 * output keeps that order. Stored fields are in code page 437: the two text searches convert the
 * wanted text to it once before their loop, while the number search compares digits alone.
 */
#include "commands/find_command.h"

#include "cli/command_words.h"
#include "cli/visible_text.h"
#include "interchange/cp437_text.h"
#include "interchange/export_formats.h"
#include "commands/tool_command.h"
#include "screen/cp437.h"
#include "store/name_match.h"

namespace telvora {

namespace {

std::string DigitsOf(std::string_view text) {
  std::string digits;
  for (const char ch : text) {
    // A plain range test, not isdigit: field bytes above 0x7F can be negative as char, which
    // isdigit does not allow.
    if (ch >= '0' && ch <= '9') digits += ch;
  }
  return digits;
}

// The digits of an entry's number, whatever else its fields hold.
std::string NumberDigits(const Entry& entry, bool work) {
  // The order within a row matters, as the digits are joined: 407, 555 and 0100 give 4075550100.
  // An entry stored without an area code gives 5550100, which a ten-digit search does not match.
  const Field fields[2][3] = {{Field::PhoneArea, Field::PhoneExchange, Field::PhoneLine},
                              {Field::WorkArea, Field::WorkExchange, Field::WorkLine}};
  std::string digits;
  for (const Field field : fields[work ? 1 : 0]) digits += DigitsOf(entry.field(field).value());
  return digits;
}

bool EndsWith(std::string_view text, std::string_view end) {
  // The size test must come first: with a longer `end` the subtraction would wrap and substr would
  // throw.
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// `wanted` must already be in code page 437, like the fields it is compared with.
bool HoldsAnywhere(const Entry& entry, std::string_view wanted) {
  for (const Field field :
       {Field::Name, Field::Street, Field::City, Field::State, Field::Zip, Field::Notes}) {
    if (NameContains(entry.field(field).value(), wanted)) return true;
  }
  for (const bool work : {false, true}) {
    // A number without digits is passed over, so punctuation in its text form cannot match.
    if (NumberDigits(entry, work).empty()) continue;
    const std::string card = work ? WorkPhoneText(entry) : HomePhoneText(entry);
    // Both written forms are tried, so 407-555 and (407) 555 each find the number. PhoneNumberText
    // gives UTF-8 and is converted before the comparison.
    if (NameContains(card, wanted) ||
        NameContains(Utf8ToCp437(PhoneNumberText(entry, work), Romanising::Never).text, wanted)) {
      return true;
    }
  }
  return false;
}

}  // namespace

FindOptions ParseFindOptions(const std::vector<std::string>& words) {
  const CommandWords read = ReadCommandWords(words, {.valued = {"--format", "--number", "--any"}});
  FindOptions options;
  if (HelpAsked(read, &options)) return options;
  // A flag of its own, because options.text can be empty even after a TEXT was given.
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
      // Two plain texts, as in Smith Jones, name the second as unexpected; a mix such as Smith
      // --any Jones gets the other message. --format is handled above, so it may follow the text.
      const bool second_text = word.option.empty() && options.sought == FindOptions::Sought::Name;
      return MisusedOptions<FindOptions>(second_text ? "unexpected argument '" + word.value + "'"
                                                     : "give one of TEXT, --number and --any");
    } else if (word.option == "--number") {
      options.sought = FindOptions::Sought::Number;
      options.text = DigitsOf(word.value);
      if (options.text.empty()) {
        return MisusedOptions<FindOptions>("no digits in the number '" + word.value + "'");
      }
      // 1-407-555-0100 has become 14075550100 and is cut to 4075550100; with the 1 kept, a stored
      // 407 555 0100 could not end with it.
      if (options.text.size() == 11 && options.text[0] == '1') options.text.erase(0, 1);
      have_text = true;
    } else {
      options.sought =
          word.option == "--any" ? FindOptions::Sought::Any : FindOptions::Sought::Name;
      options.text = word.value;
      have_text = true;
    }
  }
  if (!read.error.empty()) return MisusedOptions<FindOptions>(read.error);
  if (!have_text) return MisusedOptions<FindOptions>("no text to find");
  return options;
}

std::string FindUsageText() {
  return "Usage: telvora [-d DIR] find TEXT|--number DIGITS|--any TEXT "
         "[--format text|vcard|csv]\n";
}

std::string FindHelpText() {
  return FindUsageText() +
         "\n"
         "The entries whose name holds TEXT, one line each: name, home and work numbers\n"
         "and city, split by tabs; or as vCard or CSV. Capital and small letters are\n"
         "alike, accented ones too (MÜLLER finds Müller).\n"
         "\n"
         "  --number DIGITS          the entries whose home or work number ends with\n"
         "                           DIGITS, whatever the punctuation (a caller's number)\n"
         "  --any TEXT               the entries with TEXT in any field\n"
         "  --format text|vcard|csv  the form of the lines (text is the default)\n"
         "  -h, --help               show this text and exit\n"
         "\n"
         "Exit status: 0 found; 1 none found, or the book cannot be read; 2 a misuse.\n";
}

std::vector<Entry> EntriesNamed(const std::vector<Entry>& entries, std::string_view utf8) {
  const std::string wanted = Utf8ToCp437(utf8).text;
  std::vector<Entry> found;
  for (const Entry& entry : entries) {
    if (NameContains(entry.field(Field::Name).value(), wanted)) found.push_back(entry);
  }
  return found;
}

std::vector<Entry> EntriesWithNumber(const std::vector<Entry>& entries, std::string_view digits) {
  std::vector<Entry> found;
  // Every number ends with the empty string, so without this line all entries would be found.
  if (digits.empty()) return found;
  for (const Entry& entry : entries) {
    // 5550100 finds that number in any area. An entry whose home and work numbers both match is
    // added once.
    if (EndsWith(NumberDigits(entry, false), digits) ||
        EndsWith(NumberDigits(entry, true), digits)) {
      found.push_back(entry);
    }
  }
  return found;
}

std::vector<Entry> EntriesHolding(const std::vector<Entry>& entries, std::string_view utf8) {
  const std::string wanted = Utf8ToCp437(utf8).text;
  std::vector<Entry> found;
  for (const Entry& entry : entries) {
    if (HoldsAnywhere(entry, wanted)) found.push_back(entry);
  }
  return found;
}

std::string FindTextOf(const std::vector<Entry>& entries) {
  std::string out;
  for (const Entry& entry : entries) {
    // Converted first, since VisibleText expects UTF-8 and would escape raw code page 437 letters.
    // It also turns a tab or line feed within a field into an escape, so the tabs and line ends
    // added here alone split columns and entries.
    out += VisibleText(Cp437ToUtf8(entry.field(Field::Name).value()));
    out += '\t';
    out += VisibleText(PhoneNumberText(entry, false));
    out += '\t';
    // An absent number still gets its tab, which keeps the city in the fourth column.
    out += VisibleText(PhoneNumberText(entry, true));
    out += '\t';
    out += VisibleText(Cp437ToUtf8(entry.field(Field::City).value()));
    out += '\n';
  }
  return out;
}

int RunFind(const std::vector<std::string>& words, const std::string& book_dir, std::time_t now) {
  const FindOptions options = ParseFindOptions(words);
  if (options.help) return ShowHelp(FindHelpText());
  if (const auto code = RefusedStart("find", options.error, FindUsageText(), book_dir)) {
    return *code;
  }
  std::vector<Entry> entries;
  if (!ReadBookEntries(book_dir, &entries)) return 1;
  std::vector<Entry> found;
  switch (options.sought) {
    case FindOptions::Sought::Name:
      found = EntriesNamed(entries, options.text);
      break;
    case FindOptions::Sought::Number:
      found = EntriesWithNumber(entries, options.text);
      break;
    case FindOptions::Sought::Any:
      found = EntriesHolding(entries, options.text);
      break;
  }
  // Returns before any form is made, so a search without a match writes nothing to standard
  // output, in CSV and vCard too.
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
