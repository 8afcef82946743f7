// telvora import: the options, the kind of file, the merge into the book (duplicates,
// --replace, a full book, the sort) and the command on a book directory (the lock, a file
// that cannot be read, a dry run, the one write at the end).
#include "interchange/import_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "interchange/book_access.h"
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

// Checks the import in the order its data flows: words become options, file text becomes contacts,
// contacts are merged into an entry table, and the whole command runs on a book directory. The
// merge tests work on a table in memory, so they need neither files nor a lock. The command tests
// compare the report on standard error, the exit code and the bytes left on disk. Person gives its
// contacts the origin "f", which is why the merge's report lines begin with "f: ". The last tests
// cover the book access and whole-file helpers by themselves.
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
  // A lone "-" counts as a file, not as an option, and options may stand between files without
  // disturbing the files' order.
  const ImportOptions plain = ParseImportOptions({"a.vcf", "-", "--replace", "b.csv"});
  EXPECT_EQ(plain.error, "");
  EXPECT_TRUE(plain.replace);
  EXPECT_FALSE(plain.dry_run);
  EXPECT_EQ(plain.files, (std::vector<std::string>{"a.vcf", "-", "b.csv"}));
  EXPECT_EQ(ParseImportOptions({"--", "--dry-run"}).files, (std::vector<std::string>{"--dry-run"}));
  // An option alone still leaves no file to import, and "--frob=1" is reported without its value.
  const std::vector<testing::Misuse> misuses = {
      {{}, "no file to import (give - for standard input)"},
      {{"--dry-run"}, "no file to import (give - for standard input)"},
      {{"--frob=1", "a"}, "unknown option --frob"},
      {{"-x", "a"}, "unknown option -x"},
      {{""}, "an empty file name"},
  };
  testing::ExpectMisuses(ParseImportOptions, misuses);
}

TEST(ImportKind, AVCardFileIsKnownByItsContentNotItsName) {
  const struct {
    // The vCard cases have a BEGIN:VCARD line, in either letter case, even after a byte order mark
    // or a line of junk. In the last case the same words stand inside a quoted CSV field, and the
    // text is still read as CSV.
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
    // This has to be an ASSERT: with no contacts, the contacts[0] below would read past the end.
    ASSERT_EQ(read.contacts.size(), c.contacts);
    EXPECT_EQ(read.contacts[0].name, c.name);
  }
}

class ImportInto : public ::testing::Test {
 protected:
  // Fills a fresh table of the given size from slot 1 on: slots count from 1, the vector from 0,
  // so entries[0] goes to slot 1.
  void Book(int size, const std::vector<EntryTexts>& entries) {
    table = EntryTable(size);
    table.AllocateEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
      table.slot(static_cast<int>(i) + 1) = testing::MakeEntry(entries[i]);
    }
    // The copy is taken after the slots are filled, so that ChangedSinceLoad compares with the
    // filled book and not with an empty one.
    table.KeepLoadedCopy();
  }
  EntryTable table;
};

TEST_F(ImportInto, NewEntriesAreSortedInAndDuplicatesSkipped) {
  Book(10, {{.name = "Bob", .area = "407", .exchange = "555", .line = "0100"}});
  const ImportResult result = ImportContacts(
      table,
      {Person("Cy", "555-0101"), Person("Bob", "(407) 555-0100"), Person("Abe", "555-0102"),
       Person("Bob", "555-0199"),     // the same name, another number: a second Bob
       Person("Cy", "407 555 0101"),  // already imported from this same file
       Person("   "), Person("")},
      false);
  // The seven contacts add up: Cy, Abe and the second Bob are imported, the repeated Bob and Cy
  // are skipped, and the two blank names are refused. Numbers are compared by their digits and not
  // their punctuation, and "555-0101" matches "407 555 0101" although one lacks the area code.
  EXPECT_EQ(result.imported, 3);
  EXPECT_EQ(result.skipped, 2);
  EXPECT_EQ(result.not_imported, 2);
  EXPECT_FALSE(result.full);
  // Sorting leaves the free slots at the end, where they show as empty names.
  EXPECT_EQ(SlotNames(table),
            (std::vector<std::string>{"Abe", "Bob", "Bob", "Cy", "", "", "", "", "", ""}));
  EXPECT_EQ(TextsOf(table.slot(2)).line, "0100");  // the book's own Bob before the new one
  EXPECT_EQ(TextsOf(table.slot(3)).line, "0199");
  // Plain imports add no line; the lines here are for the contacts left out, in the order they
  // were given.
  EXPECT_EQ(result.lines,
            (std::vector<std::string>{"f: Bob: skipped: that name and home number are in the book",
                                      "f: Cy: skipped: that name and home number are in the book",
                                      "f: (no name): not imported: no name",
                                      "f: (no name): not imported: no name"}));
}

