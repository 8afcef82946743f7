// A contact made an entry: the numbers, the cuts, the conversion to code page 437 through
// iconv, the numbers kept in the notes, and the bytes the Enter command would store.
#include "interchange/contact_entry.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "interchange/cp437_text.h"
#include "screen/cp437.h"
#include "shell/commands.h"
#include "tests/support/test_program.h"

namespace telvora {
namespace {

using testing::EntryTexts;
using testing::TextsOf;

Contact WithHome(const std::string& number) {
  Contact contact;
  contact.name = "Ann";
  contact.home_phone = number;
  return contact;
}

// A number of the North American plan fills the fields, its extension goes to the notes;
// any other number is kept as written in the notes: never a guess, always reported.
TEST(ContactEntryNumbers, OnlyNumbersOfTheNorthAmericanPlanFillTheFields) {
  const struct {
    std::string written, area, exchange, line, notes, change;
  } cases[] = {
      {"(407) 555-0100", "407", "555", "0100", "", ""},
      {"+1 (321) 555-0199", "321", "555", "0199", "", ""},
      {"1-800-555-0000", "800", "555", "0000", "", ""},
      {"tel:+1-407-555-0100", "407", "555", "0100", "", ""},
      {"813.555.1234", "813", "555", "1234", "", ""},
      {"001 212 555 0100", "212", "555", "0100", "", ""},
      {"011 1 212 555 0100", "212", "555", "0100", "", ""},
      {"212\u2011555\u20110100", "212", "555", "0100", "", ""},  // non-breaking hyphens
      {"555 0100", "407", "555", "0100", "", ""},  // seven digits: the Enter command's area code
      {"5550100", "407", "555", "0100", "", ""},
      // Other countries, whatever their digits would make here.
      {"+45 20 12 34 56", "", "", "", "+45 20 12 34 56",
       "+45 20 12 34 56: not a North American number, kept in the notes"},
      {"+47 22 12 34 56", "", "", "", "+47 22 12 34 56",
       "+47 22 12 34 56: not a North American number, kept in the notes"},
      {"+65 6123 4567", "", "", "", "+65 6123 4567",
       "+65 6123 4567: not a North American number, kept in the notes"},
      {"0045 20123456", "", "", "", "0045 20123456",
       "0045 20123456: not a North American number, kept in the notes"},
      {"011 44 20 7946 0958", "", "", "", "011 44 20 7946 0958",
       "011 44 20 7946 0958: not a North American number, kept in the notes"},
      // A Chinese mobile: eleven digits led by 1, but 380 013 is no area and exchange.
      {"13800138000", "", "", "", "13800138000",
       "13800138000: not a North American number, kept in the notes"},
      {"(107) 555-0100", "", "", "", "(107) 555-0100",
       "(107) 555-0100: not a North American number, kept in the notes"},
      {"407-055-0100", "", "", "", "407-055-0100",
       "407-055-0100: not a North American number, kept in the notes"},
      {"155-0100", "", "", "", "155-0100",
       "155-0100: not a North American number, kept in the notes"},
      {" 2-555-0100-1 ", "", "", "", "2-555-0100-1",
       "2-555-0100-1: not a North American number, kept in the notes"},
      {"555-01", "", "", "", "555-01", "555-01: not a North American number, kept in the notes"},
      {"1-800-FLOWERS", "", "", "", "1-800-FLOWERS",
       "1-800-FLOWERS: not a North American number, kept in the notes"},
      {"+1 407 555 0100 0", "", "", "", "+1 407 555 0100 0",
       "+1 407 555 0100 0: not a North American number, kept in the notes"},
      // Extensions: the number to its fields, the extension to the notes.
      {"407 555 0100 x12", "407", "555", "0100", "x12",
       "407 555 0100 x12: extension x12 kept in the notes"},
      {"(407) 555-0100 ext. 22", "407", "555", "0100", "x22",
       "(407) 555-0100 ext. 22: extension x22 kept in the notes"},
      {"407-555-0100 Ext 7", "407", "555", "0100", "x7",
       "407-555-0100 Ext 7: extension x7 kept in the notes"},
      {"tel:+1-407-555-0100;ext=123", "407", "555", "0100", "x123",
       "tel:+1-407-555-0100;ext=123: extension x123 kept in the notes"},
      {"+45 20 12 34 56 x9", "", "", "", "+45 20 12 34 56 x9",
       "+45 20 12 34 56 x9: not a North American number, kept in the notes"},
      {"", "", "", "", "", ""},
      {"   ", "", "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    const EntryFromContactResult made = EntryFromContact(WithHome(c.written));
    const EntryTexts texts = TextsOf(made.entry);
    EXPECT_EQ(texts.area, c.area);
    EXPECT_EQ(texts.exchange, c.exchange);
    EXPECT_EQ(texts.line, c.line);
    EXPECT_EQ(texts.notes, c.notes);
    EXPECT_EQ(made.changes,
              c.change.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.change});
  }
}

TEST(ContactEntryNumbers, TheWorkNumberHasItsOwnFields) {
  Contact contact;
  contact.name = "Bob";
  contact.home_phone = "555-0100";
  contact.work_phone = "(212) 555-0199";
  const EntryTexts texts = TextsOf(EntryFromContact(contact).entry);
  EXPECT_EQ((std::vector<std::string>{texts.area, texts.exchange, texts.line, texts.work_area,
                                      texts.work_exchange, texts.work_line}),
            (std::vector<std::string>{"407", "555", "0100", "212", "555", "0199"}));
}

// What the numbers leave for the notes goes before them, home first, one blank between the
// parts, where it fits whole beside the contact's own notes: those are never cut for it.
TEST(ContactEntryNotes, NumbersGoBeforeTheNotesWhereTheyFitAndNothingIsLostSilently) {
  const struct {
    std::string home, work, notes, stored;
    std::vector<std::string> changes;
  } cases[] = {
      {"+44 1", "", "", "+44 1", {"+44 1: not a North American number, kept in the notes"}},
      {"+44 1",
       "",
       "met in Leeds",
       "+44 1 met in Leeds",
       {"+44 1: not a North American number, kept in the notes"}},
      {"+44 1",
       "+33 2",
       "x",
       "+44 1 +33 2 x",
       {"+44 1: not a North American number, kept in the notes",
        "+33 2: not a North American number, kept in the notes"}},
      {"(407) 555-0100",
       "+33 2",
       "",
       "+33 2",
       {"+33 2: not a North American number, kept in the notes"}},
      {"407 555 0100 x1",
       "212 555 0199 ext. 2",
       "hi",
       "x1 x2 hi",
       {"407 555 0100 x1: extension x1 kept in the notes",
        "212 555 0199 ext. 2: extension x2 kept in the notes"}},
      // The contact's own note keeps its room.
      {"+44 20 7946 0958",
       "",
       "met at the Leeds fair",
       "met at the Leeds fair",
       {"+44 20 7946 0958: not a North American number, left out: no room"}},
      {"407 555 0100 x123",
       "",
       "twenty-one characters",
       "twenty-one characters",
       {"407 555 0100 x123: extension x123 left out: no room"}},
      {"407 555 0100 x1",
       "",
       "a note of exactly 22 c",
       "x1 a note of exactly 22 c",
       {"407 555 0100 x1: extension x1 kept in the notes"}},
      {"+44 20 7946 0958",
       "+33 1 23 45 67 89",
       "",
       "+44 20 7946 0958",
       {"+44 20 7946 0958: not a North American number, kept in the notes",
        "+33 1 23 45 67 89: not a North American number, left out: no room"}},
      {"+44 (0) 20 7946 0958 ext. 1234",
       "",
       "hi",
       "hi",
       {"+44 (0) 20 7946 0958 ext. 1234: not a North American number, left out: no room"}},
      {"", "", "a note of exactly 25 char", "a note of exactly 25 char", {}},
      {"",
       "",
       "a note of exactly 26 chars",
       "a note of exactly 26 char",
       {"notes cut to 25 characters: \"a note of exactly 26 char\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.home + " | " + c.work + " | " + c.notes);
    Contact contact;
    contact.name = "Ann";
    contact.home_phone = c.home;
    contact.work_phone = c.work;
    contact.notes = c.notes;
    const EntryFromContactResult made = EntryFromContact(contact);
    EXPECT_EQ(TextsOf(made.entry).notes, c.stored);
    EXPECT_EQ(made.changes, c.changes);
  }
}

TEST(ContactEntryNotes, NumbersTheBookDoesNotTakeAreNamed) {
  Contact contact;
  contact.name = "Ann";
  contact.home_phone = "407 555 0100";
  contact.numbers_left_out = {"+45 20 12 34 56 (mobile)", "407 555 0177 (fax)"};
  EXPECT_EQ(
      EntryFromContact(contact).changes,
      (std::vector<std::string>{"numbers left out: +45 20 12 34 56 (mobile), 407 555 0177 (fax)"}));
}

TEST(ContactEntryCuts, EveryFieldIsCutToItsCapacityAndReported) {
  Contact contact;
  contact.name = std::string(30, 'n');
  contact.street = std::string(26, 's');
  contact.city = "Orlando";
  contact.state = "Florida, United States";
  contact.zip = "32801-1234";
  const EntryFromContactResult made = EntryFromContact(contact);
  const EntryTexts texts = TextsOf(made.entry);
  EXPECT_EQ(texts.name, std::string(25, 'n'));
  EXPECT_EQ(texts.street, std::string(25, 's'));
  EXPECT_EQ(texts.city, "Orlando");
  EXPECT_EQ(texts.state, "Florida, United");
  EXPECT_EQ(texts.zip, "32801");
  EXPECT_EQ(made.changes, (std::vector<std::string>{
                              "name cut to 25 characters: \"" + std::string(25, 'n') + "\"",
                              "street cut to 25 characters: \"" + std::string(25, 's') + "\"",
                              "state cut to 15 characters: \"Florida, United\"",
                              "zip cut to 5 characters: \"32801\""}));
}

// The tests run in the C locale, whose transliteration knows next to nothing; the
// conversion must be that of C.UTF-8 all the same. iconv alone, as where ICU cannot be
// loaded (romanising_test.cpp has the same texts with ICU).
TEST(ContactEntryConversion, TextBecomesCodePage437AsInCUtf8WhateverTheLocale) {
  ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
  const struct {
    std::string utf8, cp437;
    bool changed;
    std::string unmapped;
  } cases[] = {
      {"Ann Lee", "Ann Lee", false, ""},
      {"Ren\u00e9 M\u00fcller", "Ren\x82 M\x81ller", false, ""},  // exact forms
      {"\u00bd \u2500\u2550 \u00df \u03a9", "\xab \xc4\xcd \xe1 \xea", false, ""},
      {"\u0141\u00f3d\u017a",
       "L\xa2"
       "dz",
       true, ""},  // only where no exact form exists
      {"\u00d8re", "Ore", true, ""},
      {"5\u20ac", "5EUR", true, ""},
      {"\u201cq\u201d \u2013", "\"q\" -", true, ""},
      {"\ufb01ne", "fine", true, ""},
      // No form and no transliteration: a '?', and the character is named.
      {"\u65e5\u672c \u65e5", "?? ?", true, "\u65e5\u672c"},
      {"a?b", "a?b", false, ""},  // a '?' written is no loss
      // Control characters are blanks: a line end (CRLF is one), a tab.
      {"a\r\nb\nc\td", "a b c d", true, ""},
      // Bytes that start no UTF-8 character.
      {"caf\xe9", "caf?", true, "\\xE9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    const Cp437Text text = Utf8ToCp437(c.utf8, Romanising::Never);
    EXPECT_EQ(text.text, c.cp437);
    EXPECT_EQ(text.changed, c.changed);
    EXPECT_EQ(text.unmapped, c.unmapped);
  }
}

// Every character a person can type into a field comes back as itself from the text the
// export writes for it: the screen's table and iconv's agree.
TEST(ContactEntryConversion, EveryTypableCharacterComesBackFromItsUtf8) {
  for (int ch = 32; ch <= 255; ++ch) {
    if (ch == 127) continue;
    const std::string byte(1, static_cast<char>(ch));
    const Cp437Text text = Utf8ToCp437(Cp437ToUtf8(byte));
    EXPECT_EQ(text.text, byte) << "character " << ch;
    EXPECT_FALSE(text.changed) << "character " << ch;
  }
}

TEST(ContactEntryConversion, ConvertedValuesAreReportedWithWhatWasStored) {
  Contact contact;
  contact.name = "\u0141\u00f3d\u017a Ann";
  contact.city = "\u6771\u4eac";
  contact.notes = "line one\nline two and a long tail";
  const EntryFromContactResult made = EntryFromContact(contact);
  EXPECT_EQ(made.changes,
            (std::vector<std::string>{
                "name converted to \"L\u00f3dz Ann\"",
                "city romanised to \"Dong Jing\"",
                "notes converted and cut to 25 characters: \"line one line two and a l\""}));
}

// The entry holds exactly the bytes the Enter command stores for the same texts: a fresh
// record, each field's length and characters, nothing else.
TEST(ContactEntryBytes, AreThoseOfTheEnterCommandForTheSameTexts) {
  const struct {
    Contact contact;
    std::string keys;  // what is typed at the Enter command's prompts
  } cases[] = {
      {{"Adams, Ann", "1 Elm St", "Orlando", "Fla", "32801", "(407) 555-0101", "813-555-0199",
        "old friend", "", {}},
       "Adams, Ann\r1 Elm St\rOrlando\rFla\r32801\r4075550101y8135550199old friend\r "},
      {{"Ren\u00e9", "", "Qu\u00e9bec", "QC", "", "555-1234", "", "", "", {}},
       "Ren\x82\r\rQu\x82"
       "bec\rQC\r\r\r5551234n\r "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contact.name);
    testing::TestProgram t;
    t.SetBook({});
    t.host.Type(c.keys);
    EnterCommand(t.program);
    EXPECT_EQ(EntryFromContact(c.contact).entry.bytes, t.program.table.slot(1).bytes);
  }
}

}  // namespace
}  // namespace telvora
