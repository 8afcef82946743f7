#include "sync/sync_command.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <set>

#include "cli/book_places.h"
#include "cli/command_words.h"
#include "cli/visible_text.h"
#include "interchange/book_access.h"
#include "interchange/contact_entry.h"
#include "interchange/export_formats.h"
#include "interchange/input_files.h"
#include "interchange/tool_command.h"
#include "interchange/vcard_reader.h"
#include "interchange/whole_file.h"
#include "screen/cp437.h"
#include "sync/card_merge.h"
#include "sync/sync_plan.h"
#include "sync/sync_state.h"

namespace telvora {
namespace {

// The most read of the state file or of one card file.
constexpr size_t kMostSyncFileBytes = size_t{16} << 20;

void Say(const std::string& text) {
  std::fprintf(stderr, "%s\n", VisibleText(text).c_str());
}

std::string Quoted(const Entry& entry) {
  return "\"" + Cp437ToUtf8(entry.field(Field::Name).value()) + "\"";
}

bool IsCardFile(const std::string& name) {
  return name.size() > 4 && name[0] != '.' && name.compare(name.size() - 4, 4, ".vcf") == 0;
}

// The folder's names (every one, for names of our own that meet none) and its card files,
// in the order of their names.
int ListFolder(const std::string& dir, std::set<std::string>* names,
               std::vector<std::string>* cards) {
  DIR* stream = ::opendir(dir.c_str());
  if (stream == nullptr) return errno;
  while (const dirent* item = ::readdir(stream)) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    names->insert(name);
    struct stat info;
    // Only plain files: a link could lead a write or a removal out of the folder.
    if (IsCardFile(name) && ::lstat((dir + "/" + name).c_str(), &info) == 0 &&
        S_ISREG(info.st_mode)) {
      cards->push_back(name);
    }
  }
  ::closedir(stream);
  std::sort(cards->begin(), cards->end());
  return 0;
}

struct Counts {
  int book_added = 0, book_changed = 0, book_removed = 0;
  int folder_added = 0, folder_changed = 0, folder_removed = 0;
  int conflicts = 0, not_synced = 0;

  std::string Line() const {
    return "book: added " + std::to_string(book_added) + ", changed " +
           std::to_string(book_changed) + ", removed " + std::to_string(book_removed) +
           "; folder: added " + std::to_string(folder_added) + ", changed " +
           std::to_string(folder_changed) + ", removed " + std::to_string(folder_removed) +
           "; conflicts " + std::to_string(conflicts) + "; not synced " +
           std::to_string(not_synced);
  }
};

// Writes a file of the folder whole. A link there is replaced, never written through, so
// nothing outside the folder is written; a file in place that the disk did not confirm is
// said so, and counts as written.
int WriteIntoFolder(const std::string& path, const std::string& text) {
  int unconfirmed = 0;
  const int result = WriteFileWhole(path, text, AtLink::Replace, &unconfirmed);
  if (result == 0 && unconfirmed != 0) {
    Complain(path + " was written, but the disk did not confirm it: " + std::strerror(unconfirmed) +
             " (errno " + std::to_string(unconfirmed) + ")");
  }
  return result;
}

struct FileWrite {
  std::string name;
  std::string text;
};

}  // namespace

SyncOptions ParseSyncOptions(const std::vector<std::string>& words) {
  const CommandWords read = ReadCommandWords(words, {.flags = {"--dry-run", "--allow-empty"}});
  SyncOptions options;
  for (const CommandWord& word : read.words) {
    if (word.option == "--dry-run") {
      options.dry_run = true;
    } else if (word.option == "--allow-empty") {
      options.allow_empty = true;
    } else if (!options.dir.empty()) {
      return MisusedOptions<SyncOptions>("unexpected argument '" + word.value + "'");
    } else if (word.value.empty()) {
      return MisusedOptions<SyncOptions>("the folder's name is empty");
    } else {
      options.dir = word.value;
    }
  }
  if (!read.error.empty()) return MisusedOptions<SyncOptions>(read.error);
  if (options.dir.empty()) return MisusedOptions<SyncOptions>("no folder to sync with");
  return options;
}

