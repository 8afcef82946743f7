// The book as a whole session finds it and leaves it: free slots before used ones closed up
// at start-up (a change only once something else changes), and the bytes a longer
// phone.dat holds after its 999 records written back, unchanged, by a save and a keep.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/main_routine.h"
#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

namespace fs = std::filesystem;

// An older or edited book: entries with free slots before, between and after them, one
// with an old entry's fields still in it.
std::string BookWithGaps() {
  std::vector<EntryTexts> slots(12);
  slots[1] = {"Cole"};
  slots[2] = {"", "9 Old Rd", "Old Town", "", "", "813", "555", "0000"};
  slots[3] = {"Adams"};
  slots[9] = {"Baker"};
  return BookImage(slots);
}
const std::string kClosedUp = BookImage({{"Cole"}, {"Adams"}, {"Baker"}});

TEST(BookAtStart, PrintAllPrintsEveryEntryOfABookWithGaps) {
  TestProgram t;
  WriteFileBytes(t.File("phone.dat"), BookWithGaps());
  t.host.Type(" ").Type("P").Type("Y").Type("N");  // title, print all, no form feed
  t.host.Type("X").Type("N");
  const RunResult result = RunProgram(t.program);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(t.host.pending(), 0u);
  EXPECT_EQ(t.host.printer.bytes,
            PrintedNameCard("Cole") + PrintedNameCard("Adams") + PrintedNameCard("Baker"));
  EXPECT_TRUE(ReadFileBytes(t.File("phone.dat")) == BookWithGaps());
}

TEST(BookAtStart, ANewEntrySortsEveryEntryOfABookWithGaps) {
  TestProgram t;
  WriteFileBytes(t.File("phone.dat"), BookWithGaps());
  t.host.Type("x").Type("E").Type("Bell\r\r\r\r\r\r5551234n\r ");
  t.host.Type("XY");
  EXPECT_EQ(RunProgram(t.program).exit_code, 0);
  EXPECT_EQ(t.host.pending(), 0u);
  EXPECT_TRUE(ReadFileBytes(t.File("phone.dat")) ==
              BookImage({{"Adams"},
                         {"Baker"},
                         {"Bell", "", "Orlando", "Fla", "", "407", "555", "1234"},
                         {"Cole"}}));
}

