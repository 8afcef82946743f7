// telvora import: the options, the kind of file, the merge into the book (duplicates,
// --replace, a full book, the sort) and the command on a book directory (the lock, a file
// that cannot be read, a dry run, the one write at the end).
#include "commands/import_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/book_access.h"
#include "interchange/export_formats.h"
#include "interchange/input_files.h"
#include "interchange/whole_file.h"
#include "platform/posix/book_lock.h"
#include "tests/support/misuse_cases.h"
#include "tests/support/test_program.h"

namespace telvora {
namespace {

using testing::BookImage;
using testing::EntryTexts;
using testing::ReadFileBytes;
using testing::SlotNames;
using testing::TempDir;
using testing::TextsOf;
using testing::WriteFileBytes;

// The origin is what report lines start with, hence the "f: " in the expected texts below. A part
// left empty here still counts as given: an import with replace clears that field of the entry.
Contact Person(const std::string& name, const std::string& home = "",
               const std::string& city = "") {
  Contact contact;
  contact.name = name;
  contact.home_phone = home;
  contact.city = city;
  contact.origin = "f";
  return contact;
}

TEST(ImportOptions, WordsAndMisuses) {
  // An option may stand between files, the files keep their order, and a lone "-" is a file name,
  // not an option.
  const ImportOptions plain = ParseImportOptions({"a.vcf", "-", "--replace", "b.csv"});
  EXPECT_EQ(plain.error, "");
  EXPECT_TRUE(plain.replace);
  EXPECT_FALSE(plain.dry_run);
  EXPECT_EQ(plain.files, (std::vector<std::string>{"a.vcf", "-", "b.csv"}));
  // After "--" even a word that looks like an option is a file, so this import has one file and no
  // dry run.
  EXPECT_EQ(ParseImportOptions({"--", "--dry-run"}).files, (std::vector<std::string>{"--dry-run"}));
  // Only "--frob" is named for "--frob=1": the value is cut off before the option is looked up.
  // Options without a file are a misuse as well.
  const std::vector<testing::Misuse> misuses = {
      {{}, "no file to import (give - for standard input)"},
      {{"--dry-run"}, "no file to import (give - for standard input)"},
      {{"--frob=1", "a"}, "unknown option --frob"},
      {{"-x", "a"}, "unknown option -x"},
      {{""}, "an empty file name"},
  };
  testing::ExpectMisuses(ParseImportOptions, misuses);
}

// BEGIN:VCARD decides when it starts a line, in either case, after a byte order mark or after
// other lines. In the last row it stands inside a quoted field in the middle of a line, so the
// text is read as CSV.
TEST(ImportKind, AVCardFileIsKnownByItsContentNotItsName) {
  const struct {
    std::string text;
    size_t contacts;
    std::string name;
  } cases[] = {
      {"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nEND:VCARD\r\n", 1, "Ann"},
      {"\xEF\xBB\xBF"
       "begin:vcard\nversion:3.0\nfn:Bob\nend:vcard\n",
       1, "Bob"},
      {"junk first\nBEGIN:VCARD\nFN:Cy\nEND:VCARD\n", 1, "Cy"},
      {"name,home_phone\nDee,555-0100\n", 1, "Dee"},
      {"name,notes\nEve,\"BEGIN:VCARD in a note\"\n", 1, "Eve"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ContactsRead read = ContactsFromText(c.text, "f");
    // Must stop the test on a wrong count, since the next line reads the first contact.
    ASSERT_EQ(read.contacts.size(), c.contacts);
    EXPECT_EQ(read.contacts[0].name, c.name);
  }
}

class ImportInto : public ::testing::Test {
 protected:
  // Builds a new table on every call, so a loop over cases can call it again and start from the
  // same book. Callers give no more entries than there are slots.
  void Book(int size, const std::vector<EntryTexts>& entries) {
    table = EntryTable(size);
    table.AllocateEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
      // Slots count from 1 and the vector from 0: entries[0] goes to slot 1.
      table.slot(static_cast<int>(i) + 1) = testing::MakeEntry(entries[i]);
    }
    // Taken after the slots are filled, so that ChangedSinceLoad reports what an import did and
    // not the setup above.
    table.KeepLoadedCopy();
  }
  EntryTable table;
};

// The seven contacts fall into three counts: Cy and Abe are imported, Bob with his own number and
// the second Cy are skipped, and Bob with another number and the two without a name are not
// imported. A name of spaces is no name.
TEST_F(ImportInto, NewEntriesAreSortedInAndANameIsNeverAddedTwice) {
  Book(10, {{.name = "Bob", .area = "407", .exchange = "555", .line = "0100"}});
  const ImportResult result = ImportContacts(
      table,
      {Person("Cy", "555-0101"), Person("Bob", "(407) 555-0100"), Person("Abe", "555-0102"),
       Person("Bob", "555-0199"),     // the same name, another number: not a second Bob
       Person("Cy", "407 555 0101"),  // already imported from this same file
       Person("   "), Person("")},
      false);
  EXPECT_EQ(result.imported, 2);
  EXPECT_EQ(result.skipped, 2);
  EXPECT_EQ(result.not_imported, 3);
  EXPECT_FALSE(result.full);
  // The list has one item per slot, so it also shows that the free slots stay behind the sorted
  // entries.
  EXPECT_EQ(SlotNames(table),
            (std::vector<std::string>{"Abe", "Bob", "Cy", "", "", "", "", "", "", ""}));
  // Bob has moved from slot 1 to slot 2 because Abe sorts before him; his number is still the
  // book's, not the 0199 of the file.
  EXPECT_EQ(TextsOf(table.slot(2)).line, "0100");
  // Lines come in the order of the contacts, and a plain addition gives none. The file's 555-0199
  // is reported as 407-555-0199: a number without an area code is completed before it is compared,
  // which is also why the second Cy matches the first.
  EXPECT_EQ(result.lines,
            (std::vector<std::string>{
                "f: Bob: skipped: in the book already",
                "f: Bob: home number differs (407-555-0199 in the file); --replace "
                "takes the file's",
                "f: Cy: skipped: in the book already", "f: (no name): not imported: no name",
                "f: (no name): not imported: no name"}));
}

// Frank Castle as the book has him, and files that give some of his parts: only the parts a
// file gives (a CSV column, a vCard property) are compared, and with --replace set.
TEST_F(ImportInto, OnlyThePartsAFileGivesAreComparedAndReplaced) {
  const EntryTexts frank = {.name = "Frank Castle",
                            .street = "1 Elm St",
                            .city = "Orlando",
                            .state = "FL",
                            .zip = "32801",
                            .area = "407",
                            .exchange = "555",
                            .line = "0100",
                            .work_area = "321",
                            .work_exchange = "555",
                            .work_line = "0199",
                            .notes = "neighbour"};
  // Makes the expected entry from a copy of Frank, so a case names just the fields that change and
  // the later cases still see the original.
  auto with = [&frank](void (*change)(EntryTexts&)) {
    EntryTexts texts = frank;
    change(texts);
    return texts;
  };
  const char* const differs = "; --replace takes the file's";
  const struct {
    const char* what;
    std::string text;
    bool replace;
    std::string line;
    // The whole entry is compared, so a field changed by mistake fails the case even if the report
    // line is right. Without replace this is always Frank as he was.
    EntryTexts after;
  } cases[] = {
      {"a CSV of the same name and number", "name,home_phone\nFrank Castle,407-555-0100\n", false,
       "f:2: Frank Castle: skipped: in the book already", frank},
      {"a CSV of another number", "name,home_phone\nFrank Castle,407-555-9999\n", false,
       std::string("f:2: Frank Castle: home number differs (407-555-9999 in the file)") + differs,
       frank},
      {"the same with --replace: the number alone", "name,home_phone\nFrank Castle,407-555-9999\n",
       true, "f:2: Frank Castle: replaced in the entry of that name: home number",
       with([](EntryTexts& t) { t.line = "9999"; })},
      {"empty columns are given: none in the file",
       "name,work_phone,notes,city\nFrank Castle,,,Orlando\n", false,
       std::string("f:2: Frank Castle: work number differs (none in the file), notes differ (none "
                   "in the file)") +
           differs,
       frank},
      {"empty columns with --replace empty those fields", "name,work_phone,notes\nFrank Castle,,\n",
       true, "f:2: Frank Castle: replaced in the entry of that name: work number, notes",
       with([](EntryTexts& t) { t.work_area = t.work_exchange = t.work_line = t.notes = ""; })},
      {"a vCard without TEL or NOTE: its address alone",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Frank Castle\r\nADR;TYPE=HOME:;;2 Oak Ave;Orlando;FL;"
       "32801;\r\nEND:VCARD\r\n",
       false,
       std::string("f:1: Frank Castle: street differs (\"2 Oak Ave\" in the file)") + differs,
       frank},
      {"an ADR gives all four parts of the address",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Frank Castle\r\nADR:;;2 Oak Ave;;;;\r\nEND:VCARD\r\n",
       true, "f:1: Frank Castle: replaced in the entry of that name: street, city, state, zip",
       with([](EntryTexts& t) {
         // An ADR with empty parts still gives them: the city, state and zip are cleared along
         // with the new street, where a vCard with no ADR would leave the address alone.
         t.street = "2 Oak Ave";
         t.city = t.state = t.zip = "";
       })},
      {"a work TEL gives the work number, not the home one",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Frank Castle\r\nTEL;TYPE=WORK:321 555 0199\r\n"
       "END:VCARD\r\n",
       true, "f:1: Frank Castle: skipped: in the book already", frank},
      {"a number none of this book's goes to the notes, and they differ",
       "name,home_phone\nFrank Castle,+44 20 7946 0958\n", false,
       std::string("f:2: Frank Castle: home number differs (none in the file), notes differ (\"+44 "
                   "20 7946 0958\" in the file)") +
           differs,
       frank},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh book for each case, since those with replace alter Frank.
    Book(5, {frank});
    const ImportResult result =
        ImportContacts(table, ContactsFromText(c.text, "f").contacts, c.replace);
    EXPECT_EQ(result.lines, std::vector<std::string>{c.line});
    EXPECT_EQ(TextsOf(table.slot(1)), c.after);
    // Index 1 of the list is slot 2, the first slot after Frank's.
    EXPECT_EQ(SlotNames(table)[1], "");  // never a second Frank Castle
  }
}

// The round trip through both formats must lose nothing that the comparison looks at; otherwise a
// user who imports his own export would be told of differences.
TEST_F(ImportInto, AnExportReadBackIsInTheBookAlready) {
  Book(10, {testing::kAdams, {.name = "Bob", .city = "Ocala", .notes = "chess"}});
  // Copies of the two slots, so both exports are made from the same entries whatever the first
  // import does to the table.
  std::vector<Entry> entries = {table.slot(1), table.slot(2)};
  const ImportResult vcards =
      ImportContacts(table, ContactsFromText(VCardsOf(entries, 0), "v").contacts, false);
  const ImportResult rows =
      ImportContacts(table, ContactsFromText(CsvOf(entries), "c").contacts, false);
  // Two cards and two rows give four skips. The sums are enough because the next check demands
  // zero for the other counts.
  EXPECT_EQ(vcards.skipped + rows.skipped, 4);
  EXPECT_EQ(vcards.imported + rows.imported + vcards.not_imported + rows.not_imported, 0);
  // Covers the order of the entries as well as their fields.
  EXPECT_FALSE(table.ChangedSinceLoad());
}

// Two entries of one name and cards of that name: a UID this program gives (the name's
// hash, "-N" for the Nth entry) is matched with the Nth entry alone; any other UID with the
// first entry of the name, as a CSV row is.
TEST_F(ImportInto, AUidOfThisProgramIsMatchedWithTheEntryAtItsPlace) {
  const std::string smith = "Smith, John";
  // Made from an entry with nothing but the name, yet it fits both Smiths below: the phone number
  // has no part in the UID.
  const std::string uid = VCardUid(testing::MakeEntry({.name = smith}));
  // The cards differ in UID and in the last four digits alone, so a result tells which entry a
  // card was matched with.
  auto card = [&smith](const std::string& id, const std::string& line) {
    Contact contact = Person(smith, "407-555-" + line);
    contact.uid = id;
    return contact;
  };
  const std::string differs =
      "f: Smith, John: home number differs (407-555-0300 in the file); "
      "--replace takes the file's";
  const std::string skipped = "f: Smith, John: skipped: in the book already";
  const std::string replaced = "f: Smith, John: replaced in the entry of that name: home number";
  // With -5, -4 and -5 again, neither place exists yet: the first two cards add 0300 and 0400, and
  // the third is compared with the entry its own UID added, so it differs instead of adding a
  // fifth Smith. The suffixes -1, -02, -x and -99999999999 are not places, and such a card falls
  // back to the first Smith, 0100.
  const struct {
    const char* what;
    std::vector<Contact> cards;
    bool replace;
    // A card that adds an entry gives no line, so a case may have fewer lines than cards.
    std::vector<std::string> lines;
    std::vector<std::string> smiths;  // the line of each Smith's home number, in slot order
  } cases[] = {
      {"each entry's own card",
       {card(uid, "0100"), card(uid + "-2", "0200")},
       false,
       {skipped, skipped},
       {"0100", "0200"}},
      {"the second's card is not the first's",
       {card(uid + "-2", "0100")},
       false,
       {"f: Smith, John: home number differs (407-555-0100 in the file); --replace takes the "
        "file's"},
       {"0100", "0200"}},
      {"--replace sets the entry of the card's place",
       {card(uid + "-2", "0300")},
       true,
       {replaced},
       {"0100", "0300"}},
      {"no third entry: a new one",
       {card(uid + "-3", "0300"), card(uid + "-3", "0300")},
       false,
       {skipped},
       {"0100", "0200", "0300"}},
      {"no third entry, and the first holds the same",
       {card(uid + "-3", "0100")},
       false,
       {skipped},
       {"0100", "0200"}},
      {"one import: distinct UIDs of one name are two contacts, in any order",
       {card(uid + "-5", "0300"), card(uid + "-4", "0400"), card(uid + "-5", "0500")},
       false,
       {"f: Smith, John: home number differs (407-555-0500 in the file); --replace takes the "
        "file's"},
       {"0100", "0200", "0300", "0400"}},
      {"two cards of this program that hold the same are two entries still",
       {card(uid + "-3", "0300"), card(uid + "-4", "0300")},
       false,
       {},
       {"0100", "0200", "0300", "0300"}},
      {"another name's hash",
       {card(VCardUid(testing::MakeEntry({.name = "Ann"})) + "-2", "0300")},
       false,
       {differs},
       {"0100", "0200"}},
      {"another program's UID",
       {card("urn:uuid:4f1c5e2a-0000-4000-8000-000000000001", "0300")},
       false,
       {differs},
       {"0100", "0200"}},
      {"a suffix this program never gives",
       {card(uid + "-1", "0300"), card(uid + "-02", "0300"), card(uid + "-x", "0300"),
        card(uid + "-99999999999", "0300")},
       false,
       {differs, differs, differs, differs},
       {"0100", "0200"}},
      {"another program's UID with --replace: the first entry",
       {card("x-1", "0300")},
       true,
       {replaced},
       {"0300", "0200"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Ann takes slot 1 so that a place is not mistaken for a slot number: the first Smith is in
    // slot 2, and "-2" means the second Smith, in slot 3.
    Book(10, {{.name = "Ann"},
              {.name = smith, .area = "407", .exchange = "555", .line = "0100"},
              {.name = smith, .area = "407", .exchange = "555", .line = "0200"}});
    const ImportResult result = ImportContacts(table, c.cards, c.replace);
    std::vector<std::string> lines;
    // Goes through the free slots too, whose empty name never equals Smith's. Reading in slot
    // order shows that added entries stand behind the older ones of the same name.
    for (int number = 1; number <= table.max_entries(); ++number) {
      if (TextsOf(table.slot(number)).name == smith) {
        lines.push_back(TextsOf(table.slot(number)).line);
      }
    }
    EXPECT_EQ(result.lines, c.lines);
    EXPECT_EQ(lines, c.smiths);
  }
}

// The first card goes to the Bob in slot 2. The second holds what that entry now holds and is
// skipped, without using up a turn. The third goes to the Bob in slot 3, and the fourth starts
// again at slot 2.
TEST_F(ImportInto, ReplaceWritesEachEntryOfTheNameInTurn) {
  Book(10, {{.name = "Ann", .city = "Tampa", .area = "407", .exchange = "555", .line = "0100"},
            {.name = "Bob", .city = "Miami", .area = "813", .exchange = "555", .line = "0101"},
            {.name = "Bob", .area = "813", .exchange = "555", .line = "0102"}});
  const ImportResult result = ImportContacts(
      table,
      {Person("Bob", "212-555-0199", "Ocala"), Person("Bob", "212-555-0199", "Ocala"),
       Person("Bob", "212-555-0177"), Person("Bob", "212-555-0166"), Person("Cy")},
      true);
  // Replacements count as imported: three for Bob and the new Cy make 4.
  EXPECT_EQ(result.imported, 4);
  EXPECT_EQ(result.skipped, 1);
  EXPECT_EQ(SlotNames(table),
            (std::vector<std::string>{"Ann", "Bob", "Bob", "Cy", "", "", "", "", "", ""}));
  // Ann has the first slot but another name, so her fields must stay as they were.
  EXPECT_EQ(TextsOf(table.slot(1)).city, "Tampa");
  // Area, line and city in one string: 212, 0166 and nothing. The Ocala set by the first card is
  // gone because the fourth gives an empty city.
  EXPECT_EQ(TextsOf(table.slot(2)).area + TextsOf(table.slot(2)).line + TextsOf(table.slot(2)).city,
            "2120166");  // the first Bob again, once each had been replaced
  EXPECT_EQ(TextsOf(table.slot(3)).line, "0177");
  // The third card names the home number alone, since neither it nor the second Bob has a city;
  // the fourth names the city too, as it clears Ocala. Cy is new and has no line.
  EXPECT_EQ(result.lines, (std::vector<std::string>{
                              "f: Bob: replaced in the entry of that name: city, home number",
                              "f: Bob: skipped: in the book already",
                              "f: Bob: replaced in the entry of that name: home number",
                              "f: Bob: replaced in the entry of that name: city, home number"}));
}

// Cy takes the one free slot, so Abe and Eve are refused. Dee comes after the book is full and is
// still compared and skipped, because a contact already there needs no slot.
TEST_F(ImportInto, AFullBookTakesNoMoreAndSaysWhichWereNotImported) {
  Book(3, {{.name = "Bob"}, {.name = "Dee", .area = "407", .exchange = "555", .line = "0100"}});
  const ImportResult result = ImportContacts(
      table, {Person("Cy"), Person("Abe"), Person("Dee", "555-0100"), Person("Eve")}, false);
  EXPECT_TRUE(result.full);
  EXPECT_EQ(result.imported, 1);
  EXPECT_EQ(result.skipped, 1);
  EXPECT_EQ(result.not_imported, 2);
  // The sort also runs when the import ended with a full book: Cy was added last and stands
  // between Bob and Dee.
  EXPECT_EQ(SlotNames(table), (std::vector<std::string>{"Bob", "Cy", "Dee"}));
  EXPECT_EQ(result.lines, (std::vector<std::string>{"f: Abe: not imported: the book is full",
                                                    "f: Dee: skipped: in the book already",
                                                    "f: Eve: not imported: the book is full"}));
  // A replacement needs no free slot.
  EXPECT_EQ(ImportContacts(table, {Person("Bob", "555-0111")}, true).imported, 1);
}

// Zed before Abe is out of order on purpose: a sort after an import that added nothing would swap
// them and show up as a change.
TEST_F(ImportInto, NothingImportedLeavesTheBookAsItWasUnsorted) {
  Book(5, {{.name = "Zed"}, {.name = "Abe"}});
  const ImportResult result = ImportContacts(table, {Person("Zed")}, false);
  EXPECT_EQ(result.skipped, 1);
  EXPECT_FALSE(table.ChangedSinceLoad());
}

// The command on a book directory; its report goes to standard error.
class ImportCommand : public ::testing::Test {
 protected:
  // The report is replaced on every call, so a test must check it before it runs the command
  // again.
  int Run(const std::vector<std::string>& words) {
    ::testing::internal::CaptureStderr();
    const int code = RunImport(words, dir());
    report = ::testing::internal::GetCapturedStderr();
    return code;
  }
  // The resolved path, because the messages about the book are compared with it letter for letter;
  // a temporary directory reached through a symbolic link would otherwise be spelt in two ways.
  // The directory must exist, or canonical throws.
  std::string dir() const { return std::filesystem::canonical(temp.path()).string(); }
  std::string book() const { return temp.File("phone.dat"); }

  TempDir temp;
  std::string report;
};

// Two files of different kinds go through one import. Code page 437 has the ë of Zoë, as byte
// 0x89, but no Ł, so that name is converted and reported, and still counted as imported.
TEST_F(ImportCommand, ImportsSortsAndWritesTheBookOnce) {
  WriteFileBytes(book(), BookImage({{.name = "Bob", .city = "Ocala"}}));
  WriteFileBytes(temp.File("a.vcf"),
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zo\u00eb\r\nTEL;TYPE=HOME:555-0100\r\n"
                 "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nFN:\u0141ucja\r\nEND:VCARD\r\n");
  // Neither the .txt ending nor the heading "Full Name" hinders the import: the columns are found
  // by their headings.
  WriteFileBytes(temp.File("b.txt"), "Full Name,City\nAmy,Tampa\nBob,Ocala\n");
  EXPECT_EQ(Run({temp.File("a.vcf"), temp.File("b.txt")}), 0);
  // The reported :6 is the line where the second card begins, after the five lines of the first.
  // The count of 3 is Zoë, Lucja and Amy; the totals cover both files.
  EXPECT_EQ(report, "telvora import: " + temp.File("a.vcf") +
                        ":6: \u0141ucja: name converted to \"Lucja\"\n"
                        "telvora import: " +
                        temp.File("b.txt") +
                        ":3: Bob: skipped: in the book already\n"
                        "imported 3, skipped 1, not imported 0\n");
  // Opened again from the directory, so the names checked are those that reached the disk, sorted
  // across both files and the old entry.
  ToolBook after;
  ASSERT_TRUE(after.Open(dir()));
  std::vector<std::string> names;
  for (const Entry& entry : after.Entries()) names.push_back(TextsOf(entry).name);
  EXPECT_EQ(names, (std::vector<std::string>{"Amy", "Bob", "Lucja", "Zo\x89"}));
}

TEST_F(ImportCommand, ADryRunOrAnImportOfNothingNewWritesNothing) {
  WriteFileBytes(book(), BookImage({{.name = "Bob"}}));
  struct stat before;
  ASSERT_EQ(::stat(book().c_str(), &before), 0);
  WriteFileBytes(temp.File("new.csv"), "name\nAmy\n");
  WriteFileBytes(temp.File("old.csv"), "name\nBob\n");
  EXPECT_EQ(Run({"--dry-run", temp.File("new.csv")}), 0);
  // The counts are those a real import would have, with a line before them that says the book was
  // not written.
  EXPECT_EQ(report,
            "telvora import: a dry run: the book was not written\n"
            "imported 1, skipped 0, not imported 0\n");
  EXPECT_EQ(Run({temp.File("old.csv")}), 0);
  struct stat after;
  ASSERT_EQ(::stat(book().c_str(), &after), 0);
  // The bytes alone would not show a needless save: a new file with the same content put in place
  // of the old one has another inode number. The byte comparison below catches a write into the
  // same file.
  EXPECT_EQ(after.st_ino, before.st_ino);  // never replaced
  EXPECT_EQ(ReadFileBytes(book()), BookImage({{.name = "Bob"}}));
  // A dry run into a directory that is not there makes none.
  EXPECT_EQ(RunImport({"--dry-run", temp.File("new.csv")}, temp.File("none")), 0);
  EXPECT_FALSE(std::filesystem::exists(temp.File("none")));
}

TEST_F(ImportCommand, AFileThatCannotBeReadImportsNothingAtAll) {
  WriteFileBytes(temp.File("good.csv"), "name\nAmy\n");
  // The readable file comes first on purpose: its Amy must not reach the book when a later file
  // fails.
  EXPECT_EQ(Run({temp.File("good.csv"), temp.File("missing.vcf")}), 1);
  EXPECT_EQ(report, "telvora import: cannot read " + temp.File("missing.vcf") +
                        ": No such file or directory\ntelvora import: nothing imported\n");
  EXPECT_FALSE(std::filesystem::exists(book()));
  // A directory can be opened on POSIX systems but is no file to import, so it ends in the same
  // exit code as a missing one.
  EXPECT_EQ(Run({temp.File("good.csv"), dir()}), 1);  // a directory
  EXPECT_FALSE(std::filesystem::exists(book()));
}

TEST_F(ImportCommand, ABookInUseIsRefusedWithTheLocksMessage) {
  WriteFileBytes(book(), BookImage({}));
  WriteFileBytes(temp.File("a.csv"), "name\nAmy\n");
  BookLock held;
  // The lock is held by this very process, which is why the message expected below carries the
  // test's own process id. The local variable outlives the run of the command.
  ASSERT_EQ(held.Acquire(dir() + "/phone.dat"), BookLock::Result::Held);
  EXPECT_EQ(Run({temp.File("a.csv")}), 1);
  EXPECT_EQ(report, "telvora: the book " + dir() + "/phone.dat is in use by process " +
                        std::to_string(::getpid()) + "\n");
  // The refusal comes before any write: the book still has no entries.
  EXPECT_EQ(ReadFileBytes(book()), BookImage({}));
}

// Restoring phone.sav at the next start would undo the import: it waits until the user has
// restored or dropped the kept changes.
TEST_F(ImportCommand, KeptUnsavedChangesAreNotOverwrittenByAnImport) {
  WriteFileBytes(book(), BookImage({{.name = "Bob"}}));
  // Holds one entry more than the book, so a mix-up of the two files would show in the comparisons
  // at the end.
  WriteFileBytes(temp.File("phone.sav"), BookImage({{.name = "Bob"}, {.name = "Cy"}}));
  WriteFileBytes(temp.File("a.csv"), "name\nAmy\n");
  EXPECT_EQ(Run({temp.File("a.csv")}), 1);
  EXPECT_EQ(report, "telvora: unsaved changes of an earlier session are kept in " + dir() +
                        "/phone.sav; start telvora to restore or drop them first\n");
  EXPECT_EQ(ReadFileBytes(book()), BookImage({{.name = "Bob"}}));
  // The kept changes must survive as well: the command neither restores them nor drops them.
  EXPECT_EQ(ReadFileBytes(temp.File("phone.sav")), BookImage({{.name = "Bob"}, {.name = "Cy"}}));
}

TEST_F(ImportCommand, AFullBookEndsWithExitThreeAndTheBookWritten) {
  std::vector<EntryTexts> entries;
  for (int i = 0; i < kMaxEntries - 1; ++i) entries.push_back({.name = "N" + std::to_string(i)});
  WriteFileBytes(book(), BookImage(entries));
  WriteFileBytes(temp.File("a.csv"), "name\nAmy\nBea\nCy\n");
  // Exit code 3 stands for an import done in part, apart from 1, where nothing was imported, and 2
  // for a misuse.
  EXPECT_EQ(Run({temp.File("a.csv")}), 3);
  EXPECT_EQ(report, "telvora import: " + temp.File("a.csv") +
                        ":3: Bea: not imported: the book is full\n"
                        "telvora import: " +
                        temp.File("a.csv") +
                        ":4: Cy: not imported: the book is full\n"
                        "imported 1, skipped 0, not imported 2\n");
  ToolBook after;
  ASSERT_TRUE(after.Open(dir()));
  // Amy was added in the last slot and is found in the first after the sort, as the other names
  // begin with N. This also proves that the book was saved despite the exit code.
  EXPECT_EQ(TextsOf(after.table().slot(1)).name, "Amy");
}

TEST_F(ImportCommand, MisusesGiveTheUsage) {
  // There is no file "a" here, yet the report speaks of the option alone: the words are checked
  // before files are read.
  EXPECT_EQ(Run({"--frob", "a"}), 2);
  EXPECT_EQ(report, "telvora import: unknown option --frob\n" + ImportUsageText());
}

// A directory without phone.dat is a normal start, not an error: Open succeeds and leaves the disk
// as it is, and the file appears with Save.
TEST(ToolBook, AMissingBookIsEmptyAndNothingIsWrittenBeforeSave) {
  TempDir temp;
  const std::string dir = std::filesystem::canonical(temp.path()).string();
  ToolBook book;
  ASSERT_TRUE(book.Open(dir));
  EXPECT_TRUE(book.Entries().empty());
  EXPECT_FALSE(std::filesystem::exists(temp.File("phone.dat")));
  // Changes go straight into the open table; they reach the disk with the Save that follows.
  book.table().slot(1) = testing::MakeEntry({.name = "Amy"});
  ASSERT_TRUE(book.Save());
  EXPECT_EQ(ReadFileBytes(temp.File("phone.dat")), BookImage({{.name = "Amy"}}));
}

TEST(ToolBook, ABookThatCannotBeReadIsAnErrorOfOneLine) {
  TempDir temp;
  const std::string dir = std::filesystem::canonical(temp.path()).string();
  // Five bytes, too few for a book. Unlike a missing file, a damaged one must make Open fail, or a
  // later save could overwrite it as if it were empty.
  WriteFileBytes(temp.File("phone.dat"), "short");
  ToolBook book;
  EXPECT_FALSE(book.Open(dir));
  // rfind from position 0 asks whether the text starts this way; what follows "Runtime error " is
  // left open.
  EXPECT_EQ(book.error().rfind("cannot read the book " + dir + "/phone.dat: Runtime error ", 0), 0u)
      << book.error();
  EXPECT_EQ(book.error().find('\n'), std::string::npos);
}

TEST(WholeFile, WrittenAndReadWhole) {
  TempDir temp;
  ASSERT_EQ(WriteFileWhole(temp.File("f"), "old"), 0);
  // Written over the older, shorter file, and long enough that a read or write that stops after
  // one small block would lose part of it.
  ASSERT_EQ(WriteFileWhole(temp.File("f"), std::string(200000, 'x')), 0);
  std::string text;
  // An empty result means success, otherwise it is the error text. The limit of 1 << 20 is
  // 1,048,576 bytes, well above the 200,000 of the file.
  EXPECT_EQ(ReadRegularFile(temp.File("f"), 1 << 20, &text), "");
  EXPECT_EQ(text, std::string(200000, 'x'));
  EXPECT_EQ(std::filesystem::directory_iterator(temp.path())->path().filename(), "f");
  EXPECT_NE(ReadRegularFile(temp.File("none"), 1 << 20, &text), "");
  // A failed read empties the text, so the content of the earlier read cannot be taken for that of
  // the missing file.
  EXPECT_EQ(text, "");
  // The result is an errno value, 0 for success. The parent directory is missing here and is not
  // created.
  EXPECT_EQ(WriteFileWhole(temp.File("no/such"), "x"), ENOENT);
}

}  // namespace
}  // namespace telvora
