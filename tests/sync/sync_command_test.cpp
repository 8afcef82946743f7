// telvora sync on real folders: a book directory and a vdir, the report, what is written
// and what is refused.
#include "sync/sync_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "commands/book_access.h"
#include "interchange/export_formats.h"
#include "platform/posix/book_lock.h"
#include "store/data_file.h"
#include "sync/sync_state.h"
#include "tests/support/misuse_cases.h"
#include "tests/support/test_program.h"

namespace telvora {
namespace {

using testing::BookImage;
using testing::EntryTexts;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::TextsOf;
using testing::WriteFileBytes;

std::string Card(const std::string& uid, const std::string& name, const std::string& tel,
                 const std::string& more = "") {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\nTEL;TYPE=HOME:" + tel + "\r\n" + more +
         "UID:" + uid + "\r\nEND:VCARD\r\n";
}

class SyncCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(temp.path() / "book");
    book_dir = std::filesystem::canonical(temp.path() / "book").string();
    vdir = (std::filesystem::canonical(temp.path()) / "contacts").string();
  }

  int Sync(std::vector<std::string> words = {}) {
    words.push_back(vdir);
    ::testing::internal::CaptureStderr();
    const int code = RunSync(words, book_dir, 1766534400);
    report = ::testing::internal::GetCapturedStderr();
    return code;
  }

  void WriteBook(const std::vector<EntryTexts>& entries) {
    WriteFileBytes(book_dir + "/" + kBookFileName, BookImage(entries));
  }
  std::vector<EntryTexts> Book() {
    ToolBook book;
    EXPECT_TRUE(book.Open(book_dir)) << book.error();
    std::vector<EntryTexts> out;
    for (const Entry& entry : book.Entries()) out.push_back(TextsOf(entry));
    return out;
  }
  // Changes the entry named `name` in the book as the full-screen program would.
  void EditBook(const std::string& name, void (*change)(Entry&)) {
    ToolBook book;
    ASSERT_TRUE(book.Open(book_dir)) << book.error();
    for (int n = 1; n <= book.table().max_entries(); ++n) {
      Entry& entry = book.table().slot(n);
      if (!entry.free() && entry.field(Field::Name).value() == name) change(entry);
    }
    book.table().CloseUpFreeSlots();
    ASSERT_TRUE(book.Save()) << book.error();
  }
  std::string Vdir(const std::string& name) const { return vdir + "/" + name; }
  // Every file under the temporary directory, by path, with the digest of its bytes; the
  // book's lock file aside (it is made by every command that opens the book).
  std::map<std::string, std::string> Everything() const {
    std::map<std::string, std::string> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(temp.path())) {
      if (item.path().extension() == ".lock") continue;
      files[item.path().string()] =
          item.is_regular_file() ? DigestOf(ReadFileBytes(item.path())) : "directory";
    }
    return files;
  }
  std::string CountsLine() const {
    const size_t at = report.rfind("book: added");
    return at == std::string::npos ? "" : report.substr(at);
  }

  TempDir temp;
  std::string book_dir, vdir, report;
};

