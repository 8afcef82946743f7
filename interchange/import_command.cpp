#include "interchange/import_command.h"

#include <cstdio>
#include <cstring>

#include "cli/command_words.h"
#include "cli/visible_text.h"
#include "interchange/book_access.h"
#include "interchange/contact_entry.h"
#include "interchange/csv_reader.h"
#include "interchange/tool_command.h"
#include "interchange/vcard_reader.h"
#include "interchange/whole_file.h"

namespace telvora {
namespace {

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

bool StartsWithNoCase(std::string_view text, std::string_view start) {
  if (text.size() < start.size()) return false;
  for (size_t i = 0; i < start.size(); ++i) {
    char ch = text[i];
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch != start[i]) return false;
  }
  return true;
}

bool LooksLikeVCards(std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (at == 0 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    if (StartsWithNoCase(line, "BEGIN:VCARD")) return true;
    at = end + 1;
  }
  return false;
}

// A field's value in place: every contact is compared with every entry.
std::string_view ValueOf(const Entry& entry, Field field) {
  const FieldLayout& layout = kFieldLayout[static_cast<int>(field)];
  return {reinterpret_cast<const char*>(entry.bytes.data()) + layout.offset + 1,
          static_cast<size_t>(entry.field(field).length())};
}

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
  return LooksLikeVCards(text) ? ContactsFromVCards(text, source) : ContactsFromCsv(text, source);
}

ImportResult ImportContacts(EntryTable& table, const std::vector<Contact>& contacts, bool replace) {
  ImportResult result;
  // The slots that held an entry before the import: each may be replaced once.
  std::vector<bool> replaceable(static_cast<size_t>(table.max_entries()) + 1, false);
  for (int number = 1; number <= table.max_entries(); ++number) {
    replaceable[static_cast<size_t>(number)] = !table.slot(number).free();
  }
  for (const Contact& contact : contacts) {
    const std::string_view written = Trim(contact.name);
    const std::string who =
        contact.origin + ": " + (written.empty() ? std::string("(no name)") : std::string(written));
    EntryFromContactResult made = EntryFromContact(contact);
    const Entry& entry = made.entry;
    if (written.empty() || Trim(entry.field(Field::Name).value()).empty()) {
      ++result.not_imported;
      result.lines.push_back(who + ": not imported: no name");
      continue;
    }
    int replaced = 0, duplicate = 0;
    for (int number = 1; number <= table.max_entries(); ++number) {
      const Entry& there = table.slot(number);
      if (there.free() || !SameName(there, entry)) continue;
      if (replace && replaceable[static_cast<size_t>(number)]) {
        replaced = number;
        break;
      }
      if (duplicate == 0 && SameHomeNumber(there, entry)) duplicate = number;
    }
    if (replaced != 0) {
      table.slot(replaced) = entry;
      replaceable[static_cast<size_t>(replaced)] = false;
      ++result.imported;
      made.changes.push_back("replaced the entry of that name");
      result.lines.push_back(who + ": " + Joined(made.changes));
      continue;
    }
    if (duplicate != 0) {
      ++result.skipped;
      result.lines.push_back(who + ": skipped: that name and home number are in the book");
      continue;
    }
    const std::optional<int> free_slot = table.FindFreeSlot();
    if (!free_slot) {
      result.full = true;
      ++result.not_imported;
      result.lines.push_back(who + ": not imported: the book is full");
      continue;
    }
    table.slot(*free_slot) = entry;
    ++result.imported;
    if (!made.changes.empty()) result.lines.push_back(who + ": " + Joined(made.changes));
  }
  if (result.imported > 0) table.SortEntries();
  return result;
}

int RunImport(const std::vector<std::string>& words, const std::string& book_dir) {
  const ImportOptions options = ParseImportOptions(words);
  if (const auto code = RefusedStart("import", options.error, ImportUsageText(), book_dir)) {
    return *code;
  }
  // Every file is read before the book is touched: one that cannot be read imports nothing.
  std::vector<std::string> texts;
  bool all_read = true;
  for (const std::string& file : options.files) {
    std::string text;
    if (const int error = ReadFileWhole(file, &text); error != 0) {
      Report("cannot read " + (file == "-" ? std::string("standard input") : file) + ": " +
             std::strerror(error));
      all_read = false;
    }
    texts.push_back(std::move(text));
  }
  if (!all_read) {
    Report("nothing imported");
    return 1;
  }
  std::vector<Contact> contacts;
  std::vector<std::string> remarks;
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string& file = options.files[i];
    ContactsRead read = ContactsFromText(texts[i], file == "-" ? "standard input" : file);
    remarks.insert(remarks.end(), read.remarks.begin(), read.remarks.end());
    for (Contact& contact : read.contacts) contacts.push_back(std::move(contact));
  }
  ToolBook book;
  if (!OpenBookToChange(book, book_dir, options.dry_run)) return 1;
  // Told once the book is known to be open: a refusal is the lock's one line alone.
  for (const std::string& remark : remarks) Report(remark);
  const ImportResult result = ImportContacts(book.table(), contacts, options.replace);
  for (const std::string& line : result.lines) Report(line);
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