std::string SyncUsageText() {
  return "Usage: telvora [-d DIR] sync [--dry-run] [--allow-empty] FOLDER\n";
}

int RunSync(const std::vector<std::string>& words, const std::string& book_dir, std::time_t now) {
  const SyncOptions options = ParseSyncOptions(words);
  if (const auto code = RefusedStart("sync", options.error, SyncUsageText(), book_dir)) {
    return *code;
  }
  const std::string& dir = options.dir;
  const std::string state_path = dir + "/" + kSyncStateFileName;

  // The folder first: nothing of the book is locked or made for a folder that cannot be used.
  struct stat info;
  const bool dir_exists = ::stat(dir.c_str(), &info) == 0;
  if (dir_exists && !S_ISDIR(info.st_mode)) {
    Complain("cannot sync with " + dir + ": not a directory");
    return 1;
  }
  ToolBook book;
  if (!OpenBookToChange(book, book_dir, options.dry_run)) return 1;
  // Made only once the book's lock is held: a sync refused by it makes nothing.
  if (!dir_exists && !options.dry_run) {
    if (const std::string error = MakeBookDir(dir); !error.empty()) {
      Complain(error);
      return 1;
    }
  }

  std::vector<SyncRecord> state;
  if (::lstat(state_path.c_str(), &info) == 0) {
    std::string text, error;
    // Only a regular file of the folder's own: a link is not followed, a FIFO not waited on.
    if (const std::string why = ReadRegularFile(state_path, kMostSyncFileBytes, &text);
        !why.empty()) {
      Complain("cannot read the sync state " + state_path + ": " + why + "; nothing was changed");
      return 1;
    }
    if (!ParseSyncState(text, &state, &error)) {
      Complain("the sync state " + state_path + " is damaged (" + error +
               "); nothing was changed. Move it away to sync afresh: cards and entries are "
               "then matched by UID and name, and nothing is removed on either side.");
      return 1;
    }
  }

  std::set<std::string> taken;
  std::vector<std::string> card_files;
  if (dir_exists || !options.dry_run) {
    if (const int result = ListFolder(dir, &taken, &card_files); result != 0) {
      if (result == ENOMEM) throw std::bad_alloc();  // told as every out of memory is
      Complain("cannot read the folder " + dir + ": " + std::strerror(result));
      return 1;
    }
  }
  std::vector<FolderItem> folder;
  std::vector<std::string> texts;
  std::vector<std::vector<std::string>> changes;  // of each card made an entry
  for (const std::string& name : card_files) {
    FolderItem item;
    item.file = name;
    changes.emplace_back();
    std::string text;
    if (const std::string why = ReadRegularFile(dir + "/" + name, kMostSyncFileBytes, &text);
        !why.empty()) {
      item.usable = false;
      item.remark = "cannot be read: " + why;
    } else {
      item.digest = DigestOf(text);
      item.uid = CardUid(text);
      const ContactsRead read = ContactsFromVCards(text, name);
      if (read.contacts.empty()) {
        item.usable = false;
        item.remark = "no card in it";
      } else {
        EntryFromContactResult made = EntryFromContact(read.contacts[0]);
        item.entry = made.entry;
        changes.back() = std::move(made.changes);
        if (item.entry.free()) {
          item.usable = false;
          item.remark = "a card without a name";
        }
      }
    }
    folder.push_back(std::move(item));
    texts.push_back(std::move(text));
  }

  EntryTable& table = book.table();
  std::vector<int> slots;
  std::vector<Entry> entries;
  for (int number = 1; number <= table.max_entries(); ++number) {
    if (table.slot(number).free()) continue;
    slots.push_back(number);
    entries.push_back(table.slot(number));
  }
  // A side with nothing on it where the last sync left contacts is more likely another book
  // or folder than a wish to remove them all on the other side.
  if (!state.empty() && !options.allow_empty && (entries.empty() || card_files.empty())) {
    Complain(std::string(entries.empty() ? "the book " + book_dir + " has no entry"
                                         : "the folder " + dir + " has no card") +
             ", though " + std::to_string(state.size()) +
             " were synced last time; nothing was changed. Give --allow-empty to remove them "
             "on the other side as well.");
    return 1;
  }

  const std::vector<SyncStep> steps =
      PlanSync(entries, folder, state, table.max_entries() - static_cast<int>(entries.size()));

  const std::string rev = VCardTimestamp(now);
  Counts counts;
  std::vector<SyncRecord> records;
  std::vector<bool> kept;  // of each record: kept as the last sync left it
  std::vector<FileWrite> writes;
  std::vector<std::string> removals;
  std::vector<Entry> additions;
  std::set<int> removed_slots;
  bool book_changed = false, book_full = false;
  auto record_of = [&](const std::string& uid, const std::string& file, const Entry& entry,
                       const std::string& text_digest) {
    records.push_back(
        {uid, file, entry.field(Field::Name).value(), EntryDigest(entry), text_digest});
  };
  auto write_over = [&](int b, int f) {
    const std::string text = MergeEntryIntoCard(texts[f], entries[b], rev);
    if (text != texts[f]) writes.push_back({folder[f].file, text});
    record_of(folder[f].uid, folder[f].file, entries[b], DigestOf(text));
  };
  auto tell_changes = [&](int f) {
    for (const std::string& line : changes[f]) Say("  " + line);
  };
  for (const SyncStep& step : steps) {
    using Kind = SyncStep::Kind;
    const int b = step.book, f = step.file;
    switch (step.kind) {
      case Kind::InStep:
        record_of(folder[f].uid, folder[f].file, entries[b], folder[f].digest);
        break;
      case Kind::AddToBook:
        additions.push_back(folder[f].entry);
        record_of(folder[f].uid, folder[f].file, folder[f].entry, folder[f].digest);
        ++counts.book_added;
        Say("book: added " + Quoted(folder[f].entry) + " from " + folder[f].file);
        tell_changes(f);
        break;
      case Kind::UpdateBook: {
        Entry& entry = table.slot(slots[b]);
        for (int field = 0; field < static_cast<int>(kFieldLayout.size()); ++field) {
          entry.field(static_cast<Field>(field))
              .set(folder[f].entry.field(static_cast<Field>(field)).value());
        }
        record_of(folder[f].uid, folder[f].file, entry, folder[f].digest);
        book_changed = true;
        ++counts.book_changed;
        const bool renamed =
            entries[b].field(Field::Name).value() != entry.field(Field::Name).value();
        Say("book: changed " + Quoted(entries[b]) + (renamed ? " to " + Quoted(entry) : "") +
            " from " + folder[f].file);
        tell_changes(f);
        break;
      }
      case Kind::RemoveFromBook:
        removed_slots.insert(slots[b]);
        book_changed = true;
        ++counts.book_removed;
        Say("book: removed " + Quoted(entries[b]) + " (its card " + state[step.record].file +
            " was removed)");
        break;
      case Kind::AddFile: {
        const std::string uid = VCardUid(entries[b]);
        const std::string name = CardFileNameFor(uid, taken);
        taken.insert(name);
        const std::string text = VCardOf(entries[b], rev);
        writes.push_back({name, text});
        record_of(uid, name, entries[b], DigestOf(text));
        ++counts.folder_added;
        Say("folder: added " + name + " for " + Quoted(entries[b]));
        break;
      }
      case Kind::UpdateFile:
        write_over(b, f);
        ++counts.folder_changed;
        Say("folder: changed " + folder[f].file + " for " + Quoted(entries[b]));
        break;
      case Kind::RemoveFile:
        removals.push_back(folder[f].file);
        ++counts.folder_removed;
        Say("folder: removed " + folder[f].file + " (" + Cp437ToUtf8(state[step.record].name) +
            " is no longer in the book)");
        break;
      case Kind::Conflict: {
        const std::string copy = ConflictFileNameFor(folder[f].file, taken);
        taken.insert(copy);
        writes.push_back({copy, texts[f]});
        write_over(b, f);
        ++counts.conflicts;
        Say("conflict: " + Quoted(entries[b]) + " changed in the book and in " + folder[f].file +
            ": the book's version is written there, the card's is kept in " + copy);
        break;
      }
      case Kind::Forget:
        break;
      case Kind::Hold:
      case Kind::NotSynced:
        if (step.record >= 0) {
          records.push_back(state[step.record]);
          kept.resize(records.size(), false);
          kept.back() = true;
        }
        book_full |= step.book_full;
        if (step.kind == Kind::Hold && step.reason.empty()) break;
        ++counts.not_synced;
        Say("not synced: " + (f >= 0 ? folder[f].file : Quoted(entries[b])) + ": " + step.reason);
        break;
    }
  }

  if (!removed_slots.empty() || !additions.empty()) book_changed = true;
  if (book_changed) {
    for (const int number : removed_slots) table.slot(number) = Entry{};
    table.CloseUpFreeSlots();
    for (const Entry& entry : additions) table.slot(*table.FindFreeSlot()) = entry;
    table.SortEntries();
  }
  // A record kept as it was comes first; one that would repeat its UID, file or entry is
  // left out (that contact is then matched afresh by UID or name next time): a state with
  // two records of one contact would not be read again.
  kept.resize(records.size(), false);
  std::vector<SyncRecord> unique_records;
  std::set<std::string> uids, files, names;
  for (const bool first_kept : {true, false}) {
    for (size_t i = 0; i < records.size(); ++i) {
      if (kept[i] != first_kept) continue;
      const SyncRecord& record = records[i];
      if ((!record.uid.empty() && uids.count(record.uid)) || files.count(record.file) ||
          names.count(record.name)) {
        continue;
      }
      if (!record.uid.empty()) uids.insert(record.uid);
      files.insert(record.file);
      names.insert(record.name);
      unique_records.push_back(record);
    }
  }
  records = std::move(unique_records);
  std::sort(records.begin(), records.end(),
            [](const SyncRecord& a, const SyncRecord& b) { return a.file < b.file; });

  if (options.dry_run) {
    Say("dry run: nothing was written");
    Say(counts.Line());
    return book_full ? 3 : 0;
  }
  // The folder first, then the book, then the state: a run cut short anywhere is put right by
  // the next, which finds the same contact on both sides and matches it by UID or name.
  for (const FileWrite& write : writes) {
    if (const int result = WriteIntoFolder(dir + "/" + write.name, write.text); result != 0) {
      Complain("cannot write " + dir + "/" + write.name + ": " + std::strerror(result) +
               "; the book was not changed");
      return 1;
    }
  }
  for (const std::string& name : removals) {
    if (::unlink((dir + "/" + name).c_str()) != 0 && errno != ENOENT) {
      Complain("cannot remove " + dir + "/" + name + ": " + std::strerror(errno) +
               "; the book was not changed");
      return 1;
    }
  }
  if (book_changed && !book.Save()) {
    Complain(book.error());
    return 1;
  }
  if (!book.warning().empty()) Complain(book.warning());
  if (const int result = WriteIntoFolder(state_path, SyncStateText(records)); result != 0) {
    Complain("cannot write " + state_path + ": " + std::strerror(result));
    return 1;
  }
  Say(counts.Line());
  return book_full ? 3 : 0;
}

}  // namespace telvora
