// Context help: the help window and the pages of phone.hlp.
#include "shell/help.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/scripted/screen_dump.h"
#include "screen/program_stop.h"
#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

// A help file of `pages` pages; line 1 of page p reads "page p" (after `label`), the other
// lines are empty.
std::string HelpFile(int pages, const std::string& label = "") {
  std::string file;
  for (int p = 0; p < pages; ++p) {
    // A page filled with zero bytes reads as empty lines, because each line is stored as a length
    // byte followed by its characters.
    std::string page(kHelpPageSize, '\0');
    const std::string text = label + "page " + std::to_string(p);
    page[0] = static_cast<char>(text.size());
    // Replaces exactly as many bytes as it writes, so the page keeps its size and page p starts at
    // p * kHelpPageSize.
    page.replace(1, text.size(), text);
    file += page;
  }
  return file;
}

struct HelpFixture : TestProgram {
  HelpFixture() {
    program.console.ClearScreen();
    program.toolkit.HideCursor();
    // Differs from column 2, row 3, where the failure test expects the cursor, so a cursor that
    // was never moved cannot pass there.
    program.console.GotoXY(7, 9);
  }
  void PutHelp(const std::string& bytes) { WriteFileBytes(File("phone.hlp"), bytes); }
  // Turns a stop into a value to compare; a normal return gives exit code 0 and an empty line.
  // ScriptExhausted is not caught here, so tests that inspect the waiting window call ShowHelp
  // directly.
  ProgramStop Show() {
    try {
      ShowHelp(program);
    } catch (const ProgramStop& stop) {
      return stop;
    }
    return ProgramStop{0, ""};
  }
};

TEST(Help, ShowsThePageOfTheContextAndRestoresTheScreen) {
  HelpFixture t;
  t.PutHelp(HelpFile(6));
  const ScreenModel before = t.screen;
  for (int context = 0; context <= 5; ++context) {
    t.program.HelpContext = context;
    t.host.Type("x");
    EXPECT_EQ(t.Show().exit_code, 0);
    EXPECT_EQ(t.screen, before);
  }
  t.program.HelpContext = 3;
  // No key is queued, so the wait throws and leaves the window on the screen. A key left over from
  // the loop would close the window and fail this check.
  EXPECT_THROW(ShowHelp(t.program), ScriptExhausted);  // look at it while it waits
  // Six characters of text and two blanks: the cells after the text are cleared.
  EXPECT_EQ(TextAt(t.screen, 3, 3, 8), "page 3  ");
}

TEST(Help, AnyKeyOrMouseActionClosesIt) {
  const std::vector<InputEvent> closers = {InputEvent::Char(27),
                                           InputEvent::Scan(59),
                                           InputEvent::Char(13),
                                           InputEvent::Move(40, 11),
                                           InputEvent::Button(kLeftButton),
                                           InputEvent::Button(kRightButton)};
  // A new fixture for each event, so an event left unread cannot close the next window.
  for (const InputEvent& event : closers) {
    HelpFixture t;
    t.PutHelp(HelpFile(6));
    t.host.Queue(event);
    EXPECT_EQ(t.Show().exit_code, 0);
    EXPECT_EQ(t.host.pending(), 0u);
    EXPECT_EQ(t.program.toolkit.OpenWindows(), 0);
  }
}

TEST(Help, GoldenPageOfTwentyEmptyLines) {
  HelpFixture t;
  t.PutHelp(std::string(6 * kHelpPageSize, '\0'));
  t.program.HelpContext = 2;
  EXPECT_THROW(ShowHelp(t.program), ScriptExhausted);
  ExpectGoldenScreen(t.screen, "help_empty_page");
}

TEST(Help, GoldenMainMenuPageOfTheShippedHelpFile) {
  HelpFixture t;
  t.InstallHelp();
  // The context keeps its initial value. The main menu click test compares with the same golden
  // screen, so a changed page affects both.
  EXPECT_THROW(ShowHelp(t.program), ScriptExhausted);
  ExpectGoldenScreen(t.screen, "help_main_menu");
}

