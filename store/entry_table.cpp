#include "store/entry_table.h"

#include <algorithm>
#include <new>

#include "store/run_error.h"

namespace telvora {
namespace {

// Name order: unsigned bytes over the shorter length, then the shorter first.
bool NameLess(const Entry& a, const Entry& b) {
  const TextFieldView x = a.field(Field::Name), y = b.field(Field::Name);
  const auto* p = a.bytes.data() + 1;
  const auto* q = b.bytes.data() + 1;
  return std::lexicographical_compare(p, p + x.length(), q, q + y.length());
}

}  // namespace

void EntryTable::ClearScratchEntry() {
  scratch_.bytes.fill(0);
}

void EntryTable::AllocateEntries() {
  // No copy first: a crash keeper that reads the table meanwhile finds no change to keep.
  loaded_kept_ = false;
  slots_.clear();
  loaded_.clear();
  trailing_.clear();
  slots_.reserve(max_entries_);
  for (int number = 1; number <= max_entries_; ++number) {
    ClearScratchEntry();
    auto entry = std::unique_ptr<Entry>(new (std::nothrow) Entry);
    if (!entry) RunTimeError(kOutOfMemory, ErrorSite::AllocateEntries, number);
    *entry = scratch_;
    slots_.push_back(std::move(entry));
  }
}

void EntryTable::ReleaseEntries() {
  loaded_kept_ = false;
  slots_.clear();
  loaded_.clear();
  trailing_.clear();
}

void EntryTable::KeepLoadedCopy() {
  // The copy ends with the last slot that holds a byte: the free slots after it are all
  // zeros, and a book of a few entries costs a few records.
  size_t used = slots_.size();
  while (used > 0 && *slots_[used - 1] == Entry{}) --used;
  loaded_.clear();
  loaded_.reserve(used);
  for (size_t i = 0; i < used; ++i) loaded_.push_back(*slots_[i]);
  loaded_kept_ = true;
}

bool EntryTable::ChangedSinceLoad() const {
  if (!loaded_kept_) return false;
  const Entry zeros{};
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (!(*slots_[i] == (i < loaded_.size() ? loaded_[i] : zeros))) return true;
  }
  return false;
}

std::optional<int> EntryTable::FindFreeSlot() const {
  for (int number = 1; number <= max_entries_; ++number) {
    if (slot(number).free()) return number;
  }
  return std::nullopt;
}

void EntryTable::Exchange(int k) {
  scratch_ = slot(k);
  slot(k) = slot(k - 1);
  slot(k - 1) = scratch_;
}

void EntryTable::SortEntries() {
  const int n = FindFreeSlot().value_or(max_entries_ + 1) - 1;
  bool swapped = true;
  for (int pass = 1; swapped; ++pass) {
    swapped = false;
    for (int k = n; k >= pass + 1; --k) {
      if (NameLess(slot(k), slot(k - 1))) {
        Exchange(k);
        swapped = true;
      }
    }
  }
}

void EntryTable::RemoveSlot(int number) {
  for (int j = number; j <= max_entries_ - 1; ++j) slot(j) = slot(j + 1);
  ClearScratchEntry();
  slot(max_entries_) = scratch_;
}

void EntryTable::CloseUpFreeSlots() {
  int to = 1;
  for (int from = 1; from <= max_entries_; ++from) {
    if (slot(from).free()) continue;
    if (to != from) slot(to) = slot(from);
    ++to;
  }
  ClearScratchEntry();
  for (; to <= max_entries_; ++to) slot(to) = scratch_;
}

}  // namespace telvora
