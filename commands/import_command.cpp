#include "commands/import_command.h"

#include <unistd.h>

#include <cstdio>
#include <map>

#include "cli/command_words.h"
#include "cli/visible_text.h"
#include "commands/book_access.h"
#include "interchange/contact_entry.h"
#include "interchange/contact_parts.h"
#include "interchange/contact_stream.h"
#include "interchange/export_formats.h"
#include "interchange/input_files.h"
#include "commands/tool_command.h"

namespace telvora {
namespace {

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// A name's value in place: every contact is compared with every entry.
std::string_view NameOf(const Entry& entry) {
  const FieldLayout& layout = kFieldLayout[static_cast<int>(Field::Name)];
  return {reinterpret_cast<const char*>(entry.bytes.data()) + layout.offset + 1,
          static_cast<size_t>(entry.field(Field::Name).length())};
}

std::string Listed(const std::vector<std::string>& parts, const char* between) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += between;
    text += part;
  }
  return text;
}

std::string Joined(const std::vector<std::string>& parts) {
  return Listed(parts, "; ");
}

void Report(const std::string& text) {
  std::fprintf(stderr, "telvora import: %s\n", VisibleText(text).c_str());
}

std::string SourceName(const std::string& file) {
  return file == "-" ? "standard input" : file;
}

// Why `file` cannot be read, found without reading it; "" where it can be opened.
std::string CannotOpen(const std::string& file) {
  if (file == "-") return "";
  int fd = -1;
  const std::string why = OpenToRead(file, Links::Follow, kMostImportBytes, &fd);
  if (!why.empty()) return "cannot read " + file + ": " + why;
  ::close(fd);
  return "";
}

// Each contact made an entry as it comes, and the reports written at once.
class ReportingSink final : public ContactSink {
 public:
  explicit ReportingSink(ContactImporter& importer) : importer_(importer) {}
  void Take(Contact contact) override {
    importer_.Add(contact);
    for (const std::string& line : importer_.result().lines) Report(line);
    importer_.result().lines.clear();
  }
  void Remark(std::string remark) override { Report(remark); }

 private:
  ContactImporter& importer_;
};

// Reads `file` ("-": standard input) a chunk at a time into `sink`; "" when it was read
// whole and gave a contact, else the line that says why not.
std::string ImportFile(const std::string& file, ContactSink& sink) {
  const std::string source = SourceName(file);
  int fd = STDIN_FILENO;
  if (file != "-") {
    if (const std::string why = OpenToRead(file, Links::Follow, kMostImportBytes, &fd);
        !why.empty()) {
      return "cannot read " + source + ": " + why;
    }
  }
  ContactStream stream(source, sink);
  const std::string why = ReadInChunks(
      fd, kMostImportBytes, [&stream](std::string_view chunk) { return stream.Feed(chunk); });
  if (file != "-") ::close(fd);
  if (!why.empty()) return "cannot read " + source + ": " + why;
  if (!stream.error().empty() || !stream.Finish()) return stream.error();
  return stream.contacts() > 0 ? "" : stream.WhyNoContact();
}

}  // namespace

ImportOptions ParseImportOptions(const std::vector<std::string>& words) {
  const CommandWords read = ReadCommandWords(words, {.flags = {"--dry-run", "--replace"}});
  ImportOptions options;
  if (HelpAsked(read, &options)) return options;
  for (const CommandWord& word : read.words) {
    if (word.option == "--dry-run") {
      options.dry_run = true;
    } else if (word.option == "--replace") {
      options.replace = true;
    } else if (word.value.empty()) {
      return MisusedOptions<ImportOptions>("an empty file name");
    } else {
      options.files.push_back(word.value);
    }
  }
  if (!read.error.empty()) return MisusedOptions<ImportOptions>(read.error);
  if (options.files.empty()) {
    return MisusedOptions<ImportOptions>("no file to import (give - for standard input)");
  }
  return options;
}

std::string ImportUsageText() {
  return "Usage: telvora [-d DIR] import [--dry-run] [--replace] FILE...\n";
}

