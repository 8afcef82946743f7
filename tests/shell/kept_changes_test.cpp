// Unsaved changes kept in phone.sav at every end but a save or an explicit "do not save",
// and offered back at the next start.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "platform/posix/posix_files.h"
#include "platform/scripted/faulty_files.h"
#include "platform/scripted/screen_dump.h"
#include "platform/scripted/scripted_host.h"
#include "screen/key_codes.h"
#include "shell/main_routine.h"
#include "store/run_error.h"
#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

namespace fs = std::filesystem;

// A scripted host that runs out of memory where the script runs out of keys.
class StarvedHost : public ScriptedHost {
 public:
  using ScriptedHost::ScriptedHost;
  std::optional<InputEvent> NextEvent(int timeout_ms) override {
    if (starve && pending() == 0) throw std::bad_alloc();
    return ScriptedHost::NextEvent(timeout_ms);
  }
  bool starve = false;
};

const std::vector<EntryTexts> kOldBook = {{"Ann Lee", "4 Bay Rd", "Miami"}, {"Bob Cole"}};
constexpr const char* kKeptNotice = "Unsaved changes were kept in phone.sav.";

// One run of the whole program on phone.dat = kOldBook, through a fault layer that fails
// nothing until told to.
struct Session {
  Session() {
    WriteFileBytes(File("phone.dat"), BookImage(kOldBook));
    host.Type("x");  // ends the title pause
  }
  // A new entry: the book in memory is no longer the loaded one.
  void Enter() {
    host.Type("E").Type("Cy Dunn\r1 Main St\rOrlando\rFL\r32801\r4075550000n").Type("note\r ");
  }
  std::string File(const std::string& name) const { return dir.File(name); }
  std::string Bytes(const std::string& name) const { return ReadFileBytes(File(name)); }
  std::vector<std::string> Names() const { return FileNames(dir.path()); }

  TempDir dir;
  PosixFileSystem posix{dir.path().string()};
  FaultyFiles faulty{posix};
  ScreenModel screen;
  StarvedHost host{dir.path().string(), &faulty};
  Program program{host, screen};
};

// The book a run with the new entry saves: what phone.sav must hold after the same run
// ends any other way.
std::string BookWithTheNewEntry() {
  Session run;
  run.Enter();
  run.host.Type("XY");
  EXPECT_EQ(RunProgram(run.program).exit_code, 0);
  return run.Bytes("phone.dat");
}

// Which book a file holds, in words, so that a failure does not print 150 KB.
std::string WhichBook(const std::string& bytes, const std::string& old_book,
                      const std::string& new_book) {
  if (bytes == old_book) return "the old book";
  if (bytes == new_book) return "the new book";
  return "neither book (" + std::to_string(bytes.size()) + " bytes)";
}

// The operations of start-up on the real table: phone.dat (exists, open, 999 reads, the
// read of what follows them, close) and the test for phone.sav; the next operation is the
// save's or phone.sav's first.
constexpr int kStartUpOperations = kMaxEntries + 5;

enum class Trouble { None, SaveFails, Hangup, OutOfMemory };

struct WayOut {
  const char* name;
  std::vector<InputEvent> keys;  // after the change, if any, at the main menu
  Trouble trouble;
  int exit_code;
  std::string stop_line;
  bool keeps;  // a changed book goes to phone.sav
  bool saves;
};

