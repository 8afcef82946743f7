// The three-way decisions of the sync, case by case, and the names it gives new files.
#include "sync/sync_plan.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "interchange/export_formats.h"

namespace telvora {
namespace {

// Area 407 and exchange 555 are fixed, so two people made with the default line and notes differ
// in nothing but the name. The rename cases rely on this: Person("Ann Lee"), Person("Bob Ray") and
// Person("Cy Doe") share one NamelessDigest. Giving a person another line, as kBob has, takes it
// out of that group.
Entry Person(const std::string& name, const std::string& line = "0100",
             const std::string& notes = "") {
  Entry entry;
  entry.field(Field::Name).set(name);
  entry.field(Field::PhoneArea).set("407");
  entry.field(Field::PhoneExchange).set("555");
  entry.field(Field::PhoneLine).set(line);
  entry.field(Field::Notes).set(notes);
  return entry;
}

// The digest is handed in and not computed from the entry, so a case decides by itself whether the
// card's bytes count as changed: the digest the record holds means untouched, another one means
// rewritten since the last sync. Keep entry and digest plausible together, since nothing here
// checks them against each other.
FolderItem Card(const std::string& file, const std::string& uid, const Entry& entry,
                const std::string& digest) {
  FolderItem item;
  item.file = file;
  item.uid = uid;
  item.entry = entry;
  item.digest = digest;
  return item;
}

// Neither a UID nor an entry is set, as nothing could be read from such a card. That leaves the
// file name as the one tie to a record, which is why the cases pair Unreadable("ann.vcf") with a
// record whose file is ann.vcf.
FolderItem Unreadable(const std::string& file) {
  FolderItem item;
  item.file = file;
  item.digest = "dx";
  item.usable = false;
  item.remark = "no card in it";
  return item;
}

// What was synced last time: `entry` as it was then (at `place` among those of its name),
// its card `file` with digest `digest`.
SyncRecord Synced(const std::string& uid, const std::string& file, const Entry& entry,
                  const std::string& digest, int place = 0) {
  // The values are positional and must follow the order of SyncRecord's members. Several
  // neighbours are strings, so swapping two of them would still compile and would only show as
  // wrong steps. Both entry digests are computed here from the entry as last synced, while the
  // card's digest is the caller's label.
  return {uid,
          file,
          entry.field(Field::Name).value(),
          EntryDigest(entry),
          digest,
          place,
          NamelessDigest(entry)};
}

// The same as a state file of the first version kept it: no place, no digest without the
// name.
SyncRecord SyncedOnce(const std::string& uid, const std::string& file, const Entry& entry,
                      const std::string& digest) {
  // The empty last value stands for the missing digest without the name. A renamed entry then has
  // nothing to be recognised by, and the case using this record expects AddFile and RemoveFile
  // where the same case with Synced expects one UpdateFile.
  return {uid, file, entry.field(Field::Name).value(), EntryDigest(entry), digest, 0, ""};
}

// There is no default branch, so a compiler that checks switches over enums can point out a Kind
// added later and not named here. The "?" after the switch is reached only by a value outside the
// listed kinds.
const char* KindName(SyncStep::Kind kind) {
  switch (kind) {
    case SyncStep::Kind::InStep:
      return "InStep";
    case SyncStep::Kind::AddToBook:
      return "AddToBook";
    case SyncStep::Kind::UpdateBook:
      return "UpdateBook";
    case SyncStep::Kind::RemoveFromBook:
      return "RemoveFromBook";
    case SyncStep::Kind::AddFile:
      return "AddFile";
    case SyncStep::Kind::UpdateFile:
      return "UpdateFile";
    case SyncStep::Kind::RemoveFile:
      return "RemoveFile";
    case SyncStep::Kind::Conflict:
      return "Conflict";
    case SyncStep::Kind::Forget:
      return "Forget";
    case SyncStep::Kind::Hold:
      return "Hold";
    case SyncStep::Kind::NotSynced:
      return "NotSynced";
  }
  return "?";
}

// "Kind b0 f1 r0" with "-" for what a step has not, "!" after a book-full refusal; sorted.
std::vector<std::string> Described(const std::vector<SyncStep>& steps) {
  std::vector<std::string> out;
  // A negative index means the step has no such side, so 0 stays a real position: b0 is the first
  // entry of the book, b- is no entry.
  auto index = [](int i) { return i < 0 ? std::string("-") : std::to_string(i); };
  for (const SyncStep& step : steps) {
    out.push_back(std::string(KindName(step.kind)) + " b" + index(step.book) + " f" +
                  index(step.file) + " r" + index(step.record) + (step.book_full ? " !" : ""));
  }
  // Sorting makes the comparison independent of the order in which PlanSync returns its steps, so
  // that order is not tested here. The expected lists are not sorted by the test and must be
  // written in this byte order: "AddFile" before "RemoveFile", and "b-" before "b0", as '-' comes
  // before the digits.
  std::sort(out.begin(), out.end());
  return out;
}

const Entry kAnn = Person("Ann Lee");
const Entry kAnnNew = Person("Ann Lee", "0199");        // her number changed
const Entry kAnnOther = Person("Ann Lee", "0142");      // changed another way
const Entry kAnnNoted = Person("Ann Lee", "0100", "");  // same fields as kAnn
const Entry kBob = Person("Bob Ray", "0200");
// A fixed UID, not one made by VCardUid from the entry. Cases that use it without a record
// therefore depend on the name for a match, while the cases about exported cards call VCardUid
// themselves.
const std::string kAnnUid = "phone-uid-ann";

// One row of the table. The numbers in steps are positions in this row's own book, folder and
// state, so reordering one of those lists means renumbering the steps. free_slots is the room left
// in the book before the sync, not counting what its removals free.
struct PlanCase {
  const char* rule;
  std::vector<Entry> book;
  std::vector<FolderItem> folder;
  std::vector<SyncRecord> state;
  int free_slots;
  std::vector<std::string> steps;
};

TEST(SyncPlan, FollowsTheThreeWayRules) {
  const SyncRecord ann = Synced(kAnnUid, "ann.vcf", kAnn, "d1");
  // Two things tell a changed card: its digest and its fields. Digest d2 with kAnn's fields gives
  // InStep, as nothing the book holds differs; d2 with kAnnNew gives UpdateBook. For room, two new
  // cards with 1 free slot give one AddToBook and one refusal marked "!", while 0 free slots still
  // admit a card when Bob's removal frees one. Rows with two entries of one name list records or
  // cards out of order on purpose where matching must go by place or UID and not by position in
  // the list.
  const PlanCase cases[] = {
      {"new in the book: added to the folder", {kAnn}, {}, {}, 10, {"AddFile b0 f- r-"}},
      {"new in the folder: added to the book",
       {},
       {Card("ann.vcf", kAnnUid, kAnn, "d1")},
       {},
       10,
       {"AddToBook b- f0 r-"}},
      {"the same on both sides, unchanged: nothing to do",
       {kAnn},
       {Card("ann.vcf", kAnnUid, kAnn, "d1")},
       {ann},
       10,
       {"InStep b0 f0 r0"}},
      {"changed in the book only: carried to the card",
       {kAnnNew},
       {Card("ann.vcf", kAnnUid, kAnn, "d1")},
       {ann},
       10,
       {"UpdateFile b0 f0 r0"}},
      {"changed in the folder only: carried to the book",
       {kAnn},
       {Card("ann.vcf", kAnnUid, kAnnNew, "d2")},
       {ann},
       10,
       {"UpdateBook b0 f0 r0"}},
      {"a card changed in what the book does not hold (an e-mail): nothing for the book",
       {kAnn},
       {Card("ann.vcf", kAnnUid, kAnnNoted, "d2")},
       {ann},
       10,
       {"InStep b0 f0 r0"}},
      {"changed on both sides: a conflict",
       {kAnnNew},
       {Card("ann.vcf", kAnnUid, kAnnOther, "d2")},
       {ann},
       10,
       {"Conflict b0 f0 r0"}},
      {"the same change on both sides: no conflict",
       {kAnnNew},
       {Card("ann.vcf", kAnnUid, kAnnNew, "d2")},
       {ann},
       10,
       {"InStep b0 f0 r0"}},
      {"removed from the book, card unchanged: removed from the folder",
       {},
       {Card("ann.vcf", kAnnUid, kAnn, "d1")},
       {ann},
       10,
       {"RemoveFile b- f0 r0"}},
      {"card removed, entry unchanged: removed from the book",
       {kAnn},
       {},
       {ann},
       10,
       {"RemoveFromBook b0 f- r0"}},
      {"removed from the book, card changed: the card comes back to the book",
       {},
       {Card("ann.vcf", kAnnUid, kAnnNew, "d2")},
       {ann},
       10,
       {"AddToBook b- f0 r0"}},
      {"card removed, entry changed: the entry gets a new card",
       {kAnnNew},
       {},
       {ann},
       10,
       {"AddFile b0 f- r0"}},
      {"removed on both sides: forgotten", {}, {}, {ann}, 10, {"Forget b- f- r0"}},
      {"renamed in the book: the card changed, not removed and made anew",
       {Person("Ann Lee-Ray")},
       {Card("ann.vcf", kAnnUid, kAnn, "d1")},
       {ann},
       10,
       {"UpdateFile b0 f0 r0"}},
      {"renamed in the book, the card changed too: a conflict",
       {Person("Ann Lee-Ray")},
       {Card("ann.vcf", kAnnUid, kAnnNew, "d2")},
       {ann},
       10,
       {"Conflict b0 f0 r0"}},
      {"renamed and renumbered in the book: no longer the same contact",
       {Person("Ann Lee-Ray", "0199")},
       {Card("ann.vcf", kAnnUid, kAnn, "d1")},
       {ann},
       10,
       {"AddFile b0 f- r-", "RemoveFile b- f0 r0"}},
      {"renamed, synced last by a state of the first version: no rename told",
       {Person("Ann Lee-Ray")},
       {Card("ann.vcf", kAnnUid, kAnn, "d1")},
       {SyncedOnce(kAnnUid, "ann.vcf", kAnn, "d1")},
       10,
       {"AddFile b0 f- r-", "RemoveFile b- f0 r0"}},
      {"two gone with the same other fields, one new: either could be it, no rename",
       {Person("Cy Doe")},
       {Card("ann.vcf", kAnnUid, kAnn, "d1"), Card("bob.vcf", "bob-uid", Person("Bob Ray"), "d3")},
       {ann, Synced("bob-uid", "bob.vcf", Person("Bob Ray"), "d3")},
       10,
       {"AddFile b0 f- r-", "RemoveFile b- f0 r0", "RemoveFile b- f1 r1"}},
      {"one gone, two new with its other fields: either could be it, no rename",
       {Person("Cy Doe"), Person("Dee Fox")},
       {Card("ann.vcf", kAnnUid, kAnn, "d1")},
       {ann},
       10,
       {"AddFile b0 f- r-", "AddFile b1 f- r-", "RemoveFile b- f0 r0"}},
      {"renamed on the card (FN): the entry renamed",
       {kAnn},
       {Card("ann.vcf", kAnnUid, Person("Ann Lee-Ray"), "d2")},
       {ann},
       10,
       {"UpdateBook b0 f0 r0"}},
      {"a card renamed to another entry's name: held, not merged into it",
       {kAnn, kBob},
       {Card("ann.vcf", kAnnUid, Person("Bob Ray"), "d2"), Card("bob.vcf", "bob-uid", kBob, "d3")},
       {ann, Synced("bob-uid", "bob.vcf", kBob, "d3")},
       10,
       {"Hold b0 f0 r0", "InStep b1 f1 r1"}},
      {"a card moved to another file name keeps its UID: still the same contact",
       {kAnn},
       {Card("renamed.vcf", kAnnUid, kAnn, "d1")},
       {ann},
       10,
       {"InStep b0 f0 r0"}},
      {"no state, an export of this book in the folder: matched by UID",
       {kAnn},
       {Card("x.vcf", VCardUid(kAnn), kAnn, "d1")},
       {},
       10,
       {"InStep b0 f0 r-"}},
      {"no state, the same name on both sides and different numbers: the book wins",
       {kAnnNew},
       {Card("ann.vcf", kAnnUid, kAnn, "d1")},
       {},
       10,
       {"Conflict b0 f0 r-"}},
      {"an unreadable card that was synced: nothing removed on either side",
       {kAnn},
       {Unreadable("ann.vcf")},
       {ann},
       10,
       {"Hold b0 f- r0", "NotSynced b- f0 r-"}},
      {"a new card with the UID of a synced card that cannot be read: not synced",
       {},
       {Unreadable("ann.vcf"), Card("again.vcf", kAnnUid, kAnn, "d2")},
       {ann},
       10,
       {"Hold b- f- r0", "NotSynced b- f0 r-", "NotSynced b- f1 r-"}},
      {"a new card with the name of a synced entry whose card cannot be read: not synced",
       {},
       {Unreadable("ann.vcf"), Card("again.vcf", "other", kAnn, "d2")},
       {ann},
       10,
       {"Hold b- f- r0", "NotSynced b- f0 r-", "NotSynced b- f1 r-"}},
      {"two entries of one name: both synced",
       {kAnn, kAnnNew},
       {},
       {},
       10,
       {"AddFile b0 f- r-", "AddFile b1 f- r-"}},
      {"two entries of one name, the second changed: its own card changed",
       {kAnn, kAnnNew},
       {Card("a.vcf", "u1", kAnn, "d1"), Card("b.vcf", "u2", kAnnOther, "d2")},
       {Synced("u1", "a.vcf", kAnn, "d1"), Synced("u2", "b.vcf", kAnnOther, "d2", 1)},
       10,
       {"InStep b0 f0 r0", "UpdateFile b1 f1 r1"}},
      {"both of one name changed: each its own card, by its place",
       {Person("Ann Lee", "0111"), Person("Ann Lee", "0122")},
       {Card("b.vcf", "u2", kAnnOther, "d2"), Card("a.vcf", "u1", kAnn, "d1")},
       {Synced("u2", "b.vcf", kAnnOther, "d2", 1), Synced("u1", "a.vcf", kAnn, "d1")},
       10,
       {"UpdateFile b0 f1 r1", "UpdateFile b1 f0 r0"}},
      {"the first of two of one name removed: the second keeps its card",
       {kAnnOther},
       {Card("a.vcf", "u1", kAnn, "d1"), Card("b.vcf", "u2", kAnnOther, "d2")},
       {Synced("u1", "a.vcf", kAnn, "d1"), Synced("u2", "b.vcf", kAnnOther, "d2", 1)},
       10,
       {"InStep b0 f1 r1", "RemoveFile b- f0 r0"}},
      {"no state, an export of two entries of one name: each matched by its UID",
       {kAnn, kAnnNew},
       {Card("x2.vcf", VCardUid(kAnnNew, 1), kAnnNew, "d2"),
        Card("x.vcf", VCardUid(kAnn), kAnn, "d1")},
       {},
       10,
       {"InStep b0 f1 r-", "InStep b1 f0 r-"}},
      {"both cards of one name changed on the server: each entry changed",
       {kAnn, kAnnOther},
       {Card("a.vcf", "u1", Person("Ann Lee", "0111"), "d8"), Card("b.vcf", "u2", kAnnNew, "d9")},
       {Synced("u1", "a.vcf", kAnn, "d1"), Synced("u2", "b.vcf", kAnnOther, "d2", 1)},
       10,
       {"UpdateBook b0 f0 r0", "UpdateBook b1 f1 r1"}},
      {"two cards with one UID: the second is not synced",
       {},
       {Card("a.vcf", "same", kAnn, "d1"), Card("b.vcf", "same", kBob, "d2")},
       {},
       10,
       {"AddToBook b- f0 r-", "NotSynced b- f1 r-"}},
      {"a new card with the name of a synced entry: not made a second entry",
       {kAnn},
       {Card("ann.vcf", kAnnUid, kAnn, "d1"), Card("ann2.vcf", "other", kAnnNew, "d2")},
       {ann},
       10,
       {"InStep b0 f0 r0", "NotSynced b- f1 r-"}},
      {"two new cards of one name: only the first is taken in",
       {},
       {Card("a.vcf", "u1", kAnn, "d1"), Card("b.vcf", "u2", kAnnNew, "d2")},
       {},
       10,
       {"AddToBook b- f0 r-", "NotSynced b- f1 r-"}},
      {"cards without UIDs are known by their file names",
       {kAnn},
       {Card("ann.vcf", "", kAnnNew, "d2")},
       {Synced("", "ann.vcf", kAnn, "d1")},
       10,
       {"UpdateBook b0 f0 r0"}},
      {"the book full: what does not fit is refused",
       {},
       {Card("a.vcf", "u1", kAnn, "d1"), Card("b.vcf", "u2", kBob, "d2")},
       {},
       1,
       {"AddToBook b- f0 r-", "NotSynced b- f1 r- !"}},
      {"the book full, a card to come back to it: its record is held",
       {},
       {Card("ann.vcf", kAnnUid, kAnnNew, "d2")},
       {ann},
       0,
       {"Hold b- f0 r0 !"}},
      {"a removal in the same sync makes room",
       {kBob},
       {Card("ann.vcf", kAnnUid, kAnn, "d1")},
       {Synced("bob-uid", "bob.vcf", kBob, "d3")},
       0,
       {"AddToBook b- f0 r-", "RemoveFromBook b0 f- r0"}},
  };
  for (const PlanCase& c : cases) {
    // EXPECT lets the remaining rows run after a mismatch, and the rule text says which row
    // failed. Each row gets a fresh call with its own lists, so rows can be added or moved freely.
    EXPECT_EQ(Described(PlanSync(c.book, c.folder, c.state, c.free_slots)), c.steps) << c.rule;
  }
}

TEST(SyncPlan, GivesEachEntryCardAndRecordOneStep) {
  // The lists mix the awkward situations in one plan: two entries named Ann Lee compete for one
  // card and one record, Bob has an entry and a record but no card, Dee has just a card, bad.vcf
  // cannot be read, and "gone" is left in the state alone. The test does not say which step each
  // gets, only that none is dropped or used twice.
  const std::vector<Entry> book = {kAnnNew, kBob, Person("Cy Doe"), kAnn};
  const std::vector<FolderItem> folder = {Card("ann.vcf", kAnnUid, kAnnOther, "d2"),
                                          Card("dee.vcf", "dee", Person("Dee Fox"), "d4"),
                                          Unreadable("bad.vcf")};
  const std::vector<SyncRecord> state = {Synced(kAnnUid, "ann.vcf", kAnn, "d1"),
                                         Synced("bob-uid", "bob.vcf", kBob, "d3"),
                                         Synced("gone", "gone.vcf", Person("Gone"), "d5")};
  std::vector<int> books(book.size()), files(folder.size()), records(state.size());
  for (const SyncStep& step : PlanSync(book, folder, state, 10)) {
    // A missing side is negative and must be skipped before it is used as an index.
    if (step.book >= 0) ++books[step.book];
    if (step.file >= 0) ++files[step.file];
    if (step.record >= 0) ++records[step.record];
  }
  // A 0 in a counter would be an item the plan passed over, a 2 one that two steps act on, such as
  // a card both updated and removed.
  EXPECT_EQ(books, std::vector<int>(book.size(), 1));
  EXPECT_EQ(files, std::vector<int>(folder.size(), 1));
  EXPECT_EQ(records, std::vector<int>(state.size(), 1));
}

// The order of the checks matters: size() > 4 comes before compare, because size() - 4 would wrap
// round for a shorter name and compare would throw. It also demands something in front of ".vcf".
// Refusing a leading dot rules out "." and ".." as well as hidden files.
bool PlainName(const std::string& name) {
  return name.find('/') == std::string::npos && name.find('\0') == std::string::npos &&
         !name.empty() && name[0] != '.' && name.size() > 4 &&
         name.compare(name.size() - 4, 4, ".vcf") == 0 && name.size() <= 100;
}

TEST(CardFileName, IsNeverAPathWhateverTheUid) {
  // "a/b" and "a_b" stand together because simply replacing '/' by '_' would give both one name.
  // The UID with a NUL inside needs its length of 6 spelled out, or the string would end at "nul".
  // The 300 characters cannot fit in the 100 that PlainName allows, so they must be shortened.
  const std::string uids[] = {"telvora-00ff00ff00ff00ff",
                              "../../etc/passwd",
                              "..",
                              ".",
                              "/",
                              "a/b",
                              "a_b",
                              "",
                              ".hidden",
                              std::string(300, 'x'),
                              std::string("nul\0in", 6),
                              "urn:uuid:1234-abcd",
                              "blank and\ttab",
                              "\xc3\xa9t\xc3\xa9"};
  std::set<std::string> names;
  for (const std::string& uid : uids) {
    // The set of taken names is left empty on purpose: the names have to differ because of the
    // UIDs themselves, not through a number added to avoid a clash.
    const std::string name = CardFileNameFor(uid, {});
    EXPECT_TRUE(PlainName(name)) << "'" << uid << "' -> '" << name << "'";
    EXPECT_TRUE(names.insert(name).second) << "two UIDs meet in " << name;
  }
  // A UID that is already a plain file name is kept as it stands, with just the extension added.
  EXPECT_EQ(CardFileNameFor("telvora-00ff00ff00ff00ff", {}), "telvora-00ff00ff00ff00ff.vcf");
}

TEST(CardFileName, MeetsNoNameTaken) {
  const std::set<std::string> taken = {"ann.vcf", "ann-2.vcf"};
  // The number is raised until a name is free: ann.vcf and ann-2.vcf are taken, so the third try,
  // ann-3.vcf, is given.
  EXPECT_EQ(CardFileNameFor("ann", taken), "ann-3.vcf");
  // The suffix goes after the whole name, so the copy does not end in .vcf, and a further copy
  // gets its number at the very end.
  EXPECT_EQ(ConflictFileNameFor("ann.vcf", {}), "ann.vcf.conflict");
  EXPECT_EQ(ConflictFileNameFor("ann.vcf", {"ann.vcf.conflict"}), "ann.vcf.conflict-2");
}

TEST(SameFields, ComparesValuesNotTails) {
  Entry a = Person("Ann Lee"), b = Person("Ann Lee");
  // Setting the longer name first is what makes the difference: the shorter value written next
  // ends earlier and leaves the old characters behind it in the field.
  b.field(Field::Name).set("Ann Leeward");
  b.field(Field::Name).set("Ann Lee");  // "ward" stays behind as the name's tail
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(SameFields(a, b));
  EXPECT_FALSE(SameFields(a, kAnnNew));
}

}  // namespace
}  // namespace telvora