std::string ImportHelpText() {
  return ImportUsageText() +
         "\n"
         "Contacts from vCard (2.1, 3.0, 4.0) and CSV files into the book (- is standard\n"
         "input), each made an entry as the Enter command would store it. What is\n"
         "converted, cut or left out is reported on standard error.\n"
         "\n"
         "  --dry-run   report only; the book is not written\n"
         "  --replace   a contact takes the place of the entry of its name\n"
         "  -h, --help  show this text and exit\n"
         "\n"
         "CSV files have a header row naming the columns, split by commas, semicolons or\n"
         "tabs, in UTF-8, Windows-1252 or UTF-16 with a byte-order mark. North American\n"
         "numbers fill the number fields; other numbers and extensions go to the notes\n"
         "where there is room. Exit status: 0 done; 1 a file cannot be read or gives no\n"
         "contact, or the book cannot be used; 2 a misuse; 3 the book filled up.\n";
}

ContactsRead ContactsFromText(std::string_view text, const std::string& source) {
  ContactsKept kept;
  ContactStream stream(source, kept);
  if (!stream.Feed(text) || !stream.Finish()) kept.read.remarks.push_back(stream.error());
  return std::move(kept.read);
}

ContactImporter::ContactImporter(EntryTable& table, bool replace)
    : table_(table),
      replace_(replace),
      replaced_(static_cast<size_t>(table.max_entries()) + 1, false),
      places_(static_cast<size_t>(table.max_entries()) + 1, 0),
      by_uid_(static_cast<size_t>(table.max_entries()) + 1, false) {
  // The places an export gives (NamePlaces): in slot order among the entries of a name.
  std::map<std::string_view, int> seen;
  for (int number = 1; number <= table_.max_entries(); ++number) {
    if (!table_.slot(number).free()) {
      places_[static_cast<size_t>(number)] = ++seen[NameOf(table_.slot(number))];
    }
  }
}

void ContactImporter::Add(const Contact& contact) {
  const std::string_view written = Trim(contact.name);
  const std::string who =
      contact.origin + ": " + (written.empty() ? std::string("(no name)") : std::string(written));
  Made made = EntryFromContact(contact);
  if (!made.romaniser_missing.empty() && !romaniser_missing_told_) {
    romaniser_missing_told_ = true;
    result_.lines.push_back(kRomaniserMissing + made.romaniser_missing);
  }
  if (written.empty() || Trim(made.entry.field(Field::Name).value()).empty()) {
    ++result_.not_imported;
    result_.lines.push_back(who + ": not imported: no name");
    return;
  }
  const std::vector<EntryPart> given = PartsGiven(contact, made.entry);
  if (const int place = VCardUidPlace(made.entry, contact.uid); place >= 0) {
    AddByPlace(who, made, given, place + 1);
  } else {
    AddByName(who, made, given);
  }
}

// One contact, one entry: a name the book has (also from earlier in this import) is never
// added again, only compared with, or with --replace written into, its entry.
void ContactImporter::AddByName(const std::string& who, Made& made,
                                const std::vector<EntryPart>& given) {
  int first = 0, target = 0;
  for (int number = 1; number <= table_.max_entries(); ++number) {
    const Entry& there = table_.slot(number);
    if (there.free() || NameOf(there) != NameOf(made.entry)) continue;
    if (PartsDiffering(there, made.entry, given).empty()) return Skip(who);
    if (first == 0) first = number;
    if (target == 0 && !replaced_[static_cast<size_t>(number)]) target = number;
  }
  if (first == 0) return AddNew(who, made, 0);
  if (!replace_) return Refuse(who, first, made.entry, given);
  // Each entry of the name once, then the first again: the file's last word wins.
  Replace(who, target != 0 ? target : first, made, given);
}

// A card exported from the entry at `place` of its name is that entry's: compared with it
// alone, and a new entry where the book has none at that place.
void ContactImporter::AddByPlace(const std::string& who, Made& made,
                                 const std::vector<EntryPart>& given, int place) {
  int match = 0;
  bool held = false;  // the same in an entry of the name not added for such a card
  for (int number = 1; number <= table_.max_entries(); ++number) {
    const Entry& there = table_.slot(number);
    if (there.free() || NameOf(there) != NameOf(made.entry)) continue;
    if (places_[static_cast<size_t>(number)] == place) {
      match = number;
    } else if (!by_uid_[static_cast<size_t>(number)] &&
               PartsDiffering(there, made.entry, given).empty()) {
      held = true;
    }
  }
  if (match == 0) return held ? Skip(who) : AddNew(who, made, place);
  if (PartsDiffering(table_.slot(match), made.entry, given).empty()) return Skip(who);
  if (!replace_) return Refuse(who, match, made.entry, given);
  Replace(who, match, made, given);
}