TEST(KeptChanges, EveryWayOutKeepsAChangedBookUnlessSavedOrDeclined) {
  const std::string old_book = BookImage(kOldBook);
  const std::string new_book = BookWithTheNewEntry();
  ASSERT_NE(new_book, old_book);
  const InputEvent x = InputEvent::Char('X');
  const WayOut cases[] = {
      {"the save fails",
       {x, InputEvent::Char('Y')},
       Trouble::SaveFails,
       101,
       RunTimeErrorLine(101, ErrorSite::SaveCreate, 0),
       true,
       false},
      {"F1 without help",
       {InputEvent::Scan(scan::kF1)},
       Trouble::None,
       2,
       RunTimeErrorLine(2, ErrorSite::HelpOpen, 0),
       true,
       false},
      {"Ctrl-C at the menu", {InputEvent::Char(kCtrlC)}, Trouble::None, 255, "^C\r\n", true, false},
      // Later than the keys before it: a hang-up goes before keys that wait.
      {"a hang-up", {}, Trouble::Hangup, 255, "", true, false},
      {"out of memory",
       {},
       Trouble::OutOfMemory,
       203,
       RunTimeErrorLine(203, ErrorSite::Allocation, 0),
       true,
       false},
      {"Esc at the save question", {x, InputEvent::Char(27)}, Trouble::None, 0, "", true, false},
      {"Enter at the save question", {x, InputEvent::Char(13)}, Trouble::None, 0, "", true, false},
      {"F1 at the save question",
       {x, InputEvent::Scan(scan::kF1)},
       Trouble::None,
       0,
       "",
       true,
       false},
      {"N at the save question", {x, InputEvent::Char('N')}, Trouble::None, 0, "", false, false},
      {"n at the save question", {x, InputEvent::Char('n')}, Trouble::None, 0, "", false, false},
      {"Y at the save question", {x, InputEvent::Char('Y')}, Trouble::None, 0, "", false, true},
      {"y at the save question", {x, InputEvent::Char('y')}, Trouble::None, 0, "", false, true},
  };
  for (const WayOut& c : cases) {
    for (const bool changed : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (changed ? ", book changed" : ", book as loaded"));
      Session run;
      if (changed) run.Enter();
      for (const InputEvent& e : c.keys) run.host.Queue(e);
      if (c.trouble == Trouble::SaveFails) run.faulty.FailAt(kStartUpOperations + 1, ENOSPC);
      if (c.trouble == Trouble::Hangup) run.host.Queue(InputEvent::Hang(), 5000);
      run.host.starve = c.trouble == Trouble::OutOfMemory;
      const RunResult result = RunProgram(run.program);
      EXPECT_EQ(result.exit_code, c.exit_code);
      EXPECT_EQ(result.stop_line, c.stop_line);
      EXPECT_EQ(run.host.pending(), 0u);
      const bool kept = c.keeps && changed;
      EXPECT_EQ(result.notices,
                kept ? std::vector<std::string>{kKeptNotice} : std::vector<std::string>{});
      std::vector<std::string> names = {"phone.dat"};
      if (kept) names.push_back("phone.sav");
      EXPECT_EQ(run.Names(), names);
      if (kept) {
        EXPECT_EQ(WhichBook(run.Bytes("phone.sav"), old_book, new_book), "the new book");
      }
      EXPECT_EQ(WhichBook(run.Bytes("phone.dat"), old_book, new_book),
                c.saves && changed ? "the new book" : "the old book");
    }
  }
}

TEST(KeptChanges, AFailureToKeepIsToldAndTheStopStaysAsItWas) {
  // Ctrl-C after a change; then each step of writing phone.sav fails in turn: the create,
  // the 999 records (the first and the last), the flush, the close, the rename.
  const std::string old_book = BookImage(kOldBook);
  const int create = kStartUpOperations + 1;
  {
    // The numbers below are the session's: a clean run makes exactly these operations.
    Session run;
    run.Enter();
    run.host.CtrlC();
    ASSERT_EQ(RunProgram(run.program).notices, std::vector<std::string>{kKeptNotice});
    ASSERT_EQ(run.faulty.operations(), create + kMaxEntries + 3);
  }
  for (const int n : {create, create + 1, create + kMaxEntries, create + kMaxEntries + 1,
                      create + kMaxEntries + 2, create + kMaxEntries + 3}) {
    for (const auto fault : {FaultyFiles::Fault::Error, FaultyFiles::Fault::ShortTransfer}) {
      SCOPED_TRACE("operation " + std::to_string(n) +
                   (fault == FaultyFiles::Fault::Error ? ", EIO" : ", short transfer"));
      Session run;
      run.Enter();
      run.host.CtrlC();
      run.faulty.FailAt(n, EIO, fault);
      const RunResult result = RunProgram(run.program);
      EXPECT_EQ(result.exit_code, 255);
      EXPECT_EQ(result.stop_line, "^C\r\n");
      const bool data = n > create && n <= create + kMaxEntries;
      if (fault == FaultyFiles::Fault::ShortTransfer && !data) {
        EXPECT_EQ(result.notices, std::vector<std::string>{kKeptNotice});  // nothing failed
        continue;
      }
      const int number = fault == FaultyFiles::Fault::ShortTransfer ? 101 : 162;
      EXPECT_EQ(result.notices,
                std::vector<std::string>{"Unsaved changes could not be kept in phone.sav (error " +
                                         std::to_string(number) + ")."});
      EXPECT_EQ(run.Names(), std::vector<std::string>{"phone.dat"});
      EXPECT_EQ(run.Bytes("phone.dat"), old_book);
    }
  }
}

// --- The question at the next start --------------------------------------------------

constexpr const char* kQuestion = "Restore the changes that were not saved ?";

