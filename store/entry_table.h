// The book in memory: slots 1 to kMaxEntries, each owning one Entry for the whole run,
// with the spare ScratchEntry, and the operations every command uses on them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "store/entry.h"

namespace telvora {

// The largest book whose slot numbers fit the three places of the match list.
constexpr int kMaxEntries = 999;

class EntryTable {
 public:
  explicit EntryTable(int max_entries = kMaxEntries) : max_entries_(max_entries) {}

  int max_entries() const { return max_entries_; }
  // Slots are numbered from 1; callers keep numbers within 1..max_entries().
  Entry& slot(int number) {
    if (number >= zero_from_) zero_from_ = number + 1;
    return slots_.get()[number - 1];
  }
  const Entry& slot(int number) const { return slots_.get()[number - 1]; }

  // Every slot, all its bytes zero.
  void AllocateEntries();
  // A record of kEntrySize bytes read from a file into a slot of a table as
  // AllocateEntries left it.
  void LoadSlot(int number, const uint8_t* record);
  void ReleaseEntries();
  // Keeps a copy of every slot as the book was loaded, to tell later whether the book in
  // memory has changed since.
  void KeepLoadedCopy();
  // True when a slot differs from the loaded copy; false when no copy was kept (before the
  // book was loaded whole) or the slots are released.
  bool ChangedSinceLoad() const;
  std::optional<int> FindFreeSlot() const;
  void SortEntries();
  // Takes the entry out: the later slots move up one and the last slot is emptied, all its
  // bytes zero.
  void RemoveSlot(int number);
  // Moves the used slots forward, in their order, and empties every free slot after them,
  // all its bytes zero: a book with gaps (an older or edited file) is then sorted and
  // printed whole, and a free slot holds nothing of an old entry.
  void CloseUpFreeSlots();

  // What a longer file holds after the last slot's record: no part of the book, but written
  // back after it, unchanged, so that nothing the file held is lost.
  std::vector<uint8_t>& trailing_bytes() { return trailing_; }
  const std::vector<uint8_t>& trailing_bytes() const { return trailing_; }

 private:
  void ClearScratchEntry();
  // The last slot that may hold a byte: every one after it is all zeros.
  int LastWritten() const { return std::min(zero_from_ - 1, max_entries_); }
  void Exchange(int k);

  struct FreeSlots {
    void operator()(Entry* slots) const;
  };

  int max_entries_;
  // All slots in one block of zeroed memory, whose pages the system provides when first
  // touched: a book of a few entries touches a few pages of it.
  std::unique_ptr<Entry, FreeSlots> slots_;
  // Slots from this number on have never been handed out for writing since they were
  // zeroed: they are all zeros, and scans of the table stop here.
  int zero_from_ = 1;
  std::vector<Entry> loaded_;  // slots 1 to loaded_.size(); the rest were all zeros
  bool loaded_kept_ = false;
  std::vector<uint8_t> trailing_;
  Entry scratch_;
};

}  // namespace telvora
