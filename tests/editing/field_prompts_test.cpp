// The six text field prompts: their questions and fields, defaults, the help-word rule and
// what each leaves on the screen.
#include "editing/field_prompts.h"

#include <gtest/gtest.h>

#include <functional>

#include "screen/key_codes.h"
#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

using Prompt = std::function<void(Program&)>;

// The golden name is used twice: it selects the stored screen to compare with and labels the case
// in a failure message.
struct PromptCase {
  const char* golden;
  Prompt prompt;
  Field field;
};

// An entry with some fields filled, so that a field opens on its current value.
const EntryTexts kFixture = {"Help", "12 Oak Lane", "", "GA", "3280", "407",
                             "555",  "1234",        "", "",   "",     "back door"};

// Each question with its open field, captured while the field waits for its first key.
TEST(FieldPrompts, GoldenQuestionWithOpenField) {
  const PromptCase cases[] = {
      {"prompt_name", EditName, Field::Name}, {"prompt_street", EditStreet, Field::Street},
      {"prompt_city", EditCity, Field::City}, {"prompt_state", EditState, Field::State},
      {"prompt_zip", EditZip, Field::Zip},    {"prompt_notes", EditNotes, Field::Notes},
  };
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(c.golden);
    TestProgram t;
    t.SetBook({kFixture});
    t.program.CurrentSlot = 1;
    t.program.toolkit.HideCursor();
    // With no keys queued, the prompt draws its question and the field, then throws at its first
    // read. The exception is what freezes the screen at that moment, so a prompt that returned
    // without reading would fail here.
    EXPECT_THROW(c.prompt(t.program), ScriptExhausted);
    ExpectGoldenScreen(t.screen, c.golden);
  }
}

// One run of a prompt: the field holds "before" when the prompt opens, "keys" fills the script,
// and "after" is the value expected once the prompt has returned. The keys are a function and not
// a string so that a case can mix typed characters with scan codes such as Alt-D.
struct DefaultCase {
  const char* what;
  Prompt prompt;
  Field field;
  std::string before;
  std::function<void(ScriptedHost&)> keys;
  std::string after;
};

// City and state get their default whenever the field ends up empty, whichever key closes it: two
// backspaces take "GA" to nothing and Enter then stores "Fla", while Esc on an untouched "GA"
// keeps it. Street, zip and notes may stay empty. The name opens empty only when the whole text is
// the help word, so "HELPS" and " help" survive Esc unchanged.
TEST(FieldPrompts, DefaultsAndTheHelpWord) {
  auto enter = [](ScriptedHost& h) { h.Enter(); };
  auto esc = [](ScriptedHost& h) { h.Esc(); };
  const DefaultCase cases[] = {
      {"empty city, Enter", EditCity, Field::City, "", enter, "Orlando"},
      {"empty city, Esc", EditCity, Field::City, "", esc, "Orlando"},
      {"city kept on Esc", EditCity, Field::City, "Tampa", esc, "Tampa"},
      {"city emptied with Alt-D", EditCity, Field::City, "Tampa",
       [](ScriptedHost& h) { h.Scan(kAltDScan).Enter(); }, "Orlando"},
      {"city typed", EditCity, Field::City, "", [](ScriptedHost& h) { h.Type("Ocala\r"); },
       "Ocala"},
      {"empty state, Esc", EditState, Field::State, "", esc, "Fla"},
      {"state backspaced away", EditState, Field::State, "GA",
       [](ScriptedHost& h) { h.Type("\b\b\r"); }, "Fla"},
      {"state kept on Esc", EditState, Field::State, "GA", esc, "GA"},
      {"empty street stays empty", EditStreet, Field::Street, "", enter, ""},
      {"empty zip stays empty", EditZip, Field::Zip, "", esc, ""},
      {"zip takes any printable", EditZip, Field::Zip, "",
       [](ScriptedHost& h) { h.Type("a-1!\r"); }, "a-1!"},
      {"empty notes stay empty", EditNotes, Field::Notes, "", enter, ""},
      {"name help opens empty", EditName, Field::Name, "help", esc, ""},
      {"name Help opens empty", EditName, Field::Name, "Help", esc, ""},
      {"name HELP replaced", EditName, Field::Name, "HELP",
       [](ScriptedHost& h) { h.Type("Ann\r"); }, "Ann"},
      {"a longer word is a name", EditName, Field::Name, "HELPS", esc, "HELPS"},
      {"a blank before it too", EditName, Field::Name, " help", esc, " help"},
      {"an ordinary name is kept on Esc", EditName, Field::Name, "Ann", esc, "Ann"},
  };
  for (const DefaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestProgram t;
    EntryTexts texts;
    t.SetBook({texts});
    t.program.CurrentSlot = 1;
    // The value is set directly on the entry and not through a prompt, so no default can replace
    // an empty "before" ahead of the call being tested.
    t.program.CurrentEntry().field(c.field).set(c.before);
    // All keys must be queued before the prompt runs, because a read past the end of the script
    // throws ScriptExhausted.
    c.keys(t.host);
    c.prompt(t.program);
    EXPECT_EQ(t.program.CurrentEntry().field(c.field).value(), c.after);
    // Together with that exception this pins the exact number of keys: one read too many throws,
    // and one too few leaves something pending.
    EXPECT_EQ(t.host.pending(), 0u);
    EXPECT_EQ(t.screen.cursor().shape, CursorShape::Hidden);
  }
}