bool AskedToRestore(const ScreenModel& screen) {
  return RowText(screen, 3).find(kQuestion) != std::string::npos;
}

TEST(RestoreQuestion, GoldenQuestionOverTheTitleScreen) {
  TestProgram t;
  WriteFileBytes(t.File("phone.sav"), BookImage({{"Cy Dunn"}}));
  EXPECT_THROW(RunProgram(t.program), ScriptExhausted);
  ExpectGoldenScreen(t.screen, "restore_question");
}

TEST(RestoreQuestion, YRestoresNRemovesOtherKeysWait) {
  const std::string old_book = BookImage(kOldBook);
  const std::string kept = BookImage({{"Ann Lee"}, {"Cy Dunn", "1 Main St"}});
  struct Case {
    std::vector<InputEvent> answer;
    bool restored;
  } cases[] = {
      {{InputEvent::Char('Y')}, true},
      {{InputEvent::Char('y')}, true},
      {{InputEvent::Char('N')}, false},
      {{InputEvent::Char('n')}, false},
      // Passed over until a Y or an N comes: the main menu's letters, Enter, Esc, blank,
      // F1, Alt-Y, the mouse.
      {{InputEvent::Char('X'), InputEvent::Char(13), InputEvent::Char(27), InputEvent::Char(' '),
        InputEvent::Scan(scan::kF1), InputEvent::Scan(21), InputEvent::Move(40, 3),
        InputEvent::Button(kLeftButton), InputEvent::Char('y')},
       true},
      {{InputEvent::Char('E'), InputEvent::Char('q'), InputEvent::Char('N')}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.answer.size()) + " keys, then " +
                 std::string(1, static_cast<char>(c.answer.back().code)));
    TestProgram t;
    WriteFileBytes(t.File("phone.dat"), old_book);
    WriteFileBytes(t.File("phone.sav"), kept);
    // Until the answer the question stands over the title screen.
    for (size_t k = 0; k + 1 < c.answer.size(); ++k) t.host.Queue(c.answer[k]);
    EXPECT_THROW(RunProgram(t.program), ScriptExhausted);
    EXPECT_EQ(TextAt(t.screen, 40, 10, 7), "Telvora");
    EXPECT_TRUE(AskedToRestore(t.screen)) << RowText(t.screen, 3);

    for (const bool save : {true, false}) {
      SCOPED_TRACE(save ? "then saved" : "then Esc at the save question");
      TestProgram run;
      WriteFileBytes(run.File("phone.dat"), old_book);
      WriteFileBytes(run.File("phone.sav"), kept);
      for (const InputEvent& e : c.answer) run.host.Queue(e);
      run.host.Type("x").Type("X");  // the title pause, then the save question
      run.host.Queue(save ? InputEvent::Char('Y') : InputEvent::Char(27));
      const RunResult result = RunProgram(run.program);
      EXPECT_EQ(result.exit_code, 0);
      EXPECT_EQ(run.host.pending(), 0u);
      if (save) {
        // The book in memory reaches phone.dat; phone.sav has nothing more to offer.
        EXPECT_EQ(WhichBook(ReadFileBytes(run.File("phone.dat")), old_book, kept),
                  c.restored ? "the new book" : "the old book");
        EXPECT_FALSE(fs::exists(run.File("phone.sav")));
        EXPECT_TRUE(result.notices.empty());
      } else {
        // Restored, the book differs from phone.dat and is kept again; declined, phone.sav
        // was removed and nothing differs.
        EXPECT_EQ(ReadFileBytes(run.File("phone.dat")), old_book);
        EXPECT_EQ(fs::exists(run.File("phone.sav")), c.restored);
        if (c.restored) {
          EXPECT_EQ(ReadFileBytes(run.File("phone.sav")), kept);
        }
        EXPECT_EQ(result.notices.size(), c.restored ? 1u : 0u);
      }
    }
  }
}

TEST(RestoreQuestion, TheTitlePauseFollowsTheAnswer) {
  TestProgram t;
  WriteFileBytes(t.File("phone.sav"), BookImage({{"Cy Dunn"}}));
  t.host.Type("N").Type("X");  // the X only ends the pause; the menu waits
  EXPECT_THROW(RunProgram(t.program), ScriptExhausted);
  EXPECT_FALSE(AskedToRestore(t.screen));
  EXPECT_EQ(RowText(t.screen, 1).substr(38, 10), "Version 6b");
}

