#include "interchange/find_command.h"

#include <cstdio>

#include "interchange/book_access.h"
#include "interchange/cp437_text.h"
#include "interchange/export_formats.h"
#include "screen/cp437.h"
#include "store/name_match.h"

namespace telvora {
namespace {

FindOptions Misused(std::string error) {
  FindOptions options;
  options.error = std::move(error);
  return options;
}

void Complain(const std::string& text) {
  std::fprintf(stderr, "telvora: %s\n", text.c_str());
}

}  // namespace

FindOptions ParseFindOptions(const std::vector<std::string>& words) {
  FindOptions options;
  bool options_end = false, have_text = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (!options_end && word == "--") {
      options_end = true;
      continue;
    }
    if (!options_end && word.rfind("--format", 0) == 0 && (word.size() == 8 || word[8] == '=')) {
      std::string value;
      if (word.size() > 8) {
        value = word.substr(9);
      } else if (i + 1 < words.size()) {
        value = words[++i];
      } else {
        return Misused("option --format needs a value");
      }
      if (value == "text") {
        options.format = FindOptions::Format::Text;
      } else if (value == "vcard") {
        options.format = FindOptions::Format::VCard;
      } else if (value == "csv") {
        options.format = FindOptions::Format::Csv;
      } else {
        return Misused("unknown format '" + value + "' (text, vcard or csv)");
      }
      continue;
    }
    if (!options_end && word.size() > 1 && word[0] == '-') {
      return Misused("unknown option " + word.substr(0, word.find('=')));
    }
    if (have_text) return Misused("unexpected argument '" + word + "'");
    options.text = word;
    have_text = true;
  }
  if (!have_text) return Misused("no text to find");
  return options;
}

std::string FindUsageText() {
  return "Usage: telvora [-d DIR] find TEXT [--format text|vcard|csv]\n";
}

std::vector<Entry> EntriesNamed(const std::vector<Entry>& entries, std::string_view utf8) {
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
    out += Cp437ToUtf8(entry.field(Field::Name).value());
    out += '\t';
    out += PhoneNumberText(entry, false);
    out += '\t';
    out += PhoneNumberText(entry, true);
    out += '\t';
    out += Cp437ToUtf8(entry.field(Field::City).value());
    out += '\n';
  }
  return out;
}

int RunFind(const std::vector<std::string>& words, const std::string& book_dir, std::time_t now) {
  const FindOptions options = ParseFindOptions(words);
  if (!options.error.empty()) {
    std::fprintf(stderr, "telvora find: %s\n%s", options.error.c_str(), FindUsageText().c_str());
    return 2;
  }
  if (book_dir.empty()) {
    Complain("no book directory: give one with -d DIR or set TELVORA_BOOK_DIR");
    return 1;
  }
  std::vector<Entry> found;
  {
    // The lock is held while the book is read, and let go before the output is written.
    ToolBook book;
    if (!book.Open(book_dir)) {
      Complain(book.error());
      return 1;
    }
    found = EntriesNamed(book.Entries(), options.text);
  }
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
  const bool written =
      std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
  if (!written) {
    Complain("cannot write to standard output");
    return 1;
  }
  return 0;
}

}  // namespace telvora
