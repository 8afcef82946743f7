#include "store/entry_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "store/run_error.h"

namespace telvora {
namespace {

// Name order: unsigned bytes over the shorter length, then the shorter first.
bool NameLess(const Entry& a, const Entry& b) {
  // Name lies at offset 0 with its length byte first, so its text starts at byte 1.
  const TextFieldView x = a.field(Field::Name), y = b.field(Field::Name);
  const auto* p = a.bytes.data() + 1;
  const auto* q = b.bytes.data() + 1;
  return std::lexicographical_compare(p, p + x.length(), q, q + y.length());
}

}  // namespace

void EntryTable::ClearScratchEntry() {
  scratch_.bytes.fill(0);
}

void EntryTable::FreeSlots::operator()(Entry* slots) const {
  std::free(slots);
}

void EntryTable::AllocateEntries() {
  // No copy first: a crash keeper that reads the table meanwhile finds no change to keep.
  ReleaseEntries();
  // An Entry is bytes alone, so zeroed memory is a table of empty entries.
  auto* slots = static_cast<Entry*>(std::calloc(static_cast<size_t>(max_entries_), sizeof(Entry)));
  if (slots == nullptr) RunTimeError(kOutOfMemory, ErrorSite::AllocateEntries, 1);
  slots_.reset(slots);
}

void EntryTable::LoadSlot(int number, const uint8_t* record) {
  // Empty records of the file are the zeros the slot holds already, and its page stays
  // untouched.
  static constexpr Entry kZeros{};
  if (number >= zero_from_ && std::memcmp(record, kZeros.bytes.data(), kEntrySize) == 0) return;
  std::memcpy(slot(number).bytes.data(), record, kEntrySize);
}

void EntryTable::ReleaseEntries() {
  loaded_kept_ = false;
  slots_.reset();
  loaded_.clear();
  trailing_.clear();
  zero_from_ = 1;
}

void EntryTable::KeepLoadedCopy() {
  // The copy ends with the last slot that holds a byte: the free slots after it are all
  // zeros, and a book of a few entries costs a few records.
  size_t used = static_cast<size_t>(LastWritten());
  while (used > 0 && slot(static_cast<int>(used)) == Entry{}) --used;
  loaded_.clear();
  loaded_.reserve(used);
  for (size_t i = 0; i < used; ++i) loaded_.push_back(slot(static_cast<int>(i) + 1));
  loaded_kept_ = true;
}

bool EntryTable::ChangedSinceLoad() const {
  if (!loaded_kept_) return false;
  const Entry zeros{};
  const int scanned = std::max(LastWritten(), static_cast<int>(loaded_.size()));
  for (int i = 0; i < scanned; ++i) {
    if (!(slot(i + 1) == (static_cast<size_t>(i) < loaded_.size() ? loaded_[i] : zeros))) {
      return true;
    }
  }
  return false;
}

std::optional<int> EntryTable::FindFreeSlot() const {
  for (int number = 1; number <= max_entries_; ++number) {
    if (number >= zero_from_ || slot(number).free()) return number;
  }
  return std::nullopt;
}

void EntryTable::Exchange(int k) {
  scratch_ = slot(k);
  slot(k) = slot(k - 1);
  slot(k - 1) = scratch_;
}

void EntryTable::SortEntries() {
  // Sorting covers the slots before the first free one: with slot 4 free n is 3, and with no free
  // slot it is max_entries_.
  const int n = FindFreeSlot().value_or(max_entries_ + 1) - 1;
  bool swapped = true;
  for (int pass = 1; swapped; ++pass) {
    swapped = false;
    // Each pass carries the smallest remaining name down to slot `pass`, so the next pass can stop
    // one slot higher. The strict comparison leaves entries with equal names in their order.
    for (int k = n; k >= pass + 1; --k) {
      if (NameLess(slot(k), slot(k - 1))) {
        Exchange(k);
        swapped = true;
      }
    }
  }
}

void EntryTable::RemoveSlot(int number) {
  // The zeros from zero_from_ on need no moving.
  const int last = LastWritten();
  if (number > last) return;
  for (int j = number; j <= last - 1; ++j) slot(j) = slot(j + 1);
  ClearScratchEntry();
  slot(last) = scratch_;
  zero_from_ = last;
}

void EntryTable::CloseUpFreeSlots() {
  const int last = LastWritten();
  int to = 1;
  for (int from = 1; from <= last; ++from) {
    if (slot(from).free()) continue;
    if (to != from) slot(to) = slot(from);
    ++to;
  }
  ClearScratchEntry();
  for (int k = to; k <= last; ++k) slot(k) = scratch_;
  zero_from_ = to;
}

}  // namespace telvora