TEST_F(SyncCommand, CarriesEachSidesChangesToTheOther) {
  WriteBook({{.name = "Ann Lee", .area = "407", .exchange = "555", .line = "0100"},
             {.name = "Bob Ray", .area = "407", .exchange = "555", .line = "0200"}});
  ASSERT_EQ(Sync(), 0) << report;
  EXPECT_EQ(CountsLine(),
            "book: added 0, changed 0, removed 0; folder: added 2, changed 0, removed 0; "
            "conflicts 0; not synced 0\n");
  std::vector<std::string> files;
  for (const auto& item : std::filesystem::directory_iterator(vdir)) {
    files.push_back(item.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0], kSyncStateFileName);
  const std::string ann_file = files[1], bob_file = files[2];

  // On the server: Ann's card removed, Bob's number changed (his e-mail added), Cy new.
  std::filesystem::remove(Vdir(ann_file));
  const std::string bob = ReadFileBytes(Vdir(bob_file));
  std::string changed = bob;
  changed.replace(changed.find("555-0200"), 8, "555-0222");
  changed.insert(changed.find("UID:"), "EMAIL:bob@example.org\r\n");
  WriteFileBytes(Vdir(bob_file), changed);
  WriteFileBytes(Vdir("cy.vcf"), Card("cy-1", "Cy Doe", "(352) 555-0300"));
  ASSERT_EQ(Sync(), 0) << report;
  EXPECT_NE(report.find("book: removed \"Ann Lee\""), std::string::npos) << report;
  EXPECT_NE(report.find("book: changed \"Bob Ray\" from " + bob_file), std::string::npos);
  EXPECT_NE(report.find("book: added \"Cy Doe\" from cy.vcf"), std::string::npos);
  EXPECT_EQ(CountsLine(),
            "book: added 1, changed 1, removed 1; folder: added 0, changed 0, removed 0; "
            "conflicts 0; not synced 0\n");
  const std::vector<EntryTexts> book = Book();
  ASSERT_EQ(book.size(), 2u);
  EXPECT_EQ(book[0].name, "Bob Ray");
  EXPECT_EQ(book[0].line, "0222");
  EXPECT_EQ(book[1].name, "Cy Doe");
  EXPECT_EQ(book[1].area, "352");

  // In the book: Cy removed, Bob's notes written; his card keeps the e-mail address.
  EditBook("Cy Doe", [](Entry& e) { e = Entry{}; });
  EditBook("Bob Ray", [](Entry& e) { e.field(Field::Notes).set("plays chess"); });
  ASSERT_EQ(Sync(), 0) << report;
  EXPECT_EQ(CountsLine(),
            "book: added 0, changed 0, removed 0; folder: added 0, changed 1, removed 1; "
            "conflicts 0; not synced 0\n");
  EXPECT_FALSE(std::filesystem::exists(Vdir("cy.vcf")));
  const std::string bob_now = ReadFileBytes(Vdir(bob_file));
  EXPECT_NE(bob_now.find("\r\nNOTE:plays chess\r\n"), std::string::npos) << bob_now;
  EXPECT_NE(bob_now.find("\r\nEMAIL:bob@example.org\r\n"), std::string::npos) << bob_now;

  // Nothing left to do, and nothing written for it.
  const auto before = Everything();
  ASSERT_EQ(Sync(), 0) << report;
  EXPECT_EQ(report,
            "book: added 0, changed 0, removed 0; folder: added 0, changed 0, removed 0; "
            "conflicts 0; not synced 0\n");
  EXPECT_EQ(Everything(), before);
}

// A rename on either side changes the card's FN and N, or the entry's name, and the card
// keeps every other line: its e-mail, photo, birthday and organisation.
TEST_F(SyncCommand, ARenameKeepsTheCard) {
  WriteBook({{.name = "Ann Lee", .area = "407", .exchange = "555", .line = "0100"}});
  std::filesystem::create_directory(vdir);
  const std::string more =
      "EMAIL:ann@example.org\r\nPHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRg==\r\n"
      "BDAY:1980-02-29\r\nORG:Acme\r\n";
  WriteFileBytes(Vdir("ann.vcf"), Card("phone-1", "Ann Lee", "(407) 555-0100", more));
  ASSERT_EQ(Sync(), 0) << report;
  EditBook("Ann Lee", [](Entry& e) { e.field(Field::Name).set("Ann Lee-Ray"); });
  ASSERT_EQ(Sync(), 0) << report;
  EXPECT_EQ(report,
            "folder: changed ann.vcf for \"Ann Lee-Ray\" (renamed from \"Ann Lee\")\n"
            "book: added 0, changed 0, removed 0; folder: added 0, changed 1, removed 0; "
            "conflicts 0; not synced 0\n");
  const std::string card = ReadFileBytes(Vdir("ann.vcf"));
  // (The card had no N and no REV: they are added.)
  EXPECT_EQ(card,
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee-Ray\r\nTEL;TYPE=HOME:(407) 555-0100\r\n" +
                more + "UID:phone-1\r\nN:Lee-Ray;Ann;;;\r\nREV:20251224T000000Z\r\nEND:VCARD\r\n");

  // Renamed on the server: the entry renamed, the card as the server has it.
  std::string theirs = card;
  theirs.replace(theirs.find("FN:Ann Lee-Ray"), 14, "FN:Ann Ray");
  WriteFileBytes(Vdir("ann.vcf"), theirs);
  ASSERT_EQ(Sync(), 0) << report;
  EXPECT_EQ(report,
            "book: changed \"Ann Lee-Ray\" to \"Ann Ray\" from ann.vcf\n"
            "book: added 0, changed 1, removed 0; folder: added 0, changed 0, removed 0; "
            "conflicts 0; not synced 0\n");
  EXPECT_EQ(ReadFileBytes(Vdir("ann.vcf")), theirs);
  ASSERT_EQ(Book().size(), 1u);
  EXPECT_EQ(Book()[0].name, "Ann Ray");
  EXPECT_EQ(Book()[0].line, "0100");
}