// Order matters in this prompt: the card is drawn while the entry still holds "Help", and the name
// is emptied before the first key is read. The old word is therefore visible on row 2, although
// the input field on row 12 shows only dots and the stored name is already empty.
TEST(FieldPrompts, HelpWordCardStillShowsTheOldName) {
  TestProgram t;
  t.SetBook({{"Help"}});
  t.program.CurrentSlot = 1;
  EXPECT_THROW(EditName(t.program), ScriptExhausted);
  EXPECT_EQ(TextAt(t.screen, 35, 2, 5), "Help ");
  EXPECT_EQ(TextAt(t.screen, 39, 12, 2), "··");
  EXPECT_TRUE(t.program.CurrentEntry().field(Field::Name).empty());
}

// The rows are compared over their full 80 columns, so the expected text must include the blanks
// on both sides.
struct LeavesCase {
  const char* what;
  Prompt prompt;
  std::string row12;
  int row;  // a card row to look at, or 0
  std::string row_text;
  bool cleared = false;  // the whole screen is blank
};

// What each prompt leaves on the screen after "Zed" and Enter.
TEST(FieldPrompts, ScreenWhenThePromptReturns) {
  const std::string blank(80, ' ');
  // The dot takes more than one byte in UTF-8, so the string is built by appending; the
  // std::string fill constructor repeats only a single char.
  auto dots = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "·";
    return s;
  };
  // The dots are the unused width of the field after the three letters of "Zed": 22 for the 25
  // characters of a street, 12 for the 15 of a state, 2 for the 5 of a zip. For the street, 19
  // blanks, 22 characters of question, 25 of field and 14 blanks make 80.
  const LeavesCase cases[] = {
      {"name clears the screen", EditName, blank, 0, "", true},
      {"street", EditStreet,
       "                   What is the Address ? Zed" + dots(22) + std::string(14, ' '), 4,
       std::string(19, ' ') + "Address" + std::string(54, ' ')},
      {"city", EditCity,
       "                   What is the City ? Zed" + dots(22) + std::string(17, ' '), 0, ""},
      {"state", EditState,
       "                   What is the State ? Zed" + dots(12) + std::string(26, ' '), 0, ""},
      {"zip", EditZip,
       "                   What is the Zip Code ? Zed" + dots(2) + std::string(33, ' '), 0, ""},
      {"notes redraws the card", EditNotes, blank, 10,
       std::string(19, ' ') + "Notes          Zed" + std::string(43, ' ')},
  };
  for (const LeavesCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestProgram t;
    t.SetBook({{}});
    t.program.CurrentSlot = 1;
    t.host.Type("Zed\r");
    c.prompt(t.program);
    EXPECT_EQ(RowText(t.screen, 12), c.row12);
    if (c.row) {
      EXPECT_EQ(RowText(t.screen, c.row), c.row_text);
    }
    // A false "cleared" makes no claim about the rest of the screen; it only skips this check.
    if (c.cleared) {
      EXPECT_TRUE(ScreenIsBlank(t.screen));
    }
  }
}

}  // namespace
}  // namespace telvora::testing
