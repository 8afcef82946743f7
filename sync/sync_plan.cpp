#include "sync/sync_plan.h"

#include <map>

#include "interchange/export_formats.h"

namespace telvora {
namespace {

constexpr size_t kLongestStem = 64;

std::string NameOf(const Entry& entry) {
  return entry.field(Field::Name).value();
}

std::string WithNumber(const std::string& stem, const std::string& tail,
                       const std::set<std::string>& taken) {
  std::string name = stem + tail;
  for (int number = 2; taken.count(name) != 0; ++number) {
    name = stem + "-" + std::to_string(number) + tail;
  }
  return name;
}

// The decisions, made in the order of the records, then of the folder's new cards, then of
// the book's new entries.
class Planner {
 public:
  Planner(const std::vector<Entry>& book, const std::vector<FolderItem>& folder,
          const std::vector<SyncRecord>& state)
      : book_(book),
        folder_(folder),
        state_(state),
        book_claimed_(book.size()),
        file_claimed_(folder.size()) {}

  std::vector<SyncStep> Plan(int free_slots) {
    IndexBook();
    MatchRecordsToEntries();
    IndexFolder();
    for (size_t r = 0; r < state_.size(); ++r) PlanRecord(static_cast<int>(r));
    for (size_t f = 0; f < folder_.size(); ++f) {
      if (!file_claimed_[f]) PlanNewCard(static_cast<int>(f));
    }
    for (size_t b = 0; b < book_.size(); ++b) {
      if (!book_claimed_[b]) Add({SyncStep::Kind::AddFile, static_cast<int>(b), -1, -1, ""});
    }
    LimitToFreeSlots(free_slots);
    return std::move(steps_);
  }

 private:
  void Add(SyncStep step) {
    if (step.book >= 0) book_claimed_[step.book] = true;
    if (step.file >= 0) file_claimed_[step.file] = true;
    steps_.push_back(std::move(step));
  }

  // Entries of one name are each a contact of their own, told apart by their places.
  void IndexBook() {
    const std::vector<int> places = NamePlaces(book_);
    for (size_t b = 0; b < book_.size(); ++b) {
      by_name_[NameOf(book_[b])].push_back(static_cast<int>(b));
      uids_.push_back(VCardUid(book_[b], places[b]));
    }
  }

  // Each record's entry: of the record's name, first the one left as it was synced, then the
  // one at the record's place, then the first left over; -1 where the book has none.
  void MatchRecordsToEntries() {
    record_entry_.assign(state_.size(), -1);
    std::vector<bool> taken(book_.size());
    auto take = [&](size_t r, int b) {
      record_entry_[r] = b;
      taken[b] = true;
    };
    for (size_t r = 0; r < state_.size(); ++r) {
      for (const int b : Named(state_[r].name)) {
        if (!taken[b] && EntryDigest(book_[b]) == state_[r].entry_digest) {
          take(r, b);
          break;
        }
      }
    }
    for (size_t r = 0; r < state_.size(); ++r) {
      if (record_entry_[r] >= 0) continue;
      const std::vector<int>& named = Named(state_[r].name);
      const size_t place = static_cast<size_t>(state_[r].place);
      if (place < named.size() && !taken[named[place]]) {
        take(r, named[place]);
        continue;
      }
      for (const int b : named) {
        if (!taken[b]) {
          take(r, b);
          break;
        }
      }
    }
    entry_of_record_ = std::move(taken);
  }

  const std::vector<int>& Named(const std::string& name) const {
    static const std::vector<int> kNone;
    const auto found = by_name_.find(name);
    return found == by_name_.end() ? kNone : found->second;
  }

  void IndexFolder() {
    std::set<std::string> held_files;
    for (size_t f = 0; f < folder_.size(); ++f) {
      const FolderItem& item = folder_[f];
      const int index = static_cast<int>(f);
      if (!item.usable) {
        held_files.insert(item.file);
        Add({SyncStep::Kind::NotSynced, -1, index, -1, item.remark});
        continue;
      }
      if (item.uid.empty()) {
        by_file_.emplace(item.file, index);
      } else if (!by_uid_.emplace(item.uid, index).second) {
        Add({SyncStep::Kind::NotSynced, -1, index, -1,
             "its UID is that of " + folder_[by_uid_[item.uid]].file + " too"});
      }
    }
    // A record whose card cannot be read now stays as it was, with its entry: nothing is
    // removed or added because a file is damaged.
    for (size_t r = 0; r < state_.size(); ++r) {
      if (held_files.count(state_[r].file) == 0) continue;
      held_records_.insert(static_cast<int>(r));
      // Its name and UID stay taken, so that no new record repeats them.
      names_added_.insert(state_[r].name);
      if (!state_[r].uid.empty()) held_uids_.emplace(state_[r].uid, state_[r].file);
      // (Told once, by the card's own step.)
      Add({SyncStep::Kind::Hold, record_entry_[r], -1, static_cast<int>(r), ""});
    }
  }

