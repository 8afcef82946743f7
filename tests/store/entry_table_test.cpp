// The table of slots: free-slot search, the name sort, closing up over a slot and over
// every free one.
#include "store/entry_table.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

// Slots count from 1, so entries[0] goes into slot 1, and the list must not be longer than `size`.
// An entry with an empty name makes a free slot even when its other fields are filled; the tests
// below build their gaps that way.
EntryTable TableOf(int size, const std::vector<EntryTexts>& entries) {
  EntryTable table(size);
  table.AllocateEntries();
  for (size_t i = 0; i < entries.size(); ++i)
    table.slot(static_cast<int>(i) + 1) = MakeEntry(entries[i]);
  return table;
}

TEST(EntryTable, AllocatedSlotsAreAllZero) {
  EntryTable table;
  table.AllocateEntries();
  for (int n = 1; n <= kMaxEntries; ++n) {
    ASSERT_EQ(table.slot(n), Entry{}) << "slot " << n;
  }
  EXPECT_EQ(table.FindFreeSlot(), 1);
}

// The table keeps track of the slots never written since they were zeroed and leaves them
// out of its scans: a write far down the table, by any way in, must still be seen.
TEST(EntryTable, AWriteToALateSlotIsSeenByEveryScan) {
  EntryTable table;
  table.AllocateEntries();
  table.KeepLoadedCopy();
  const Entry& read_only = std::as_const(table).slot(kMaxEntries);
  EXPECT_EQ(read_only, Entry{});
  EXPECT_FALSE(table.ChangedSinceLoad());
  table.slot(kMaxEntries) = MakeEntry({"Zed"});
  EXPECT_TRUE(table.ChangedSinceLoad());
  EXPECT_EQ(table.FindFreeSlot(), 1);
  table.CloseUpFreeSlots();
  EXPECT_EQ(table.slot(1), MakeEntry({"Zed"}));
  EXPECT_EQ(table.slot(kMaxEntries), Entry{});
  EXPECT_EQ(table.FindFreeSlot(), 2);
  table.KeepLoadedCopy();
  table.slot(500) = MakeEntry({"Amy"});
  table.RemoveSlot(1);
  EXPECT_EQ(table.slot(499), MakeEntry({"Amy"}));
  EXPECT_EQ(table.slot(500), Entry{});
  EXPECT_TRUE(table.ChangedSinceLoad());
}

// A load fills only the records that hold bytes; the zeros of the others are there already.
TEST(EntryTable, LoadedSlotsAreTheRecordsZerosIncluded) {
  EntryTable table(3);
  table.AllocateEntries();
  const Entry amy = MakeEntry({"Amy"});
  const Entry zeros{};
  table.LoadSlot(1, zeros.bytes.data());
  table.LoadSlot(2, amy.bytes.data());
  table.LoadSlot(3, zeros.bytes.data());
  EXPECT_EQ(table.slot(1), Entry{});
  EXPECT_EQ(table.slot(2), amy);
  EXPECT_EQ(table.FindFreeSlot(), 1);
  table.CloseUpFreeSlots();
  EXPECT_EQ(table.slot(1), amy);
  EXPECT_EQ(table.FindFreeSlot(), 2);
}

TEST(EntryTable, FindFreeSlot) {
  EXPECT_EQ(TableOf(3, {{"a"}, {"b"}}).FindFreeSlot(), 3);  // only the last slot free
  EXPECT_EQ(TableOf(3, {{"a"}, {"b"}, {"c"}}).FindFreeSlot(), std::nullopt);
  EXPECT_EQ(TableOf(3, {{"a"}, {""}, {"c"}}).FindFreeSlot(), 2);  // a gap counts first
}

// Upper case goes before lower case ('Z' is 90, 'a' is 97). Read as a signed char, \x82 would be
// -126 and would sort ahead of "Al".
TEST(SortEntries, OrdersByUnsignedBytesShorterFirst) {
  struct Case {
    std::vector<std::string> before, after;
  } cases[] = {
      {{"adam", "Zoe", "Anne", "Ann"}, {"Ann", "Anne", "Zoe", "adam"}},
      {{"bob", " zed", "Bob"}, {" zed", "Bob", "bob"}},
      {{"\x82lan", "zed", "Al"}, {"Al", "zed", "\x82lan"}},  // 130 sorts after every letter
      {{}, {}},
  };
  for (const Case& c : cases) {
    std::vector<EntryTexts> entries;
    for (const auto& name : c.before) entries.push_back({name});
    EntryTable table = TableOf(6, entries);
    table.SortEntries();
    std::vector<std::string> expected = c.after;
    // SlotNames gives a name for each of the 6 slots, so three expected names need three empty
    // ones after them.
    expected.resize(6);
    EXPECT_EQ(SlotNames(table), expected);
  }
}

TEST(SortEntries, IsStableAndMovesWholeRecords) {
  EntryTable table = TableOf(5, {{"Lee", "first"}, {"Abe", "x"}, {"Lee", "second"}});
  table.slot(1).bytes[20] = 0x55;  // a tail byte beyond the name travels with the record
  table.SortEntries();
  // Abe moves from slot 2 to slot 1 and pushes the first Lee, with its 0x55, into slot 2. An
  // unstable sort could put "second" there.
  EXPECT_EQ(TextsOf(table.slot(1)).street, "x");
  EXPECT_EQ(TextsOf(table.slot(2)).street, "first");
  EXPECT_EQ(TextsOf(table.slot(3)).street, "second");
  EXPECT_EQ(table.slot(2).bytes[20], 0x55);
}