TEST(RestoreQuestion, ARestoredBookIsKeptAgainByTheNextUnplannedEnd) {
  // Compared with phone.dat as loaded: the restored book differs, though nothing was typed.
  const std::string old_book = BookImage(kOldBook);
  const std::string kept = BookImage({{"Cy Dunn"}});
  for (const bool hang_up : {false, true}) {
    TestProgram t;
    WriteFileBytes(t.File("phone.dat"), old_book);
    WriteFileBytes(t.File("phone.sav"), kept);
    t.host.Type("Yx");
    if (hang_up) {
      t.host.Queue(InputEvent::Hang(), 5000);
    } else {
      t.host.Type("X").Enter();  // neither Y nor N at the save question
    }
    const RunResult result = RunProgram(t.program);
    EXPECT_EQ(result.exit_code, hang_up ? 255 : 0);
    EXPECT_EQ(result.notices, std::vector<std::string>{kKeptNotice});
    EXPECT_EQ(WhichBook(ReadFileBytes(t.File("phone.sav")), old_book, kept), "the new book");
    EXPECT_EQ(ReadFileBytes(t.File("phone.dat")), old_book);
  }
}

TEST(RestoreQuestion, CtrlCOrAHangUpAtTheQuestionLeavesBothFiles) {
  const std::string old_book = BookImage(kOldBook);
  const std::string kept = BookImage({{"Cy Dunn"}});
  for (const InputEvent end : {InputEvent::Char(kCtrlC), InputEvent::Hang()}) {
    TestProgram t;
    WriteFileBytes(t.File("phone.dat"), old_book);
    WriteFileBytes(t.File("phone.sav"), kept);
    t.host.Type("q").Queue(end);
    const RunResult result = RunProgram(t.program);
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_TRUE(result.notices.empty());
    EXPECT_EQ(ReadFileBytes(t.File("phone.dat")), old_book);
    EXPECT_EQ(ReadFileBytes(t.File("phone.sav")), kept);
  }
}

TEST(RestoreQuestion, APhoneSavThatIsNotAWholeBookIsSetAside) {
  const std::string old_book = BookImage(kOldBook);
  const std::string whole = BookImage({{"Cy Dunn"}});
  struct Case {
    const char* name;
    std::string bytes;  // written as phone.sav; a directory where "dir"
  } cases[] = {
      {"empty", ""},
      {"a record short", whole.substr(0, whole.size() - kEntrySize)},
      {"a byte short", whole.substr(0, whole.size() - 1)},
      {"a directory", "dir"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestProgram t;
    WriteFileBytes(t.File("phone.dat"), old_book);
    if (std::string(c.name) == "a directory") {
      fs::create_directory(t.File("phone.sav"));
    } else {
      WriteFileBytes(t.File("phone.sav"), c.bytes);
    }
    t.host.Type("x").Type("XY");  // no question: the first key ends the title pause
    const RunResult result = RunProgram(t.program);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.notices, std::vector<std::string>{
                                  "phone.sav was not a whole book; it was kept as phone.sav.bad."});
    EXPECT_FALSE(fs::exists(t.File("phone.sav")));
    if (std::string(c.name) == "a directory") {
      EXPECT_TRUE(fs::is_directory(t.File("phone.sav.bad")));
    } else {
      EXPECT_EQ(ReadFileBytes(t.File("phone.sav.bad")), c.bytes);
    }
    EXPECT_EQ(ReadFileBytes(t.File("phone.dat")), old_book);
  }
}

TEST(RestoreQuestion, AnUnreadablePhoneSavIsSetAsideAndTheStartGoesOn) {
  // Every operation of reading phone.sav fails in turn: open, the first and last record,
  // the read of what follows them, the close.
  const std::string old_book = BookImage(kOldBook);
  const std::string kept = BookImage({{"Cy Dunn"}});
  const int open = kStartUpOperations + 1;
  for (const int n :
       {open, open + 1, open + kMaxEntries, open + kMaxEntries + 1, open + kMaxEntries + 2}) {
    SCOPED_TRACE("operation " + std::to_string(n));
    Session run;
    WriteFileBytes(run.File("phone.sav"), kept);
    run.faulty.FailAt(n, EIO);
    run.host.Type("XN");  // "x" ended the pause: no question was asked
    const RunResult result = RunProgram(run.program);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.notices, std::vector<std::string>{
                                  "phone.sav was not a whole book; it was kept as phone.sav.bad."});
    EXPECT_EQ(run.Names(), (std::vector<std::string>{"phone.dat", "phone.sav.bad"}));
    EXPECT_EQ(run.Bytes("phone.sav.bad"), kept);
    EXPECT_EQ(run.Bytes("phone.dat"), old_book);
  }
}

}  // namespace
}  // namespace telvora::testing