TEST_F(ImportInto, ReplaceTakesThePlaceOfTheEntryOfThatNameOnce) {
  Book(10, {{.name = "Ann", .city = "Tampa", .area = "407", .exchange = "555", .line = "0100"},
            {.name = "Bob", .area = "813", .exchange = "555", .line = "0101"}});
  const ImportResult result =
      ImportContacts(table,
                     {Person("Bob", "212-555-0199", "Ocala"), Person("Bob", "212-555-0199"),
                      Person("Bob", "212-555-0177"), Person("Cy")},
                     true);
  // The replacement counts as an import. The first Bob replaces the book's Bob, the second has the
  // same name and number and is skipped, the third has another number and gets a slot of its own,
  // and Cy is new.
  EXPECT_EQ(result.imported, 3);
  EXPECT_EQ(result.skipped, 1);
  EXPECT_EQ(SlotNames(table)[0], "Ann");
  EXPECT_EQ(TextsOf(table.slot(1)).city, "Tampa");
  const EntryTexts replaced = TextsOf(table.slot(2));
  EXPECT_EQ(replaced.name, "Bob");
  // Area, line and city are joined so that one comparison covers three fields: "212", "0199" and
  // "Ocala".
  EXPECT_EQ(replaced.area + replaced.line + replaced.city, "2120199Ocala");
  EXPECT_EQ(TextsOf(table.slot(3)).line, "0177");  // the book's Bob was replaced already
  EXPECT_EQ(SlotNames(table)[3], "Cy");
  EXPECT_EQ(result.lines[0], "f: Bob: replaced the entry of that name");
}

TEST_F(ImportInto, AFullBookTakesNoMoreAndSaysWhichWereNotImported) {
  Book(3, {{.name = "Bob"}, {.name = "Dee", .area = "407", .exchange = "555", .line = "0100"}});
  const ImportResult result = ImportContacts(
      table, {Person("Cy"), Person("Abe"), Person("Dee", "555-0100"), Person("Eve")}, false);
  // Two of three slots are in use, so Cy takes the last one and Abe finds none. Dee is still
  // reported as a duplicate and not as lacking room, so a full book does not hide what it already
  // holds.
  EXPECT_TRUE(result.full);
  EXPECT_EQ(result.imported, 1);
  EXPECT_EQ(result.skipped, 1);
  EXPECT_EQ(result.not_imported, 2);
  EXPECT_EQ(SlotNames(table), (std::vector<std::string>{"Bob", "Cy", "Dee"}));
  EXPECT_EQ(result.lines,
            (std::vector<std::string>{"f: Abe: not imported: the book is full",
                                      "f: Dee: skipped: that name and home number are in the book",
                                      "f: Eve: not imported: the book is full"}));
  // A replacement needs no free slot.
  EXPECT_EQ(ImportContacts(table, {Person("Bob", "555-0111")}, true).imported, 1);
}

TEST_F(ImportInto, NothingImportedLeavesTheBookAsItWasUnsorted) {
  Book(5, {{.name = "Zed"}, {.name = "Abe"}});
  const ImportResult result = ImportContacts(table, {Person("Zed")}, false);
  EXPECT_EQ(result.skipped, 1);
  // Zed stands before Abe, so a sort would have changed the table. With nothing imported, the sort
  // must not run either.
  EXPECT_FALSE(table.ChangedSinceLoad());
}

// The command on a book directory; its report goes to standard error.
class ImportCommand : public ::testing::Test {
 protected:
  // Runs the command on the temporary directory and keeps its standard error in report, replacing
  // that of an earlier Run.
  int Run(const std::vector<std::string>& words) {
    ::testing::internal::CaptureStderr();
    const int code = RunImport(words, dir());
    report = ::testing::internal::GetCapturedStderr();
    return code;
  }
  // The resolved path, since the command's messages name the book under the directory it was
  // given.
  std::string dir() const { return std::filesystem::canonical(temp.path()).string(); }
  std::string book() const { return temp.File("phone.dat"); }

  TempDir temp;
  std::string report;
};

