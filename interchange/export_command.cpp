#include "interchange/export_command.h"

#include <cstdio>
#include <cstring>

#include "interchange/book_access.h"
#include "interchange/export_formats.h"
#include "interchange/whole_file.h"

namespace telvora {
namespace {

ExportOptions Misused(std::string error) {
  ExportOptions options;
  options.error = std::move(error);
  return options;
}

void Complain(const std::string& text) {
  std::fprintf(stderr, "telvora: %s\n", text.c_str());
}

}  // namespace

ExportOptions ParseExportOptions(const std::vector<std::string>& words) {
  ExportOptions options;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    std::string name = word, value;
    bool has_value = false;
    if (word.rfind("--", 0) == 0) {
      if (const size_t equals = word.find('='); equals != std::string::npos) {
        name = word.substr(0, equals);
        value = word.substr(equals + 1);
        has_value = true;
      }
    } else if (word.size() > 2 && word[0] == '-' && word[1] == 'o') {
      name = "-o";
      value = word.substr(2);
      has_value = true;
    }
    if (name == "--format" || name == "-o" || name == "--output") {
      if (!has_value) {
        if (i + 1 >= words.size()) return Misused("option " + name + " needs a value");
        value = words[++i];
      }
      if (name == "--format") {
        if (value == "vcard") {
          options.format = ExportOptions::Format::VCard;
        } else if (value == "csv") {
          options.format = ExportOptions::Format::Csv;
        } else {
          return Misused("unknown format '" + value + "' (vcard or csv)");
        }
      } else {
        if (value.empty()) return Misused("option " + name + " needs a file name");
        options.output = value;
      }
    } else if (word.size() > 1 && word[0] == '-') {
      return Misused("unknown option " + name);
    } else {
      return Misused("unexpected argument '" + word + "'");
    }
  }
  return options;
}

std::string ExportUsageText() {
  return "Usage: telvora [-d DIR] export [--format vcard|csv] [-o FILE]\n";
}

int RunExport(const std::vector<std::string>& words, const std::string& book_dir, std::time_t now) {
  const ExportOptions options = ParseExportOptions(words);
  if (!options.error.empty()) {
    std::fprintf(stderr, "telvora export: %s\n%s", options.error.c_str(),
                 ExportUsageText().c_str());
    return 2;
  }
  if (book_dir.empty()) {
    Complain("no book directory: give one with -d DIR or set TELVORA_BOOK_DIR");
    return 1;
  }
  std::vector<Entry> entries;
  {
    // The lock is held while the book is read, and let go before the output is written.
    ToolBook book;
    if (!book.Open(book_dir)) {
      Complain(book.error());
      return 1;
    }
    entries = book.Entries();
  }
  const std::string text =
      options.format == ExportOptions::Format::VCard ? VCardsOf(entries, now) : CsvOf(entries);
  if (options.output.empty() || options.output == "-") {
    const bool written =
        std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    if (!written) {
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
