/*
 * Reads contacts from files and merges them into the book's table, writing the book once at the
 * end. RunImport checks all the files, opens the book, then streams each file through
 * ContactStream into a ReportingSink, which passes each contact to ContactImporter and prints its
 * report lines at once. ContactImporter decides between replacing, skipping, adding and refusing,
 * and keeps the counts across files. Finish sorts the table and must come after the last Add,
 * since the importer remembers entries by slot number.
 */
#include "interchange/import_command.h"

#include <unistd.h>

#include <cstdio>

#include "cli/command_words.h"
#include "cli/visible_text.h"
#include "interchange/book_access.h"
#include "interchange/contact_entry.h"
#include "interchange/contact_stream.h"
#include "interchange/input_files.h"
#include "interchange/tool_command.h"

namespace telvora {
namespace {

// Gives a view into `text`, empty where there is nothing but blanks; the text must outlive it.
std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// A field's value in place: every contact is compared with every entry.
std::string_view ValueOf(const Entry& entry, Field field) {
  // The view points into the entry's own bytes, so it holds only while that entry stays unchanged.
  // The text starts one byte after the field's offset.
  const FieldLayout& layout = kFieldLayout[static_cast<int>(field)];
  return {reinterpret_cast<const char*>(entry.bytes.data()) + layout.offset + 1,
          static_cast<size_t>(entry.field(field).length())};
}

// Two entries without a home number compare equal here, so a second contact of the same name with
// no number counts as a duplicate.
bool SameHomeNumber(const Entry& a, const Entry& b) {
  for (const Field field : {Field::PhoneArea, Field::PhoneExchange, Field::PhoneLine}) {
    if (ValueOf(a, field) != ValueOf(b, field)) return false;
  }
  return true;
}

bool SameName(const Entry& a, const Entry& b) {
  return ValueOf(a, Field::Name) == ValueOf(b, Field::Name);
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += "; ";
    text += part;
  }
  return text;
}

void Report(const std::string& text) {
  std::fprintf(stderr, "telvora import: %s\n", VisibleText(text).c_str());
}

std::string SourceName(const std::string& file) {
  return file == "-" ? "standard input" : file;
}

// Why `file` cannot be read, found without reading it; "" where it can be opened.
std::string CannotOpen(const std::string& file) {
  // Standard input cannot be tried ahead without using it up, so its errors show only when
  // ImportFile reads it.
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
    // Emptied after each contact, so that no line is printed twice and the list does not grow with
    // the file; the counts in the result stay.
    importer_.result().lines.clear();
  }
  void Remark(std::string remark) override { Report(remark); }

 private:
  ContactImporter& importer_;
};

// Reads `file` ("-": standard input) a chunk at a time into `sink`; "" when it was read
// whole, else the line that says why not.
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
  // ReadInChunks also returns "" when Feed stopped it, so the stream's own error has to be asked
  // for. Finish is called only if there was none, to complete what the last chunk left open.
  if (!stream.error().empty() || !stream.Finish()) return stream.error();
  return "";
}

}  // namespace

ImportOptions ParseImportOptions(const std::vector<std::string>& words) {
  const CommandWords read = ReadCommandWords(words, {.flags = {"--dry-run", "--replace"}});
  ImportOptions options;
  for (const CommandWord& word : read.words) {
    if (word.option == "--dry-run") {
      options.dry_run = true;
    } else if (word.option == "--replace") {
      options.replace = true;
    } else if (word.value.empty()) {
      // Refused while parsing, before any file or the book is opened.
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

ContactsRead ContactsFromText(std::string_view text, const std::string& source) {
  ContactsKept kept;
  ContactStream stream(source, kept);
  // Contacts taken before the error stay in the result; the error is added as the last remark.
  if (!stream.Feed(text) || !stream.Finish()) kept.read.remarks.push_back(stream.error());
  return std::move(kept.read);
}

ContactImporter::ContactImporter(EntryTable& table, bool replace)
    : table_(table),
      replace_(replace),
      replaceable_(static_cast<size_t>(table.max_entries()) + 1, false) {
  for (int number = 1; number <= table.max_entries(); ++number) {
    // Slots count from 1, so element 0 goes unused. The flags are set before the first Add, which
    // keeps entries added by this import from being replaced by later contacts.
    replaceable_[static_cast<size_t>(number)] = !table.slot(number).free();
  }
}

void ContactImporter::Add(const Contact& contact) {
  const std::string_view written = Trim(contact.name);
  const std::string who =
      contact.origin + ": " + (written.empty() ? std::string("(no name)") : std::string(written));
  EntryFromContactResult made = EntryFromContact(contact);
  const Entry& entry = made.entry;
  if (!made.romaniser_missing.empty() && !romaniser_missing_told_) {
    romaniser_missing_told_ = true;
    result_.lines.push_back(kRomaniserMissing + made.romaniser_missing);
  }
  // The name is tested twice because one that is not blank as written can still come out blank
  // once converted for the entry.
  if (written.empty() || Trim(entry.field(Field::Name).value()).empty()) {
    ++result_.not_imported;
    result_.lines.push_back(who + ": not imported: no name");
    return;
  }
  // 0 means none, as slot numbers start at 1.
  int replaced = 0, duplicate = 0;
  for (int number = 1; number <= table_.max_entries(); ++number) {
    const Entry& there = table_.slot(number);
    if (there.free() || !SameName(there, entry)) continue;
    // A replaceable entry ends the search and wins over a duplicate seen in an earlier slot.
    if (replace_ && replaceable_[static_cast<size_t>(number)]) {
      replaced = number;
      break;
    }
    if (duplicate == 0 && SameHomeNumber(there, entry)) duplicate = number;
  }
  if (replaced != 0) {
    table_.slot(replaced) = entry;
    // Each old entry is replaced once. With --replace, one "Smith, John" in the book and two in
    // the file, the first contact takes the slot; the second is then skipped if its home number is
    // the same, and otherwise goes into a free slot.
    replaceable_[static_cast<size_t>(replaced)] = false;
    ++result_.imported;
    made.changes.push_back("replaced the entry of that name");
    result_.lines.push_back(who + ": " + Joined(made.changes));
    return;
  }
  if (duplicate != 0) {
    ++result_.skipped;
    result_.lines.push_back(who + ": skipped: that name and home number are in the book");
    return;
  }
  const std::optional<int> free_slot = table_.FindFreeSlot();
  if (!free_slot) {
    // Later contacts are still tried, since one may replace an entry or be skipped without needing
    // a free slot.
    result_.full = true;
    ++result_.not_imported;
    result_.lines.push_back(who + ": not imported: the book is full");
    return;
  }
  table_.slot(*free_slot) = entry;
  ++result_.imported;
  // An entry stored without changes gets no line and shows only in the count.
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
  if (const auto code = RefusedStart("import", options.error, ImportUsageText(), book_dir)) {
    return *code;
  }
  // Every file is looked at before the book is touched, and read whole before it is
  // written: one that cannot be read imports nothing.
  bool all_there = true;
  // Goes on after a failure so that each file that cannot be opened gets its own line.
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
    // Contacts from earlier files are by now only in the table in memory; returning before Save
    // leaves the book as it was.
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
  // Code 3 can follow a successful save: the contacts that found room are in the book. A dry run
  // gives it too.
  return result.full ? 3 : 0;
}

}  // namespace telvora