TEST_F(ImportCommand, ImportsSortsAndWritesTheBookOnce) {
  WriteFileBytes(book(), BookImage({{.name = "Bob", .city = "Ocala"}}));
  WriteFileBytes(temp.File("a.vcf"),
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zo\u00eb\r\nTEL;TYPE=HOME:555-0100\r\n"
                 "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nFN:\u0141ucja\r\nEND:VCARD\r\n");
  WriteFileBytes(temp.File("b.txt"), "Full Name,City\nAmy,Tampa\nBob,Ocala\n");
  EXPECT_EQ(Run({temp.File("a.vcf"), temp.File("b.txt")}), 0);
  EXPECT_EQ(report, "telvora import: " + temp.File("a.vcf") +
                        ":6: \u0141ucja: name converted to \"Lucja\"\n"
                        "telvora import: " +
                        temp.File("b.txt") +
                        ":3: Bob: skipped: that name and home number are in the book\n"
                        "imported 3, skipped 1, not imported 0\n");
  ToolBook after;
  ASSERT_TRUE(after.Open(dir()));
  std::vector<std::string> names;
  for (const Entry& entry : after.Entries()) names.push_back(TextsOf(entry).name);
  // The names come back sorted and as code page 437 bytes, where \x89 is ë.
  EXPECT_EQ(names, (std::vector<std::string>{"Amy", "Bob", "Lucja", "Zo\x89"}));
}