TEST(SortEntries, StopsAtTheFirstFreeSlotAndSortsAFullTable) {
  // Slot 2 is free, so only slot 1 is sorted and "abe" stays behind "zed". Sorting a whole book
  // therefore needs its gaps closed first.
  EntryTable gap = TableOf(4, {{"zed"}, {""}, {"abe"}});
  gap.SortEntries();
  EXPECT_EQ(SlotNames(gap), (std::vector<std::string>{"zed", "", "abe", ""}));

  // No free slot marks the end here, so the table size has to.
  EntryTable full = TableOf(4, {{"d"}, {"c"}, {"b"}, {"a"}});
  full.SortEntries();
  EXPECT_EQ(SlotNames(full), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(RemoveSlot, ClosesUpAndEmptiesTheLastSlot) {
  EntryTable full = TableOf(4, {{"a"}, {"b"}, {"c"}, {"d"}});
  full.RemoveSlot(1);
  EXPECT_EQ(SlotNames(full), (std::vector<std::string>{"b", "c", "d", ""}));
  // Moving the records down would leave a second "d" in slot 4 if it were not cleared.
  EXPECT_EQ(full.slot(4), Entry{});

  // Nothing follows slot 4, so no record moves; the street shows whether the whole record is
  // cleared and not just its name.
  EntryTable last = TableOf(4, {{"a"}, {"b"}, {"c"}, {"d", "street"}});
  last.RemoveSlot(4);
  EXPECT_EQ(SlotNames(last), (std::vector<std::string>{"a", "b", "c", ""}));
  EXPECT_EQ(last.slot(4), Entry{});

  EntryTable gap = TableOf(4, {{"a"}, {"", "kept"}, {"c"}});
  gap.RemoveSlot(1);  // free slots move down too, with their contents
  EXPECT_EQ(TextsOf(gap.slot(1)).street, "kept");
  EXPECT_EQ(SlotNames(gap), (std::vector<std::string>{"", "c", "", ""}));
}

TEST(CloseUpFreeSlots, UsedSlotsMoveForwardInTheirOrderAndEveryFreeSlotIsZeroed) {
  struct Case {
    const char* what;
    std::vector<EntryTexts> slots;
    std::vector<std::string> names;
  } cases[] = {
      {"no gap", {{"b"}, {"a"}}, {"b", "a", "", "", ""}},
      {"a gap first", {{""}, {"b"}, {"a"}}, {"b", "a", "", "", ""}},
      {"gaps between and a free slot of old fields",
       {{"c"}, {"", "old street", "old city"}, {"a"}, {""}, {"b"}},
       {"c", "a", "b", "", ""}},
      {"free slots with old fields after the last entry",
       {{"a"}, {"", "old street"}, {"", "", "", "", "", "407", "555", "0101"}},
       {"a", "", "", "", ""}},
      {"all free", {{"", "x"}, {""}, {"", "y"}}, {"", "", "", "", ""}},
      {"full", {{"e"}, {"d"}, {"c"}, {"b"}, {"a"}}, {"e", "d", "c", "b", "a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EntryTable table = TableOf(5, c.slots);
    // A tail byte after a name travels with its record.
    for (int n = 1; n <= static_cast<int>(c.slots.size()); ++n) table.slot(n).bytes[20] = 0x40 + n;
    // Copied before the call, which overwrites the slots. In the "gaps between" case these are c,
    // a and b from slots 1, 3 and 5, with tail bytes 0x41, 0x43 and 0x45.
    std::vector<Entry> used;
    for (int n = 1; n <= 5; ++n) {
      if (!table.slot(n).free()) used.push_back(table.slot(n));
    }
    table.CloseUpFreeSlots();
    EXPECT_EQ(SlotNames(table), c.names);
    for (int n = 1; n <= 5; ++n) {
      // In that same case slot 2 must now hold a with 0x43, and slots 4 and 5 must be zero
      // although both had a tail byte set.
      const Entry expected = n <= static_cast<int>(used.size()) ? used[n - 1] : Entry{};
      EXPECT_EQ(table.slot(n), expected) << "slot " << n;
    }
  }
}

TEST(Entry, DamagedLengthsAreLimitedToTheFieldCapacity) {
  Entry entry;
  // Byte 94 is Zip's length byte; both length() and value() must apply the limit, or a read would
  // run on into the bytes after the field.
  entry.bytes[94] = 200;  // Zip holds at most 5 characters
  EXPECT_EQ(entry.field(Field::Zip).length(), 5);
  EXPECT_EQ(entry.field(Field::Zip).value().size(), 5u);
}

// Through a const entry a field reads but cannot be written, not even through a copy.
static_assert(
    !std::is_convertible_v<decltype(std::declval<const Entry&>().field(Field::Name)), TextField>);
// The other direction has to stay allowed, so that code taking a read-only view also accepts a
// writable field.
static_assert(
    std::is_convertible_v<decltype(std::declval<Entry&>().field(Field::Name)), TextFieldView>);

}  // namespace
}  // namespace telvora::testing
