#include "sync/sync_steps.h"

#include <algorithm>
#include <set>
#include <utility>

#include "interchange/export_formats.h"
#include "screen/cp437.h"
#include "sync/card_merge.h"

namespace telvora {
namespace {

std::string Quoted(const Entry& entry) {
  return "\"" + Cp437ToUtf8(entry.field(Field::Name).value()) + "\"";
}

// A record of the new state, with what gives it its entry's place once the sync is done.
struct NewRecord {
  SyncRecord record;
  int book = -1;      // its entry, or -1 (a new one, or none)
  bool kept = false;  // kept as the last sync left it
};

// Each step carried out in turn, then Finish.
class StepRunner {
 public:
  StepRunner(const BookSide& book, const FolderCards& folder, const std::vector<SyncRecord>& state,
             const std::string& rev, EntryTable& table)
      : book_(book),
        folder_(folder),
        state_(state),
        rev_(rev),
        table_(table),
        taken_(folder.names),
        places_(NamePlaces(book.entries)) {
    for (const Entry& entry : book.entries) final_names_.push_back(NameOf(entry));
  }

  void Take(const SyncStep& step) {
    using Kind = SyncStep::Kind;
    const int b = step.book, f = step.file;
    switch (step.kind) {
      case Kind::InStep:
        Record(Item(f).uid, Item(f).file, book_.entries[b], Item(f).digest, b);
        break;
      case Kind::AddToBook:
        AddToBook(f);
        break;
      case Kind::UpdateBook:
        UpdateBook(b, f);
        break;
      case Kind::RemoveFromBook:
        RemoveFromBook(b, state_[step.record]);
        break;
      case Kind::AddFile:
        AddFile(b);
        break;
      case Kind::UpdateFile:
        UpdateFile(b, f, state_[step.record]);
        break;
      case Kind::RemoveFile:
        RemoveFile(f, state_[step.record]);
        break;
      case Kind::Conflict:
        Conflict(b, f);
        break;
      case Kind::Forget:
        break;
      case Kind::Hold:
      case Kind::NotSynced:
        LeaveAsItIs(step);
        break;
    }
  }

  SyncOutcome Finish() {
    ChangeTable();
    GivePlaces();
    out_.records = UniqueRecords();
    return std::move(out_);
  }

 private:
  static std::string NameOf(const Entry& entry) { return entry.field(Field::Name).value(); }
  const FolderItem& Item(int f) const { return folder_.items[f]; }

  void Record(const std::string& uid, const std::string& file, const Entry& entry,
              const std::string& text_digest, int b) {
    records_.push_back(
        {{uid, file, NameOf(entry), EntryDigest(entry), text_digest, 0, NamelessDigest(entry)}, b});
  }

  void TellChanges(int f) {
    for (const std::string& line : folder_.changes[f]) Say("  " + line);
  }

  void AddToBook(int f) {
    additions_.push_back(Item(f).entry);
    Record(Item(f).uid, Item(f).file, Item(f).entry, Item(f).digest, -1);
    ++out_.counts.book_added;
    Say("book: added " + Quoted(Item(f).entry) + " from " + Item(f).file);
    TellChanges(f);
  }

  void UpdateBook(int b, int f) {
    Entry& entry = table_.slot(book_.slots[b]);
    for (int field = 0; field < static_cast<int>(kFieldLayout.size()); ++field) {
      entry.field(static_cast<Field>(field))
          .set(Item(f).entry.field(static_cast<Field>(field)).value());
    }
    Record(Item(f).uid, Item(f).file, entry, Item(f).digest, b);
    final_names_[b] = NameOf(entry);
    out_.book_changed = true;
    ++out_.counts.book_changed;
    const Entry& was = book_.entries[b];
    const bool renamed = NameOf(was) != NameOf(entry);
    Say("book: changed " + Quoted(was) + (renamed ? " to " + Quoted(entry) : "") + " from " +
        Item(f).file);
    TellChanges(f);
  }

  void RemoveFromBook(int b, const SyncRecord& record) {
    removed_slots_.insert(book_.slots[b]);
    final_names_[b].clear();
    out_.book_changed = true;
    ++out_.counts.book_removed;
    Say("book: removed " + Quoted(book_.entries[b]) + " (its card " + record.file +
        " was removed)");
  }

  void AddFile(int b) {
    const Entry& entry = book_.entries[b];
    const std::string uid = VCardUid(entry, places_[b]);
    const std::string name = CardFileNameFor(uid, taken_);
    taken_.insert(name);
    const std::string text = VCardOf(entry, rev_, places_[b]);
    out_.writes.push_back({name, text});
    Record(uid, name, entry, DigestOf(text), b);
    ++out_.counts.folder_added;
    Say("folder: added " + name + " for " + Quoted(entry));
  }

  // The book's version of the entry written over its card.
  void WriteOver(int b, int f) {
    const std::string text = MergeEntryIntoCard(folder_.texts[f], book_.entries[b], rev_);
    if (text != folder_.texts[f]) out_.writes.push_back({Item(f).file, text});
    Record(Item(f).uid, Item(f).file, book_.entries[b], DigestOf(text), b);
  }

