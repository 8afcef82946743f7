// telvora import [--dry-run] [--replace] FILE...: contacts from vCard and CSV files ("-" is
// standard input) into the book, each made an entry as the Enter command would store it as
// soon as it is read, the book sorted by name and written once, safely, at the end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interchange/contact.h"
#include "interchange/contact_entry.h"
#include "interchange/contact_parts.h"
#include "store/entry_table.h"

namespace telvora {

struct ImportOptions {
  bool dry_run = false;  // reports, and writes nothing
  bool replace = false;  // a contact's parts replace those of the book's entry of its name
  bool help = false;     // -h or --help: the help, nothing else
  std::vector<std::string> files;
  std::string error;  // a misuse: "no file to import"; the rest is then unset
};

// The words after "import".
ImportOptions ParseImportOptions(const std::vector<std::string>& words);

// "Usage: telvora [-d DIR] import [--dry-run] [--replace] FILE...\n"
std::string ImportUsageText();
// The usage, what the command does and its options, for --help.
std::string ImportHelpText();

// The most an import reads from one file (or standard input).
inline constexpr size_t kMostImportBytes = size_t{64} << 20;

// The contacts of one file as an import reads it (see ContactStream): a vCard file from its
// first line that starts with BEGIN:VCARD (in any case), else CSV, whatever the file's
// name. `source` names it in the origins and remarks; a file past the limits ends in the
// line that refuses it.
ContactsRead ContactsFromText(std::string_view text, const std::string& source);

struct ImportResult {
  int imported = 0;      // new entries and replaced ones
  int skipped = 0;       // in the book already, the same in every part the file gives
  int not_imported = 0;  // no room (the book is full), no name, or differing from the
                         // book's entry of that name (without --replace)
  bool full = false;     // a contact found the book full
  // One line per contact changed, replaced, skipped or refused: "ORIGIN: NAME: what".
  std::vector<std::string> lines;
};

// Puts the contacts into `table`, in their order; one contact, one entry. A contact whose
// name is in the book already (also from earlier in the same import) is never added again:
// where an entry of that name holds the same in every part the contact gives
// (Contact::given) it is skipped; else it is left out, its line telling what differs from
// the first entry of that name ("home number differs (407-555-9999 in the file); --replace
// takes the file's"). With `replace` those parts are set in the first entry of the name
// not yet replaced by this import (else the first), and the entry's other fields kept.
// A card with a UID this program gives (VCardUid: its name's hash, "-N" for the Nth entry
// of the name) is matched with that Nth entry alone, counted in slot order as the import
// found the book: the same is skipped, else reported or with `replace` set there. With no
// Nth entry it is a new one (an export of two entries of one name reads back as two),
// unless an entry of the name, other than one added for such a card, holds the same
// (skipped). New entries take the first free slot. Where anything was imported, the used
// slots are sorted by name as after the Enter command.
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
  using Made = EntryFromContactResult;
  void AddByName(const std::string& who, Made& made, const std::vector<EntryPart>& given);
  void AddByPlace(const std::string& who, Made& made, const std::vector<EntryPart>& given,
                  int place);
  void Skip(const std::string& who);
  void Refuse(const std::string& who, int number, const Entry& entry,
              const std::vector<EntryPart>& given);
  void Replace(const std::string& who, int number, Made& made, const std::vector<EntryPart>& given);
  void AddNew(const std::string& who, const Made& made, int uid_place);

  EntryTable& table_;
  bool replace_;
  std::vector<bool> replaced_;  // of each slot: replaced by this import
  // Of each slot, its place among the entries of its name (1 for the first), for a card
  // with a UID of this program: the book's order as the import found it, or the UID's
  // place of the card this import added there.
  std::vector<int> places_;
  std::vector<bool> by_uid_;  // of each slot: added by this import for a card of our UID
  bool romaniser_missing_told_ = false;
  ImportResult result_;
};

// Runs the command on the book in `book_dir` (absolute); the report goes to standard error
// as the files are read, its last line "imported N, skipped N, not imported N". Every file
// is opened before the book is touched and read whole before it is written; a file that is
// not a regular one (other than "-"), is larger than kMostImportBytes or holds more than
// kMostContactsAFile cards or a card of more than kMostPieceBytes imports nothing. Exit codes: 0
// done; 1 a file cannot be read or gives no contact, the book is in use or cannot be read or
// written; 2 a misuse; 3 the book filled up and some contacts were not imported.
int RunImport(const std::vector<std::string>& words, const std::string& book_dir);

}  // namespace telvora
