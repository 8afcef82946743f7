// telvora import [--dry-run] [--replace] FILE...: contacts from vCard and CSV files ("-" is
// standard input) into the book, each made an entry as the Enter command would store it as
// soon as it is read, the book sorted by name and written once, safely, at the end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interchange/contact.h"
#include "store/entry_table.h"

namespace telvora {

struct ImportOptions {
  bool dry_run = false;  // reports, and writes nothing
  bool replace = false;  // a contact replaces the book's entry of the same name
  std::vector<std::string> files;
  std::string error;  // a misuse: "no file to import"; the rest is then unset
};

// The words after "import".
ImportOptions ParseImportOptions(const std::vector<std::string>& words);

// "Usage: telvora [-d DIR] import [--dry-run] [--replace] FILE...\n"
std::string ImportUsageText();

// The most an import reads from one file (or standard input).
inline constexpr size_t kMostImportBytes = size_t{64} << 20;

// The contacts of one file as an import reads it (see ContactStream): a vCard file from its
// first line that starts with BEGIN:VCARD (in any case), else CSV, whatever the file's
// name. `source` names it in the origins and remarks; a file past the limits ends in the
// line that refuses it.
ContactsRead ContactsFromText(std::string_view text, const std::string& source);

struct ImportResult {
  int imported = 0;      // new entries and replaced ones
  int skipped = 0;       // already in the book
  int not_imported = 0;  // no room (the book is full), or no name
  bool full = false;     // a contact found the book full
  // One line per contact changed, replaced, skipped or refused: "ORIGIN: NAME: what".
  std::vector<std::string> lines;
};

// Puts the contacts into `table`, in their order: an entry whose name and home number are
// both in the book already (also from earlier in the same import) is skipped; with
// `replace` the first entry of the same name that was in the book before the import is
// replaced instead (each such entry once). New entries take the first free slot. Where
// anything was imported, the used slots are sorted by name as after the Enter command.
ImportResult ImportContacts(EntryTable& table, const std::vector<Contact>& contacts, bool replace);

// The line, said once, where text wanted romanising and ICU could not be loaded; the reason
// follows it.
inline constexpr const char* kRomaniserMissing =
    "names in other scripts not romanised, only transliterated by iconv: ";

// ImportContacts one contact at a time, as a file is read.
class ContactImporter {
 public:
  ContactImporter(EntryTable& table, bool replace);
  // Its line, if any, goes to result().lines.
  void Add(const Contact& contact);
  // The used slots sorted by name, where anything was imported.
  void Finish();
  ImportResult& result() { return result_; }

 private:
  EntryTable& table_;
  bool replace_;
  std::vector<bool> replaceable_;  // of each slot: held an entry before, not yet replaced
  bool romaniser_missing_told_ = false;
  ImportResult result_;
};

// Runs the command on the book in `book_dir` (absolute); the report goes to standard error
// as the files are read, its last line "imported N, skipped N, not imported N". Every file
// is opened before the book is touched and read whole before it is written; a file that is
// not a regular one (other than "-"), is larger than kMostImportBytes or holds more than
// kMostContactsAFile cards or a card of more than kMostPieceBytes imports nothing. Exit codes: 0
// done; 1 a file cannot be read, the book is in use or cannot be read or written; 2 a misuse; 3 the
// book filled up and some contacts were not imported.
int RunImport(const std::vector<std::string>& words, const std::string& book_dir);

}  // namespace telvora
