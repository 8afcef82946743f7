/*
 * Carries the export command from its words to written output and an exit code. RunExport parses
 * the words, copies the used entries out of the book, has them turned into one string of vCards or
 * CSV, and only then touches the output. The book's lock is a local of the reading step, so it
 * does not span the writing. A misuse travels back as text in the options, an output failure as an
 * errno number that becomes words at the end.
 */
#include "interchange/export_command.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "interchange/export_formats.h"
#include "platform/posix/book_lock.h"
#include "platform/posix/posix_files.h"
#include "screen/program_stop.h"
#include "store/data_file.h"
#include "store/entry_table.h"

namespace telvora {
namespace {

// Starts from fresh options, so whatever was parsed before the misuse is dropped.
ExportOptions Misused(std::string error) {
  ExportOptions options;
  options.error = std::move(error);
  return options;
}

void Complain(const std::string& text) {
  std::fprintf(stderr, "telvora: %s\n", text.c_str());
}

// The used slots of the book in `book_dir`, read under the book's lock so that a save half
// done is never read. False (with a message written) where that cannot be done.
bool ReadEntries(const std::string& book_dir, std::vector<Entry>* entries) {
  PosixFileSystem files(book_dir);
  // Returns before the lock is tried. The export then goes on with no entries, giving empty vCard
  // output or a CSV header alone.
  if (!files.Exists(kBookFileName)) return true;  // no book yet: nothing to export
  BookLock lock;
  if (lock.Acquire(book_dir + "/" + kBookFileName) == BookLock::Result::InUse) {
    Complain(lock.InUseMessage());
    return false;
  }
  EntryTable table;
  try {
    table.AllocateEntries();
    LoadBook(table, files);
  } catch (const ProgramStop& stop) {
    // Complain ends the message with its own newline, so line ends at the tail of the stop's line
    // come off first.
    std::string line = stop.line;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    Complain("cannot read the book " + book_dir + "/" + kBookFileName + ": " + line);
    return false;
  }
  // Slots count from 1 up to and including max_entries. Used ones are copied out, because the
  // table ends with this function.
  for (int number = 1; number <= table.max_entries(); ++number) {
    if (!table.slot(number).free()) entries->push_back(table.slot(number));
  }
  return true;
}

// Zero means every byte was taken. A write that reports success but took fewer bytes becomes
// ENOSPC, so the caller has a single number to test.
int WriteAll(RecordFile& file, const std::string& text) {
  size_t done = 0;
  const int result = file.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &done);
  if (result != 0) return result;
  return done == text.size() ? 0 : ENOSPC;
}

// The text in the place of `path`, whole or not at all.
int WriteFileWhole(const std::string& path, const std::string& text) {
  PosixFileSystem files;
  std::unique_ptr<Replacement> replacement;
  if (const int result = files.CreateReplacement(path, &replacement); result != 0) return result;
  RecordFile& file = replacement->file();
  int result = WriteAll(file, text);
  // Each step runs only if those before it succeeded, and the first failure is the one returned.
  // Commit must stay last: `path` is to be replaced only once the text is flushed and the file
  // closed.
  if (result == 0) result = file.Flush();
  if (result == 0) result = file.Close();
  if (result == 0) result = replacement->Commit();
  if (result != 0) replacement->Discard();
  return result;
}

}  // namespace

ExportOptions ParseExportOptions(const std::vector<std::string>& words) {
  ExportOptions options;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    std::string name = word, value;
    bool has_value = false;
    if (word.rfind("--", 0) == 0) {
      // The split is at the first '=', so "--output=a=b" names the file "a=b".
      if (const size_t equals = word.find('='); equals != std::string::npos) {
        name = word.substr(0, equals);
        value = word.substr(equals + 1);
        has_value = true;
      }
    } else if (word.size() > 2 && word[0] == '-' && word[1] == 'o') {
      // A value joined to the option, as in "-obook.csv". A bare "-o" is too short for this branch
      // and takes the next word instead.
      name = "-o";
      value = word.substr(2);
      has_value = true;
    }
    if (name == "--format" || name == "-o" || name == "--output") {
      if (!has_value) {
        if (i + 1 >= words.size()) return Misused("option " + name + " needs a value");
        // Moves the loop on past the value. The word is taken even if it starts with '-', which is
        // how "-o -" selects standard output.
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
        // An empty output already means standard output, so "--output=" is refused rather than
        // quietly sent there.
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
  if (!ReadEntries(book_dir, &entries)) return 1;
  const std::string text =
      options.format == ExportOptions::Format::VCard ? VCardsOf(entries, now) : CsvOf(entries);
  if (options.output.empty() || options.output == "-") {
    // fwrite may only fill the buffer, so a full disk can first show at the flush; both must
    // succeed.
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
