// Names typed on a UTF-8 terminal: the terminal's own decoder turns the bytes into events,
// the name field takes them, and phone.dat holds each as its code page 437 byte. A
// character code page 437 cannot hold is refused with the field's beep.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/input_decoder.h"
#include "screen/cp437.h"
#include "shell/commands.h"
#include "shell/main_routine.h"
#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

// The events a UTF-8 terminal's bytes become.
std::vector<InputEvent> Decoded(std::string_view bytes) {
  InputDecoder decoder(true);
  decoder.Feed(bytes, 0);
  std::vector<InputEvent> events;
  while (std::optional<InputEvent> event = decoder.Next(InputDecoder::kEscWaitMs)) {
    events.push_back(*event);
  }
  return events;
}

void TypeOnTerminal(ScriptedHost& host, std::string_view bytes) {
  for (const InputEvent& event : Decoded(bytes)) host.Queue(event);
}

struct TypedName {
  const char* utf8;    // what the user types
  std::string stored;  // the name field's bytes: code page 437
  int refused;         // characters code page 437 cannot hold
};

const TypedName kNames[] = {
    {"José Garcia", "Jos\x82 Garcia", 0},
    {"Sánchez", "S\xa0nchez", 0},
    {"Müller, Hans", "M\x81ller, Hans", 0},
    {"Françoise", "Fran\x87oise", 0},
    {"Gärtner", "G\x84rtner", 0},
    {"Ærø", "\x92r", 1},      // o with a stroke is refused
    {"Łódź", "\xa2\x64", 2},  // ó and d; L with a stroke and z with an acute are refused
};

TEST(TypedNames, TheCardShowsTheNameAsTyped) {
  for (const TypedName& c : kNames) {
    SCOPED_TRACE(c.utf8);
    TestProgram t;
    t.SetBook({});
    TypeOnTerminal(t.host, c.utf8);
    t.host.Enter();
    EXPECT_THROW(EnterCommand(t.program), ScriptExhausted);  // waiting at the address
    EXPECT_EQ(t.host.beeps, c.refused);
    const int length = static_cast<int>(c.stored.size());
    EXPECT_EQ(TextAt(t.screen, 35, 2, length + 1), Cp437ToUtf8(c.stored) + " ");
  }
}

// A whole session: Enter with the typed name, Look up by the same typed name and print the
// card, Exit with a save. The record, the printed card and the beeps are checked.
TEST(TypedNames, EnteredSavedAndPrintedAsCodePage437Bytes) {
  for (const TypedName& c : kNames) {
    SCOPED_TRACE(c.utf8);
    TestProgram t;
    t.host.Type(" e");  // the title, then Enter number
    TypeOnTerminal(t.host, c.utf8);
    t.host.Type("\r1 Main St\r\r\r32801\r\r5551234n\r ");
    t.host.Type("l");  // Look up
    TypeOnTerminal(t.host, c.utf8);
    t.host.Type("\r1\rPn").Esc();  // slot 1, print it, no form feed, then no more names
    t.host.Type("XY");
    EXPECT_EQ(RunProgram(t.program).exit_code, 0);
    EXPECT_EQ(t.host.pending(), 0u);
    EXPECT_EQ(t.host.beeps, 2 * c.refused);  // once in the name field, once in the search

    const std::string book = ReadFileBytes(t.File("phone.dat"));
    ASSERT_EQ(book.size(), kBookSize);
    const std::string name_field = book.substr(0, 1 + c.stored.size());
    EXPECT_EQ(name_field, static_cast<char>(c.stored.size()) + c.stored);
    EXPECT_NE(t.host.printer.bytes.find(kPrintIndent + "Name       " + c.stored + "\r\n"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace telvora::testing