// Two entries of one name are two cards, each with a UID of its own; a change to either
// reaches its own card, and a removal of the first leaves the second's card alone.
TEST_F(SyncCommand, EntriesOfOneNameAreEachSynced) {
  WriteBook({{.name = "John Smith", .city = "Orlando"}, {.name = "John Smith", .city = "Tampa"}});
  ASSERT_EQ(Sync(), 0) << report;
  const std::string uid = VCardUid(testing::MakeEntry({.name = "John Smith"}));
  EXPECT_EQ(report, "folder: added " + uid + ".vcf for \"John Smith\"\nfolder: added " + uid +
                        "-2.vcf for \"John Smith\"\n"
                        "book: added 0, changed 0, removed 0; folder: added 2, changed 0, "
                        "removed 0; conflicts 0; not synced 0\n");
  EXPECT_NE(ReadFileBytes(Vdir(uid + "-2.vcf")).find("Tampa"), std::string::npos);

  EditBook("John Smith", [](Entry& e) {
    if (e.field(Field::City).value() == "Tampa") e.field(Field::Notes).set("the other one");
  });
  ASSERT_EQ(Sync(), 0) << report;
  EXPECT_EQ(report, "folder: changed " + uid + "-2.vcf for \"John Smith\"\n" +
                        "book: added 0, changed 0, removed 0; folder: added 0, changed 1, "
                        "removed 0; conflicts 0; not synced 0\n");
  EXPECT_NE(ReadFileBytes(Vdir(uid + "-2.vcf")).find("NOTE:the other one"), std::string::npos);

  EditBook("John Smith", [](Entry& e) {
    if (e.field(Field::City).value() == "Orlando") e = Entry{};
  });
  ASSERT_EQ(Sync(), 0) << report;
  EXPECT_EQ(report, "folder: removed " + uid +
                        ".vcf (John Smith is no longer in the book)\n"
                        "book: added 0, changed 0, removed 0; folder: added 0, changed 0, "
                        "removed 1; conflicts 0; not synced 0\n");
  // The one left is now the first of its name, and stays in step with its card.
  const auto before = Everything();
  ASSERT_EQ(Sync(), 0) << report;
  EXPECT_EQ(CountsLine(),
            "book: added 0, changed 0, removed 0; folder: added 0, changed 0, removed 0; "
            "conflicts 0; not synced 0\n");
  EXPECT_EQ(Everything(), before);
  ASSERT_EQ(Book().size(), 1u);
  EXPECT_EQ(Book()[0].notes, "the other one");
}