TEST_F(ImportCommand, ADryRunOrAnImportOfNothingNewWritesNothing) {
  WriteFileBytes(book(), BookImage({{.name = "Bob"}}));
  struct stat before;
  // The inode is kept because equal bytes alone would not show that a new file had taken the old
  // one's place.
  ASSERT_EQ(::stat(book().c_str(), &before), 0);
  WriteFileBytes(temp.File("new.csv"), "name\nAmy\n");
  WriteFileBytes(temp.File("old.csv"), "name\nBob\n");
  // A dry run counts what would be imported and exits with 0.
  EXPECT_EQ(Run({"--dry-run", temp.File("new.csv")}), 0);
  EXPECT_EQ(report,
            "telvora import: a dry run: the book was not written\n"
            "imported 1, skipped 0, not imported 0\n");
  // This run has no --dry-run: the book stays unwritten because Bob is already in it.
  EXPECT_EQ(Run({temp.File("old.csv")}), 0);
  struct stat after;
  ASSERT_EQ(::stat(book().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // never replaced
  EXPECT_EQ(ReadFileBytes(book()), BookImage({{.name = "Bob"}}));
  // A dry run into a directory that is not there makes none.
  EXPECT_EQ(RunImport({"--dry-run", temp.File("new.csv")}, temp.File("none")), 0);
  EXPECT_FALSE(std::filesystem::exists(temp.File("none")));
}

TEST_F(ImportCommand, AFileThatCannotBeReadImportsNothingAtAll) {
  WriteFileBytes(temp.File("good.csv"), "name\nAmy\n");
  // The readable file comes first, so this also shows that Amy is not written before the later
  // file fails.
  EXPECT_EQ(Run({temp.File("good.csv"), temp.File("missing.vcf")}), 1);
  EXPECT_EQ(report, "telvora import: cannot read " + temp.File("missing.vcf") +
                        ": No such file or directory\ntelvora import: nothing imported\n");
  EXPECT_FALSE(std::filesystem::exists(book()));
  EXPECT_EQ(Run({temp.File("good.csv"), dir()}), 1);  // a directory
  EXPECT_FALSE(std::filesystem::exists(book()));
}

TEST_F(ImportCommand, ABookInUseIsRefusedWithTheLocksMessage) {
  WriteFileBytes(book(), BookImage({}));
  WriteFileBytes(temp.File("a.csv"), "name\nAmy\n");
  BookLock held;
  // The lock is held by this same process, so the refusal names its own process number.
  ASSERT_EQ(held.Acquire(dir() + "/phone.dat"), BookLock::Result::Held);
  EXPECT_EQ(Run({temp.File("a.csv")}), 1);
  EXPECT_EQ(report, "telvora: the book " + dir() + "/phone.dat is in use by process " +
                        std::to_string(::getpid()) + "\n");
  EXPECT_EQ(ReadFileBytes(book()), BookImage({}));
}

// Restoring phone.sav at the next start would undo the import: it waits until the user has
// restored or dropped the kept changes.
TEST_F(ImportCommand, KeptUnsavedChangesAreNotOverwrittenByAnImport) {
  WriteFileBytes(book(), BookImage({{.name = "Bob"}}));
  // The two files differ by Cy, so writing either over the other would show in the comparisons at
  // the end.
  WriteFileBytes(temp.File("phone.sav"), BookImage({{.name = "Bob"}, {.name = "Cy"}}));
  WriteFileBytes(temp.File("a.csv"), "name\nAmy\n");
  EXPECT_EQ(Run({temp.File("a.csv")}), 1);
  EXPECT_EQ(report, "telvora: unsaved changes of an earlier session are kept in " + dir() +
                        "/phone.sav; start telvora to restore or drop them first\n");
  EXPECT_EQ(ReadFileBytes(book()), BookImage({{.name = "Bob"}}));
  EXPECT_EQ(ReadFileBytes(temp.File("phone.sav")), BookImage({{.name = "Bob"}, {.name = "Cy"}}));
}

TEST_F(ImportCommand, AFullBookEndsWithExitThreeAndTheBookWritten) {
  std::vector<EntryTexts> entries;
  // One slot is left free: Amy takes it, and Bea and Cy find the book full.
  for (int i = 0; i < kMaxEntries - 1; ++i) entries.push_back({.name = "N" + std::to_string(i)});
  WriteFileBytes(book(), BookImage(entries));
  WriteFileBytes(temp.File("a.csv"), "name\nAmy\nBea\nCy\n");
  // Exit code 3 marks a partial import: what fitted is written all the same.
  EXPECT_EQ(Run({temp.File("a.csv")}), 3);
  EXPECT_EQ(report, "telvora import: " + temp.File("a.csv") +
                        ":3: Bea: not imported: the book is full\n"
                        "telvora import: " +
                        temp.File("a.csv") +
                        ":4: Cy: not imported: the book is full\n"
                        "imported 1, skipped 0, not imported 2\n");
  ToolBook after;
  ASSERT_TRUE(after.Open(dir()));
  // Amy went into the last free slot but sorts before the N names, so finding her in slot 1 shows
  // that the full book was sorted and saved.
  EXPECT_EQ(TextsOf(after.table().slot(1)).name, "Amy");
}

TEST_F(ImportCommand, MisusesGiveTheUsage) {
  EXPECT_EQ(Run({"--frob", "a"}), 2);
  EXPECT_EQ(report, "telvora import: unknown option --frob\n" + ImportUsageText());
}

TEST(ToolBook, AMissingBookIsEmptyAndNothingIsWrittenBeforeSave) {
  TempDir temp;
  const std::string dir = std::filesystem::canonical(temp.path()).string();
  ToolBook book;
  // A missing phone.dat is no error: Open succeeds with an empty table, and the file first appears
  // at Save.
  ASSERT_TRUE(book.Open(dir));
  EXPECT_TRUE(book.Entries().empty());
  EXPECT_FALSE(std::filesystem::exists(temp.File("phone.dat")));
  book.table().slot(1) = testing::MakeEntry({.name = "Amy"});
  ASSERT_TRUE(book.Save());
  EXPECT_EQ(ReadFileBytes(temp.File("phone.dat")), BookImage({{.name = "Amy"}}));
}

TEST(ToolBook, ABookThatCannotBeReadIsAnErrorOfOneLine) {
  TempDir temp;
  const std::string dir = std::filesystem::canonical(temp.path()).string();
  WriteFileBytes(temp.File("phone.dat"), "short");
  ToolBook book;
  EXPECT_FALSE(book.Open(dir));
  // Only the start of the message is fixed; what follows "Runtime error " is left open.
  EXPECT_EQ(book.error().rfind("cannot read the book " + dir + "/phone.dat: Runtime error ", 0), 0u)
      << book.error();
  EXPECT_EQ(book.error().find('\n'), std::string::npos);
}

TEST(WholeFile, WrittenAndReadWhole) {
  TempDir temp;
  ASSERT_EQ(WriteFileWhole(temp.File("f"), "old"), 0);
  // The second write must replace the shorter "old" completely, and its 200000 bytes must come
  // back whole.
  ASSERT_EQ(WriteFileWhole(temp.File("f"), std::string(200000, 'x')), 0);
  std::string text;
  EXPECT_EQ(ReadFileWhole(temp.File("f"), &text), 0);
  EXPECT_EQ(text, std::string(200000, 'x'));
  EXPECT_EQ(std::filesystem::directory_iterator(temp.path())->path().filename(), "f");
  // The functions return 0 or an errno value. text still holds the 200000 characters here, so the
  // next check shows that a failed read empties it.
  EXPECT_EQ(ReadFileWhole(temp.File("none"), &text), ENOENT);
  EXPECT_EQ(text, "");
  // The directory "no" does not exist, and the write fails instead of making it.
  EXPECT_EQ(WriteFileWhole(temp.File("no/such"), "x"), ENOENT);
}

}  // namespace
}  // namespace telvora