  void UpdateFile(int b, int f, const SyncRecord& record) {
    WriteOver(b, f);
    ++out_.counts.folder_changed;
    const bool renamed = record.name != NameOf(book_.entries[b]);
    Say("folder: changed " + Item(f).file + " for " + Quoted(book_.entries[b]) +
        (renamed ? " (renamed from \"" + Cp437ToUtf8(record.name) + "\")" : ""));
  }

  void RemoveFile(int f, const SyncRecord& record) {
    out_.removals.push_back(Item(f).file);
    ++out_.counts.folder_removed;
    Say("folder: removed " + Item(f).file + " (" + Cp437ToUtf8(record.name) +
        " is no longer in the book)");
  }

  void Conflict(int b, int f) {
    const std::string copy = ConflictFileNameFor(Item(f).file, taken_);
    taken_.insert(copy);
    out_.writes.push_back({copy, folder_.texts[f]});
    WriteOver(b, f);
    ++out_.counts.conflicts;
    Say("conflict: " + Quoted(book_.entries[b]) + " changed in the book and in " + Item(f).file +
        ": the book's version is written there, the card's is kept in " + copy);
  }

  // Hold and NotSynced: the record, where there is one, is kept as the last sync left it.
  void LeaveAsItIs(const SyncStep& step) {
    if (step.record >= 0) records_.push_back({state_[step.record], step.book, true});
    out_.book_full |= step.book_full;
    if (step.kind == SyncStep::Kind::Hold && step.reason.empty()) return;
    ++out_.counts.not_synced;
    Say("not synced: " +
        (step.file >= 0 ? Item(step.file).file : Quoted(book_.entries[step.book])) + ": " +
        step.reason);
  }

  // The removals and additions made in the table, which is then sorted.
  void ChangeTable() {
    if (!removed_slots_.empty() || !additions_.empty()) out_.book_changed = true;
    if (!out_.book_changed) return;
    for (const int number : removed_slots_) table_.slot(number) = Entry{};
    table_.CloseUpFreeSlots();
    for (const Entry& entry : additions_) table_.slot(*table_.FindFreeSlot()) = entry;
    table_.SortEntries();
  }

  // Each record's entry has the place among the entries of its name that the book will give
  // it: the sort keeps the order of entries of one name, and no entry comes to a name that
  // another has.
  void GivePlaces() {
    for (NewRecord& made : records_) {
      const int b = made.book;
      if (b < 0) continue;
      int place = 0;
      for (int before = 0; before < b; ++before) place += final_names_[before] == final_names_[b];
      made.record.place = place;
    }
  }

  // A record kept as it was comes first; one that would repeat its UID, file or entry is
  // left out (that contact is then matched afresh by UID or name next time): a state with
  // two records of one contact would not be read again.
  std::vector<SyncRecord> UniqueRecords() const {
    std::vector<SyncRecord> unique;
    std::set<std::string> uids, files;
    std::set<std::pair<std::string, int>> names;
    for (const bool first_kept : {true, false}) {
      for (const NewRecord& made : records_) {
        if (made.kept != first_kept) continue;
        const SyncRecord& record = made.record;
        if ((!record.uid.empty() && uids.count(record.uid)) || files.count(record.file) ||
            names.count({record.name, record.place})) {
          continue;
        }
        if (!record.uid.empty()) uids.insert(record.uid);
        files.insert(record.file);
        names.insert({record.name, record.place});
        unique.push_back(record);
      }
    }
    std::sort(unique.begin(), unique.end(),
              [](const SyncRecord& a, const SyncRecord& b) { return a.file < b.file; });
    return unique;
  }

  const BookSide& book_;
  const FolderCards& folder_;
  const std::vector<SyncRecord>& state_;
  const std::string rev_;
  EntryTable& table_;
  std::set<std::string> taken_;    // the folder's names, and those given this time
  const std::vector<int> places_;  // of each entry among those of its name now
  // Of each entry: its name once the sync is done ("" where it is removed).
  std::vector<std::string> final_names_;
  std::vector<NewRecord> records_;
  std::vector<Entry> additions_;
  std::set<int> removed_slots_;
  SyncOutcome out_;
};

}  // namespace

BookSide BookSideOf(const EntryTable& table) {
  BookSide book;
  for (int number = 1; number <= table.max_entries(); ++number) {
    if (table.slot(number).free()) continue;
    book.slots.push_back(number);
    book.entries.push_back(table.slot(number));
  }
  return book;
}

SyncOutcome CarryOutSync(const std::vector<SyncStep>& steps, const BookSide& book,
                         const FolderCards& folder, const std::vector<SyncRecord>& state,
                         const std::string& rev, EntryTable& table) {
  StepRunner runner(book, folder, state, rev, table);
  for (const SyncStep& step : steps) runner.Take(step);
  return runner.Finish();
}

}  // namespace telvora