TEST_F(SyncCommand, AConflictKeepsTheBooksVersionAndTheCardBesideIt) {
  WriteBook({{.name = "Ann Lee", .area = "407", .exchange = "555", .line = "0100"}});
  std::filesystem::create_directory(vdir);
  const std::string card = Card("phone-1", "Ann Lee", "(407) 555-0100", "EMAIL:ann@x.org\r\n");
  WriteFileBytes(Vdir("ann.vcf"), card);
  ASSERT_EQ(Sync(), 0) << report;  // the same contact: matched by name, nothing to do
  EXPECT_EQ(CountsLine(),
            "book: added 0, changed 0, removed 0; folder: added 0, changed 0, removed 0; "
            "conflicts 0; not synced 0\n");
  EXPECT_EQ(ReadFileBytes(Vdir("ann.vcf")), card);

  std::string theirs = card;
  theirs.replace(theirs.find("555-0100"), 8, "555-0111");
  WriteFileBytes(Vdir("ann.vcf"), theirs);
  EditBook("Ann Lee", [](Entry& e) { e.field(Field::PhoneLine).set("0199"); });
  ASSERT_EQ(Sync(), 0) << report;
  EXPECT_NE(report.find("conflict: \"Ann Lee\" changed in the book and in ann.vcf"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("ann.vcf.conflict"), std::string::npos);
  EXPECT_EQ(CountsLine(),
            "book: added 0, changed 0, removed 0; folder: added 0, changed 0, removed 0; "
            "conflicts 1; not synced 0\n");
  EXPECT_EQ(ReadFileBytes(Vdir("ann.vcf.conflict")), theirs);
  const std::string ours = ReadFileBytes(Vdir("ann.vcf"));
  EXPECT_NE(ours.find("555-0199"), std::string::npos) << ours;
  EXPECT_NE(ours.find("EMAIL:ann@x.org"), std::string::npos) << ours;
  EXPECT_EQ(Book()[0].line, "0199");
  ASSERT_EQ(Sync(), 0);
  EXPECT_EQ(CountsLine(),
            "book: added 0, changed 0, removed 0; folder: added 0, changed 0, removed 0; "
            "conflicts 0; not synced 0\n");
}

// A dry run reports what a sync would do and writes nothing: not the book, not a card, not
// the state, not even the folder where it is missing.
TEST_F(SyncCommand, ADryRunWritesNothing) {
  WriteBook({{.name = "Ann Lee", .line = "0100"}});
  auto before = Everything();
  ASSERT_EQ(Sync({"--dry-run"}), 0) << report;
  EXPECT_NE(report.find("folder: added "), std::string::npos) << report;
  EXPECT_NE(report.find("dry run: nothing was written"), std::string::npos) << report;
  EXPECT_EQ(Everything(), before);

  ASSERT_EQ(Sync(), 0) << report;
  WriteFileBytes(Vdir("new.vcf"), Card("n", "New One", "555-0101"));
  EditBook("Ann Lee", [](Entry& e) { e.field(Field::Notes).set("x"); });
  before = Everything();
  ASSERT_EQ(Sync({"--dry-run"}), 0) << report;
  EXPECT_NE(report.find("book: added \"New One\""), std::string::npos) << report;
  EXPECT_NE(report.find("folder: changed "), std::string::npos) << report;
  EXPECT_EQ(Everything(), before);
}

TEST_F(SyncCommand, RefusesADamagedStateAndChangesNothing) {
  WriteBook({{.name = "Ann Lee", .line = "0100"}});
  ASSERT_EQ(Sync(), 0) << report;
  const std::string state = ReadFileBytes(Vdir(kSyncStateFileName));
  for (const std::string& damaged :
       {state.substr(0, state.size() - 3), std::string("garbage\n"), std::string()}) {
    WriteFileBytes(Vdir(kSyncStateFileName), damaged);
    const auto before = Everything();
    EXPECT_EQ(Sync(), 1) << report;
    EXPECT_NE(report.find(Vdir(kSyncStateFileName) + " is damaged"), std::string::npos) << report;
    EXPECT_EQ(Everything(), before);
  }
}

TEST_F(SyncCommand, RefusesWhileTheBookIsInUse) {
  WriteBook({{.name = "Ann Lee", .line = "0100"}});
  BookLock lock;
  ASSERT_EQ(lock.Acquire(book_dir + "/" + kBookFileName), BookLock::Result::Held);
  // The lock is per open file: another process is needed to meet it.
  const pid_t child = fork();
  if (child == 0) {
    ::testing::internal::CaptureStderr();
    _exit(RunSync({vdir}, book_dir, 0));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_FALSE(std::filesystem::exists(Vdir(kSyncStateFileName)));
}

// The kept changes would, once restored, take back what the sync wrote into the book, and
// the next sync would then remove those cards from the folder too.
TEST_F(SyncCommand, WaitsWhileUnsavedChangesAreKept) {
  WriteBook({{.name = "Ann Lee", .line = "0100"}});
  WriteFileBytes(book_dir + "/" + kKeptBookFileName, BookImage({}));
  std::filesystem::create_directory(vdir);
  const auto before = Everything();
  EXPECT_EQ(Sync(), 1);
  EXPECT_NE(report.find("phone.sav; start telvora to restore or drop them first"),
            std::string::npos)
      << report;
  EXPECT_EQ(Everything(), before);
}

TEST_F(SyncCommand, TellsAFullBookAndTakesInWhatFits) {
  std::vector<EntryTexts> entries;
  for (int i = 0; i < kMaxEntries - 1; ++i)
    entries.push_back({.name = "N" + std::to_string(1000 + i)});
  WriteBook(entries);
  std::filesystem::create_directory(vdir);
  WriteFileBytes(Vdir("a.vcf"), Card("a", "Amy Alpha", "555-0101"));
  WriteFileBytes(Vdir("b.vcf"), Card("b", "Ben Beta", "555-0102"));
  EXPECT_EQ(Sync(), 3) << CountsLine();
  EXPECT_NE(report.find("not synced: b.vcf: the book is full"), std::string::npos) << CountsLine();
  EXPECT_EQ(Book().size(), static_cast<size_t>(kMaxEntries));
  EXPECT_EQ(Book()[0].name, "Amy Alpha");
}

// A side found empty where the last sync left contacts is more likely the wrong book or
// folder than a wish to remove them all on the other side.
TEST_F(SyncCommand, RefusesToEmptyASideUnlessAsked) {
  WriteBook({{.name = "Ann Lee", .line = "0100"}, {.name = "Bob Ray", .line = "0200"}});
  ASSERT_EQ(Sync(), 0) << report;
  for (const auto& item : std::filesystem::directory_iterator(vdir)) {
    if (item.path().extension() == ".vcf") std::filesystem::remove(item.path());
  }
  EXPECT_EQ(Sync(), 1);
  EXPECT_NE(report.find("has no card"), std::string::npos) << report;
  EXPECT_EQ(Book().size(), 2u);
  EXPECT_EQ(Sync({"--allow-empty"}), 0) << report;
  EXPECT_TRUE(Book().empty());
}

// A UID from a server may hold '/' or "..": a card keeps the name its writer gave it, and
// nothing is ever written outside the folder.
TEST_F(SyncCommand, WritesNothingOutsideTheFolderWhateverTheUid) {
  WriteBook({});
  std::filesystem::create_directory(vdir);
  WriteFileBytes(Vdir("odd.vcf"), Card("../../escape/x", "Odd Uid", "555-0101"));
  ASSERT_EQ(Sync(), 0) << report;
  EditBook("Odd Uid", [](Entry& e) { e.field(Field::PhoneLine).set("0199"); });
  std::string theirs = ReadFileBytes(Vdir("odd.vcf"));
  ASSERT_EQ(Sync(), 0) << report;
  EXPECT_NE(ReadFileBytes(Vdir("odd.vcf")).find("555-0199"), std::string::npos);
  EditBook("Odd Uid", [](Entry& e) { e.field(Field::PhoneLine).set("0142"); });
  theirs = ReadFileBytes(Vdir("odd.vcf"));
  theirs.insert(theirs.find("UID:"), "NOTE:theirs\r\n");
  WriteFileBytes(Vdir("odd.vcf"), theirs);
  ASSERT_EQ(Sync(), 0) << report;
  EXPECT_EQ(ReadFileBytes(Vdir("odd.vcf.conflict")), theirs);
  for (const auto& [path, bytes] : Everything()) {
    const std::string relative = std::filesystem::relative(path, temp.path()).string();
    EXPECT_TRUE(relative.rfind("book", 0) == 0 || relative.rfind("contacts", 0) == 0) << relative;
  }
  const std::string state = ReadFileBytes(Vdir(kSyncStateFileName));
  std::vector<SyncRecord> records;
  std::string error;
  ASSERT_TRUE(ParseSyncState(state, &records, &error)) << error;
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].uid, "../../escape/x");
  EXPECT_EQ(records[0].file, "odd.vcf");
}