void ContactImporter::Skip(const std::string& who) {
  ++result_.skipped;
  result_.lines.push_back(who + ": skipped: in the book already");
}

void ContactImporter::Refuse(const std::string& who, int number, const Entry& entry,
                             const std::vector<EntryPart>& given) {
  ++result_.not_imported;
  result_.lines.push_back(who + ": " +
                          Listed(PartsDiffering(table_.slot(number), entry, given), ", ") +
                          "; --replace takes the file's");
}

void ContactImporter::Replace(const std::string& who, int number, Made& made,
                              const std::vector<EntryPart>& given) {
  Entry& there = table_.slot(number);
  std::vector<std::string> set;
  for (const EntryPart& part : given) {
    if (!PartsDiffering(there, made.entry, {part}).empty()) set.push_back(part.what);
  }
  SetParts(there, made.entry, given);
  replaced_[static_cast<size_t>(number)] = true;
  ++result_.imported;
  made.changes.push_back("replaced in the entry of that name: " + Listed(set, ", "));
  result_.lines.push_back(who + ": " + Joined(made.changes));
}

// `uid_place`: the place of the card's UID of this program, 0 for a contact without one
// (the first of its name then).
void ContactImporter::AddNew(const std::string& who, const Made& made, int uid_place) {
  const std::optional<int> free_slot = table_.FindFreeSlot();
  if (!free_slot) {
    result_.full = true;
    ++result_.not_imported;
    result_.lines.push_back(who + ": not imported: the book is full");
    return;
  }
  table_.slot(*free_slot) = made.entry;
  places_[static_cast<size_t>(*free_slot)] = uid_place != 0 ? uid_place : 1;
  by_uid_[static_cast<size_t>(*free_slot)] = uid_place != 0;
  ++result_.imported;
  if (!made.changes.empty()) result_.lines.push_back(who + ": " + Joined(made.changes));
}

void ContactImporter::Finish() {
  if (result_.imported > 0) table_.SortEntries();
}

ImportResult ImportContacts(EntryTable& table, const std::vector<Contact>& contacts, bool replace) {
  ContactImporter importer(table, replace);
  for (const Contact& contact : contacts) importer.Add(contact);
  importer.Finish();
  return std::move(importer.result());
}

int RunImport(const std::vector<std::string>& words, const std::string& book_dir) {
  const ImportOptions options = ParseImportOptions(words);
  if (options.help) return ShowHelp(ImportHelpText());
  if (const auto code = RefusedStart("import", options.error, ImportUsageText(), book_dir)) {
    return *code;
  }
  // Every file is looked at before the book is touched, and read whole before it is
  // written: one that cannot be read imports nothing.
  bool all_there = true;
  for (const std::string& file : options.files) {
    if (const std::string why = CannotOpen(file); !why.empty()) {
      Report(why);
      all_there = false;
    }
  }
  if (!all_there) {
    Report("nothing imported");
    return 1;
  }
  ToolBook book;
  if (!OpenBookToChange(book, book_dir, options.dry_run)) return 1;
  // Reports go out once the book is known to be open: a refusal is the lock's one line alone.
  ContactImporter importer(book.table(), options.replace);
  ReportingSink sink(importer);
  for (const std::string& file : options.files) {
    if (const std::string why = ImportFile(file, sink); !why.empty()) {
      Report(why);
      Report("nothing imported");
      return 1;
    }
  }
  importer.Finish();
  const ImportResult& result = importer.result();
  if (options.dry_run) {
    Report("a dry run: the book was not written");
  } else if (book.table().ChangedSinceLoad() && !book.Save()) {
    Complain(book.error());
    Report("nothing imported");
    return 1;
  }
  std::fprintf(stderr, "imported %d, skipped %d, not imported %d\n", result.imported,
               result.skipped, result.not_imported);
  if (!book.warning().empty()) Complain(book.warning());
  return result.full ? 3 : 0;
}

}  // namespace telvora