// Closed up alone the book is as loaded: no way out writes phone.sav for it, and phone.dat
// changes only by a save, to the closed-up book.
TEST(BookAtStart, ClosingUpAloneIsNoChange) {
  struct Case {
    const char* what;
    std::vector<InputEvent> keys;  // at the main menu
    int exit_code;
    bool saves;
  } cases[] = {
      {"Ctrl-C", {InputEvent::Char(kCtrlC)}, 255, false},
      {"a hang-up", {InputEvent::Hang()}, 255, false},
      {"Esc at the save question", {InputEvent::Char('X'), InputEvent::Char(27)}, 0, false},
      {"N at the save question", {InputEvent::Char('X'), InputEvent::Char('N')}, 0, false},
      {"Y at the save question", {InputEvent::Char('X'), InputEvent::Char('Y')}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestProgram t;
    WriteFileBytes(t.File("phone.dat"), BookWithGaps());
    t.host.Type("x");
    for (const InputEvent& key : c.keys) t.host.Queue(key);
    const RunResult result = RunProgram(t.program);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_TRUE(result.notices.empty());
    EXPECT_FALSE(fs::exists(t.File("phone.sav")));
    EXPECT_TRUE(ReadFileBytes(t.File("phone.dat")) == (c.saves ? kClosedUp : BookWithGaps()));
  }
}

// The six records after the 999th of a 1005-record file, and ten stray bytes.
std::string SixRecordsBeyond() {
  std::string bytes;
  for (int n = 1000; n <= 1005; ++n) {
    const Entry e = MakeEntry({"Beyond " + std::to_string(n), "1 Far Rd"});
    bytes.append(reinterpret_cast<const char*>(e.bytes.data()), kEntrySize);
  }
  return bytes;
}
const std::string kStrayBytes("\x1a\0stray\xff\r\n", 10);

const std::vector<EntryTexts> kOldBook = {{"Ann Lee"}, {"Bob Cole"}};
const std::vector<EntryTexts> kNewBook = {
    {"Ann Lee"},
    {"Bob Cole"},
    {"Cy Dunn", "1 Main St", "Orlando", "FL", "32801", "407", "555", "0000", "", "", "", "note"}};
constexpr const char* kNewEntryKeys = "ECy Dunn\r1 Main St\rOrlando\rFL\r32801\r4075550000nnote\r ";

TEST(LongerBook, ASaveWritesTheBytesAfterTheRecordsBackUnchanged) {
  for (const std::string& after : {SixRecordsBeyond(), kStrayBytes}) {
    SCOPED_TRACE(std::to_string(after.size()) + " bytes after the records");
    TestProgram t;
    WriteFileBytes(t.File("phone.dat"), BookImage(kOldBook) + after);
    t.host.Type("x").Type(kNewEntryKeys).Type("XY");
    EXPECT_EQ(RunProgram(t.program).exit_code, 0);
    EXPECT_EQ(t.host.pending(), 0u);
    // The program's book is the first 999 records: the entry went into slot 3, not 1000.
    EXPECT_TRUE(ReadFileBytes(t.File("phone.dat")) == BookImage(kNewBook) + after);
  }
}

TEST(LongerBook, PhoneSavHoldsThemTooAndARestoredBookIsSavedWithThem) {
  for (const std::string& after : {SixRecordsBeyond(), kStrayBytes}) {
    SCOPED_TRACE(std::to_string(after.size()) + " bytes after the records");
    const std::string old_file = BookImage(kOldBook) + after;
    const std::string new_file = BookImage(kNewBook) + after;
    {
      TestProgram t;
      WriteFileBytes(t.File("phone.dat"), old_file);
      t.host.Type("x").Type(kNewEntryKeys).CtrlC();
      const RunResult result = RunProgram(t.program);
      EXPECT_EQ(result.exit_code, 255);
      EXPECT_EQ(result.notices,
                std::vector<std::string>{"Unsaved changes were kept in phone.sav."});
      EXPECT_TRUE(ReadFileBytes(t.File("phone.sav")) == new_file);
      EXPECT_TRUE(ReadFileBytes(t.File("phone.dat")) == old_file);
    }
    {
      // The next start offers phone.sav back: Y, then a save.
      TestProgram t;
      WriteFileBytes(t.File("phone.dat"), old_file);
      WriteFileBytes(t.File("phone.sav"), new_file);
      t.host.Type("Y").Type("x").Type("XY");
      const RunResult result = RunProgram(t.program);
      EXPECT_EQ(result.exit_code, 0);
      EXPECT_TRUE(result.notices.empty());
      EXPECT_TRUE(ReadFileBytes(t.File("phone.dat")) == new_file);
      EXPECT_FALSE(fs::exists(t.File("phone.sav")));
      EXPECT_FALSE(fs::exists(t.File("phone.sav.bad")));
    }
  }
}

TEST(LongerBook, APhoneSavLongerThanABookIsOfferedBack) {
  const std::string whole = BookImage({{"Cy Dunn"}});
  for (const std::string& kept : {whole + "A", whole + whole}) {
    SCOPED_TRACE(std::to_string(kept.size()) + " bytes");
    TestProgram t;
    WriteFileBytes(t.File("phone.dat"), BookImage(kOldBook));
    WriteFileBytes(t.File("phone.sav"), kept);
    EXPECT_THROW(RunProgram(t.program), ScriptExhausted);
    EXPECT_NE(RowText(t.screen, 3).find("Restore the changes that were not saved ?"),
              std::string::npos)
        << RowText(t.screen, 3);
    EXPECT_TRUE(t.program.Notices.empty());
    EXPECT_FALSE(fs::exists(t.File("phone.sav.bad")));
  }
}

}  // namespace
}  // namespace telvora::testing