// A record kept as it was (its card cannot be read) and a new card of the same name and
// UID: the state written must still be one the next sync reads.
TEST_F(SyncCommand, KeepsTheStateReadableBesideARecordHeldBack) {
  WriteBook({{.name = "Ann Lee", .line = "0100"}});
  std::filesystem::create_directory(vdir);
  WriteFileBytes(Vdir("ann.vcf"), Card("ann-1", "Ann Lee", "555-0100"));
  ASSERT_EQ(Sync(), 0) << report;
  WriteFileBytes(Vdir("ann.vcf"), "not a card any more\n");
  EditBook("Ann Lee", [](Entry& e) { e = Entry{}; });
  WriteBook({{.name = "Bob Ray", .line = "0200"}});
  WriteFileBytes(Vdir("again.vcf"), Card("ann-1", "Ann Lee", "555-0111"));
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(Sync(), 0) << run << ": " << report;
    EXPECT_NE(report.find("not synced: ann.vcf: no card in it"), std::string::npos) << report;
    std::vector<SyncRecord> records;
    std::string error;
    ASSERT_TRUE(ParseSyncState(ReadFileBytes(Vdir(kSyncStateFileName)), &records, &error)) << error;
  }
  EXPECT_EQ(ReadFileBytes(Vdir("ann.vcf")), "not a card any more\n");
}

TEST(SyncOptions, TellsAMisuse) {
  const std::vector<testing::Misuse> misuses = {
      {{}, "no folder to sync with"},
      {{"--dry-run"}, "no folder to sync with"},
      {{"a", "b"}, "unexpected argument 'b'"},
      {{"--frob", "a"}, "unknown option --frob"},
      {{"--dry-run=yes", "a"}, "unknown option --dry-run"},
      {{""}, "the folder's name is empty"},
  };
  testing::ExpectMisuses(ParseSyncOptions, misuses);
  const SyncOptions options = ParseSyncOptions({"--dry-run", "--", "-odd"});
  EXPECT_TRUE(options.error.empty());
  EXPECT_TRUE(options.dry_run);
  EXPECT_EQ(options.dir, "-odd");
}

}  // namespace
}  // namespace telvora