TEST(Help, DamagedLineLengthsShowAtMost76Characters) {
  HelpFixture t;
  std::string file = HelpFile(6);
  file[0] = static_cast<char>(255);
  // Fills only the rest of the first line's record; the second line's length byte stays 0.
  std::fill(file.begin() + 1, file.begin() + kHelpLineSize, 'w');
  t.PutHelp(file);
  EXPECT_THROW(ShowHelp(t.program), ScriptExhausted);
  // 78 cells from column 3: 76 letters in columns 3 to 78, a blank in 79 and the background in 80.
  EXPECT_EQ(TextAt(t.screen, 3, 3, 78), std::string(76, 'w') + " ░");  // up to column 78
  EXPECT_EQ(TextAt(t.screen, 3, 4, 2), "  ");
}

// A help file of one's own may hold any byte: those below 32 are glyphs in their cells, as
// on the PC, and neither ring the bell nor move the rest of the line.
TEST(Help, ControlBytesOfAPageAreShownAsGlyphs) {
  HelpFixture t;
  t.PutHelp(HelpFile(6, "\a\r\n\b\x1b[2J"));
  t.program.HelpContext = 1;
  EXPECT_THROW(ShowHelp(t.program), ScriptExhausted);
  // Fifteen cells: five glyphs, "[2J", the six characters of "page 1" and one blank. An escape
  // sequence is therefore plain text here.
  EXPECT_EQ(TextAt(t.screen, 3, 3, 15), "\u2022\u266a\u25d9\u25d8\u2190[2Jpage 1 ");
  // The line feed in the text must not have carried any of it down to the next row.
  EXPECT_EQ(TextAt(t.screen, 3, 4, 2), "  ");
  EXPECT_EQ(t.host.beeps, 0);
}

TEST(Help, FileFailuresStopWithTheErrorLineAtColumn2Row3) {
  struct Case {
    const char* name;
    void (*prepare)(HelpFixture&);
    int context;
    int code;
  } cases[] = {
      {"missing", [](HelpFixture&) {}, 0, 2},
      {"a directory",
       [](HelpFixture& t) { std::filesystem::create_directory(t.File("phone.hlp")); }, 0, 5},
      {"five pages, Print page asked", [](HelpFixture& t) { t.PutHelp(HelpFile(5)); }, 5, 100},
      {"empty", [](HelpFixture& t) { t.PutHelp(""); }, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HelpFixture t;
    c.prepare(t);
    t.program.HelpContext = c.context;
    // If no stop came, this key would close the window and Show would return 0, which the code
    // check reports.
    t.host.Type("x");
    const ProgramStop stop = t.Show();
    EXPECT_EQ(stop.exit_code, c.code);
    EXPECT_EQ(t.program.toolkit.OpenWindows(), 1);  // the help window stays on the screen
    EXPECT_EQ(t.screen.cursor().column, 2);
    EXPECT_EQ(t.screen.cursor().row, 3);
  }
}

TEST(Help, TheBooksOwnPagesElseThoseInstalledWithTheProgram) {
  struct Case {
    const char* what;
    bool own, installed;
    const char* shown;  // line 1 of page 0, or nothing: the stop
  } cases[] = {
      {"only the book's own", true, false, "own page 0"},
      {"only the installed", false, true, "installed page 0"},
      {"both: the book's own", true, true, "own page 0"},
      {"neither", false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HelpFixture t;
    TempDir share;
    if (c.own) t.PutHelp(HelpFile(6, "own "));
    if (c.installed) WriteFileBytes(share.File("phone.hlp"), HelpFile(6, "installed "));
    // Set in all four cases, even when no file was written there; the last case thus names a path
    // that does not exist.
    t.program.InstalledHelpFile = share.File("phone.hlp");
    if (c.shown == nullptr) {
      t.host.Type("x");
      const ProgramStop stop = t.Show();
      EXPECT_EQ(stop.exit_code, 2);
      EXPECT_EQ(stop.line, "Runtime error 002 at 0201:0000.\r\n");
    } else {
      EXPECT_THROW(ShowHelp(t.program), ScriptExhausted);
      EXPECT_EQ(HelpTitle(t.program), c.shown);
    }
  }
}

// The help file must be opened for reading only: asking for write access as well would be refused
// under mode 0444, except to a user such as root.
TEST(Help, AReadOnlyHelpFileServes) {
  HelpFixture t;
  t.PutHelp(HelpFile(6));
  ::chmod(t.File("phone.hlp").c_str(), 0444);
  t.host.Type("x");
  EXPECT_EQ(t.Show().exit_code, 0);
}

}  // namespace
}  // namespace telvora::testing