  int Unclaimed(const std::map<std::string, int>& index, const std::string& key,
                const std::vector<bool>& claimed) const {
    const auto found = index.find(key);
    if (found == index.end() || claimed[found->second]) return -1;
    return found->second;
  }

  int FirstUnclaimedNamed(const std::string& name) const {
    for (const int b : Named(name)) {
      if (!book_claimed_[b]) return b;
    }
    return -1;
  }

  // A card taken into the book under a name that another entry has would make two entries
  // of one name, and the book knows its contacts by their names. An entry that keeps its
  // name (`except_book`'s) takes nothing from another.
  bool NameFree(const std::string& name, int except_book) const {
    if (except_book >= 0 && NameOf(book_[except_book]) == name) return true;
    return names_added_.count(name) == 0 && by_name_.count(name) == 0;
  }

  // The entry that record `r`'s became under a new name: the one entry no record has whose
  // fields but the name are the record's, where no other record without its entry has those
  // too (two such contacts could be either); -1 where there is none.
  int Renamed(int r) const {
    const std::string& digest = state_[r].nameless_digest;
    if (digest.empty()) return -1;
    for (size_t other = 0; other < state_.size(); ++other) {
      if (static_cast<int>(other) != r && record_entry_[other] < 0 &&
          state_[other].nameless_digest == digest) {
        return -1;
      }
    }
    int found = -1;
    for (size_t b = 0; b < book_.size(); ++b) {
      if (entry_of_record_[b] || book_claimed_[b] || NamelessDigest(book_[b]) != digest) continue;
      if (found >= 0) return -1;
      found = static_cast<int>(b);
    }
    return found;
  }

  void PlanRecord(int r) {
    if (held_records_.count(r) != 0) return;
    const SyncRecord& record = state_[r];
    int b = record_entry_[r] >= 0 && !book_claimed_[record_entry_[r]] ? record_entry_[r] : -1;
    const int f = record.uid.empty() ? Unclaimed(by_file_, record.file, file_claimed_)
                                     : Unclaimed(by_uid_, record.uid, file_claimed_);
    // Renamed in the book: the card is changed, not removed and made anew, so that all the
    // book does not hold of it (e-mail, photo, birthday) stays.
    if (b < 0 && f >= 0) b = Renamed(r);
    const bool book_changed = b >= 0 && EntryDigest(book_[b]) != record.entry_digest;
    const bool file_changed = f >= 0 && folder_[f].digest != record.file_digest;
    using Kind = SyncStep::Kind;
    if (b >= 0 && f >= 0) {
      if (!book_changed && !file_changed) {
        Add({Kind::InStep, b, f, r, ""});
      } else if (SameFields(book_[b], folder_[f].entry)) {
        Add({Kind::InStep, b, f, r, ""});  // the same change on both sides, or none the book sees
      } else if (book_changed && file_changed) {
        Add({Kind::Conflict, b, f, r, ""});
      } else if (book_changed) {
        Add({Kind::UpdateFile, b, f, r, ""});
      } else {
        const std::string name = NameOf(folder_[f].entry);
        if (!NameFree(name, b)) {
          Add({Kind::Hold, b, f, r, NameTakenReason(name)});
        } else {
          if (name != NameOf(book_[b])) names_added_.insert(name);
          Add({Kind::UpdateBook, b, f, r, ""});
        }
      }
    } else if (b >= 0) {
      Add({book_changed ? Kind::AddFile : Kind::RemoveFromBook, b, -1, r, ""});
    } else if (f >= 0) {
      if (file_changed) {
        AddToBook(f, r);
      } else {
        Add({Kind::RemoveFile, -1, f, r, ""});
      }
    } else {
      Add({Kind::Forget, -1, -1, r, ""});
    }
  }

  static std::string NameTakenReason(const std::string& name) {
    return "an entry named " + name + " is in the book already";
  }

  void AddToBook(int f, int r) {
    const std::string name = NameOf(folder_[f].entry);
    if (!NameFree(name, -1)) {
      Add({SyncStep::Kind::NotSynced, -1, f, r, NameTakenReason(name)});
      return;
    }
    names_added_.insert(name);
    Add({SyncStep::Kind::AddToBook, -1, f, r, ""});
  }

