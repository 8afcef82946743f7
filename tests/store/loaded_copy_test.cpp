// The copy of the book as loaded, which tells whether the book in memory has changed since:
// any byte of any slot counts, free slots and the tails of fields too.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "store/entry_table.h"
#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

// A loaded book: two entries, a free slot with bytes left in it, then zeros.
EntryTable LoadedTable() {
  EntryTable table;
  table.AllocateEntries();
  table.slot(1) = MakeEntry({"Ann Lee", "4 Bay Rd"});
  table.slot(2) = MakeEntry({"Bob Cole"});
  table.slot(5).bytes[140] = 'x';  // free (no name), not empty
  table.KeepLoadedCopy();
  return table;
}

TEST(LoadedCopy, EveryByteOfEverySlotCounts) {
  struct Case {
    const char* name;
    std::function<void(EntryTable&)> change;
    bool changed;
  } cases[] = {
      {"nothing", [](EntryTable&) {}, false},
      {"a name", [](EntryTable& t) { t.slot(1).bytes[1] = 'a'; }, true},
      {"a tail byte past a field's length", [](EntryTable& t) { t.slot(2).bytes[20] = 1; }, true},
      {"the free slot with bytes", [](EntryTable& t) { t.slot(5).bytes[140] = 0; }, true},
      {"a free slot after the last byte", [](EntryTable& t) { t.slot(6).bytes[0] = 1; }, true},
      {"the last slot", [](EntryTable& t) { t.slot(kMaxEntries).bytes[151] = 1; }, true},
      {"an entry typed into a free slot, then taken back",
       [](EntryTable& t) {
         t.slot(7) = MakeEntry({"Cy Dunn"});
         t.slot(7) = Entry{};
       },
       false},
      {"slots closed up over one", [](EntryTable& t) { t.RemoveSlot(3); }, true},
      {"sorted as it was", [](EntryTable& t) { t.SortEntries(); }, false},
      {"two slots exchanged", [](EntryTable& t) { std::swap(t.slot(1), t.slot(2)); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntryTable table = LoadedTable();
    c.change(table);
    EXPECT_EQ(table.ChangedSinceLoad(), c.changed);
  }
}

TEST(LoadedCopy, NoCopyNoChange) {
  EntryTable table;
  table.AllocateEntries();
  table.slot(1) = MakeEntry({"Ann Lee"});  // a load stopped part-way: nothing to compare with
  EXPECT_FALSE(table.ChangedSinceLoad());

  EntryTable released = LoadedTable();
  released.ReleaseEntries();
  EXPECT_FALSE(released.ChangedSinceLoad());
  released.AllocateEntries();  // a new book: the old copy is gone
  EXPECT_FALSE(released.ChangedSinceLoad());
}

}  // namespace
}  // namespace telvora::testing