  // A card that no record knows: the same contact as a new entry where the entry's UID is
  // the card's (an export of this book) or the names agree, else new to the book.
  void PlanNewCard(int f) {
    const FolderItem& item = folder_[f];
    if (const auto held = held_uids_.find(item.uid); held != held_uids_.end()) {
      Add({SyncStep::Kind::NotSynced, -1, f, -1,
           "its UID is that of " + held->second + ", which cannot be read"});
      return;
    }
    int b = -1;
    for (size_t i = 0; i < book_.size() && b < 0; ++i) {
      if (!book_claimed_[i] && !item.uid.empty() && uids_[i] == item.uid) {
        b = static_cast<int>(i);
      }
    }
    if (b < 0) b = FirstUnclaimedNamed(NameOf(item.entry));
    if (b < 0) {
      AddToBook(f, -1);
    } else if (SameFields(book_[b], item.entry)) {
      Add({SyncStep::Kind::InStep, b, f, -1, ""});
    } else {
      Add({SyncStep::Kind::Conflict, b, f, -1, ""});
    }
  }

  void LimitToFreeSlots(int free_slots) {
    int room = free_slots;
    for (const SyncStep& step : steps_) {
      if (step.kind == SyncStep::Kind::RemoveFromBook) ++room;
    }
    for (SyncStep& step : steps_) {
      if (step.kind != SyncStep::Kind::AddToBook) continue;
      if (room > 0) {
        --room;
        continue;
      }
      step.kind = step.record >= 0 ? SyncStep::Kind::Hold : SyncStep::Kind::NotSynced;
      step.reason = "the book is full";
      step.book_full = true;
    }
  }

  const std::vector<Entry>& book_;
  const std::vector<FolderItem>& folder_;
  const std::vector<SyncRecord>& state_;
  std::vector<bool> book_claimed_, file_claimed_;
  std::map<std::string, std::vector<int>> by_name_;  // the entries of each name, in order
  std::vector<std::string> uids_;                    // of each entry, as an export gives it
  std::vector<int> record_entry_;                    // of each record: its entry, or -1
  std::vector<bool> entry_of_record_;                // of each entry: a record has it
  std::map<std::string, int> by_uid_, by_file_;
  std::set<std::string> names_added_;
  std::set<int> held_records_;
  std::map<std::string, std::string> held_uids_;  // UID -> its unreadable card's file
  std::vector<SyncStep> steps_;
};

}  // namespace

std::vector<SyncStep> PlanSync(const std::vector<Entry>& book,
                               const std::vector<FolderItem>& folder,
                               const std::vector<SyncRecord>& state, int free_slots) {
  return Planner(book, folder, state).Plan(free_slots);
}

bool SameFields(const Entry& a, const Entry& b) {
  for (int f = 0; f < static_cast<int>(kFieldLayout.size()); ++f) {
    if (a.field(static_cast<Field>(f)).value() != b.field(static_cast<Field>(f)).value()) {
      return false;
    }
  }
  return true;
}

std::string EntryDigest(const Entry& entry) {
  return DigestOf(
      std::string_view(reinterpret_cast<const char*>(entry.bytes.data()), entry.bytes.size()));
}

std::string NamelessDigest(const Entry& entry) {
  std::string values;
  for (int f = 1; f < static_cast<int>(kFieldLayout.size()); ++f) {
    const std::string value = entry.field(static_cast<Field>(f)).value();
    values += static_cast<char>(value.size());
    values += value;
  }
  return DigestOf(values);
}

std::string CardFileNameFor(const std::string& uid, const std::set<std::string>& taken) {
  std::string stem;
  bool changed = false;
  for (const char ch : uid) {
    const bool kept = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                      (ch >= '0' && ch <= '9') || ch == '-' || ch == '_' || ch == '@' ||
                      ch == '+' || ch == '=' || (ch == '.' && !stem.empty());
    stem += kept ? ch : '_';
    changed |= !kept;
  }
  if (changed || stem.empty() || stem.size() > kLongestStem) {
    if (stem.size() > kLongestStem) stem.resize(kLongestStem);
    stem += (stem.empty() ? "" : "-") + DigestOf(uid);
  }
  return WithNumber(stem, ".vcf", taken);
}

std::string ConflictFileNameFor(const std::string& file, const std::set<std::string>& taken) {
  std::string name = file + ".conflict";
  for (int number = 2; taken.count(name) != 0; ++number) {
    name = file + ".conflict-" + std::to_string(number);
  }
  return name;
}

}  // namespace telvora
