// The book's version written over a card: what the book holds is rewritten, everything
// else of the file stays byte for byte, and the card then reads back as the book has it.
#include "sync/card_merge.h"

#include <gtest/gtest.h>

#include "interchange/contact_entry.h"
#include "interchange/vcard_reader.h"
#include "tests/support/test_program.h"

namespace telvora {
namespace {

using testing::EntryTexts;
using testing::TextsOf;

// What the book makes of a card.
Entry BookOf(const std::string& card) {
  const ContactsRead read = ContactsFromVCards(card, "test");
  EXPECT_EQ(read.contacts.size(), 1u);
  return read.contacts.empty() ? Entry{} : EntryFromContact(read.contacts[0]).entry;
}

// A phone's card: numbers of its own (a fax, a work number labelled in a group, then the
// cell number the book takes for home), an e-mail address, a birthday, a photo folded as
// its writer folds it, X- properties.
const std::string kPhoneCard =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "PRODID:-//Phone//EN\r\n"
    "N:Lee;Ann;;;\r\n"
    "FN:Ann Lee\r\n"
    "EMAIL;TYPE=INTERNET,HOME:ann@example.org\r\n"
    "TEL;TYPE=FAX:(321) 555-0143\r\n"
    "item1.TEL:(321) 555-0142\r\n"
    "item1.X-ABLabel:_$!<Work>!$_\r\n"
    "TEL;TYPE=CELL:+1 (407) 555-0100\r\n"
    "ADR;TYPE=HOME:;;1 Elm St;Orlando;FL;32801;USA\r\n"
    "BDAY:1980-02-29\r\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQE\r\n"
    "  BQUFBQUFBwoIBwcHBwoLCwsLCw0NDQ0NDQ4ODg4OEBAQEBAQEBAQEBD/wAALCAABAAEBAREA/8QA\r\n"
    "\tFAABAAAAAAAAAAAAAAAAAAAACf/EABQQAQAAAAAAAAAAAAAAAAAAAAD/2gAIAQEAAD8AKp//2Q==\r\n"
    "NOTE:met at the fair\\, 2019\r\n"
    "X-SOCIALPROFILE;TYPE=twitter:https://example.org/ann\r\n"
    "UID:0c7a0a8e-5b7e-4f7e-9d57-2f6c1c2a9e11\r\n"
    "REV:2024-01-01T00:00:00Z\r\n"
    "END:VCARD\r\n";

// The lines of `text` from `first` (a line's start) to the next that begins a property.
std::string LinesFrom(const std::string& text, const std::string& first) {
  const size_t at = text.find(first);
  if (at == std::string::npos) return "";
  size_t end = text.find("\r\n", at);
  while (end != std::string::npos && end + 2 < text.size() &&
         (text[end + 2] == ' ' || text[end + 2] == '\t')) {
    end = text.find("\r\n", end + 2);
  }
  return text.substr(at, end + 2 - at);
}

TEST(CardMerge, KeepsWhatTheBookDoesNotHoldByteForByte) {
  Entry book = BookOf(kPhoneCard);
  book.field(Field::PhoneLine).set("0199");
  book.field(Field::Notes).set("moved to Tampa");
  const std::string merged = MergeEntryIntoCard(kPhoneCard, book, "20261224T000000Z");
  for (const std::string kept :
       {"PRODID:", "N:", "FN:", "EMAIL;", "item1.TEL:", "item1.X-ABLabel:", "TEL;TYPE=FAX", "ADR;",
        "BDAY:", "PHOTO;", "X-SOCIALPROFILE;", "UID:"}) {
    const std::string lines = LinesFrom(kPhoneCard, kept);
    ASSERT_FALSE(lines.empty()) << kept;
    EXPECT_NE(merged.find(lines), std::string::npos) << "not kept whole: " << lines;
  }
  // The number keeps its own parameters (a cell number stays one); the note and REV are new.
  EXPECT_NE(merged.find("\r\nTEL;TYPE=CELL:(407) 555-0199\r\n"), std::string::npos) << merged;
  EXPECT_NE(merged.find("\r\nNOTE:moved to Tampa\r\n"), std::string::npos) << merged;
  EXPECT_NE(merged.find("\r\nREV:20261224T000000Z\r\n"), std::string::npos) << merged;
  EXPECT_EQ(merged.find("met at the fair"), std::string::npos);
  EXPECT_EQ(merged.find("2024-01-01"), std::string::npos);
  EXPECT_EQ(TextsOf(BookOf(merged)), TextsOf(book));
}

TEST(CardMerge, GivesTheCardBackUnchangedWhereTheBookHoldsTheSame) {
  EXPECT_EQ(MergeEntryIntoCard(kPhoneCard, BookOf(kPhoneCard), "20261224T000000Z"), kPhoneCard);
}

// A name the book cannot hold as written is held in its own form; a change to the entry's
// other fields leaves the card's FN and N as they were, and a rename writes them.
TEST(CardMerge, KeepsTheCardsNameWhereTheBookHoldsItInItsOwnForm) {
  const std::string card =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\u0141ucja Nowak\r\nN:Nowak;\u0141ucja;;;\r\n"
      "NOTE:old\r\nUID:u1\r\nEND:VCARD\r\n";
  Entry book = BookOf(card);
  ASSERT_EQ(TextsOf(book).name, "Lucja Nowak");
  book.field(Field::Notes).set("new");
  EXPECT_EQ(MergeEntryIntoCard(card, book, "20261224T000000Z"),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\u0141ucja Nowak\r\nN:Nowak;\u0141ucja;;;\r\n"
            "NOTE:new\r\nUID:u1\r\nREV:20261224T000000Z\r\nEND:VCARD\r\n");
  book.field(Field::Name).set("Lucja Kowal");
  EXPECT_EQ(MergeEntryIntoCard(card, book, "20261224T000000Z"),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Lucja Kowal\r\nN:Kowal;Lucja;;;\r\n"
            "NOTE:new\r\nUID:u1\r\nREV:20261224T000000Z\r\nEND:VCARD\r\n");
}

// Each change the book can make reads back from the merged card as the book has it, the
// e-mail address and the photo still there.
TEST(CardMerge, ReadsBackAsTheBookHasIt) {
  const struct {
    const char* what;
    void (*change)(Entry&);
  } cases[] = {
      {"the name", [](Entry& e) { e.field(Field::Name).set("Ann Lee-Ray"); }},
      {"a name written family first", [](Entry& e) { e.field(Field::Name).set("Lee, Ann B."); }},
      {"the street", [](Entry& e) { e.field(Field::Street).set("9 Oak Ave; Apt 2"); }},
      {"the city and zip",
       [](Entry& e) {
         e.field(Field::City).set("Tampa");
         e.field(Field::Zip).set("33601");
       }},
      {"no address at all",
       [](Entry& e) {
         for (Field f : {Field::Street, Field::City, Field::State, Field::Zip}) e.field(f).clear();
       }},
      {"the home number", [](Entry& e) { e.field(Field::PhoneExchange).set("556"); }},
      {"no home number",
       [](Entry& e) {
         for (Field f : {Field::PhoneArea, Field::PhoneExchange, Field::PhoneLine}) {
           e.field(f).clear();
         }
       }},
      {"the work number in the labelled group",
       [](Entry& e) { e.field(Field::WorkLine).set("0777"); }},
      {"no work number",
       [](Entry& e) {
         for (Field f : {Field::WorkArea, Field::WorkExchange, Field::WorkLine}) e.field(f).clear();
       }},
      {"no note", [](Entry& e) { e.field(Field::Notes).clear(); }},
      {"a note with a comma, a semicolon and a backslash",
       [](Entry& e) { e.field(Field::Notes).set("a,b;c\\d"); }},
  };
  for (const auto& c : cases) {
    Entry book = BookOf(kPhoneCard);
    c.change(book);
    const std::string merged = MergeEntryIntoCard(kPhoneCard, book, "20261224T000000Z");
    EXPECT_EQ(TextsOf(BookOf(merged)), TextsOf(book)) << c.what << "\n" << merged;
    EXPECT_NE(merged.find(LinesFrom(kPhoneCard, "PHOTO;")), std::string::npos) << c.what;
    EXPECT_NE(merged.find(LinesFrom(kPhoneCard, "EMAIL;")), std::string::npos) << c.what;
    EXPECT_NE(merged.find("UID:0c7a0a8e-5b7e-4f7e-9d57-2f6c1c2a9e11\r\n"), std::string::npos);
  }
}

// Cards as other writers have them: each merged with a changed entry reads back as the
// book has it, and what the book does not hold is still there.
TEST(CardMerge, ReadsBackFromCardsOfOtherWriters) {
  const struct {
    const char* what;
    std::string card, kept;
  } cases[] = {
      {"line ends of LF alone",
       "BEGIN:VCARD\nVERSION:3.0\nFN:Bo Ray\nTEL;TYPE=HOME:555-0100\nEMAIL:bo@example.org\n"
       "END:VCARD\n",
       "\nEMAIL:bo@example.org\n"},
      {"vCard 2.1 with a quoted-printable note and bare types",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8:Ray;Bo\r\nFN:Bo Ray\r\n"
       "TEL;HOME;VOICE:407-555-0100\r\n"
       "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:caf=C3=A9 =\r\nau lait\r\n"
       "EMAIL;INTERNET:bo@example.org\r\nEND:VCARD\r\n",
       "\r\nEMAIL;INTERNET:bo@example.org\r\n"},
      {"vCard 4.0 with a number as a tel: URI",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Bo Ray\r\nTEL;VALUE=uri;TYPE=home:tel:+1-407-555-0100\r\n"
       "EMAIL:bo@example.org\r\nEND:VCARD\r\n",
       "\r\nEMAIL:bo@example.org\r\n"},
      {"one number typed home and work",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bo Ray\r\nTEL;TYPE=HOME,WORK:407-555-0100\r\n"
       "EMAIL:bo@example.org\r\nEND:VCARD\r\n",
       "\r\nEMAIL:bo@example.org\r\n"},
      {"no FN, the name from N",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Ray;Bo;;;\r\nTEL:407-555-0100\r\n"
       "EMAIL:bo@example.org\r\nEND:VCARD\r\n",
       "\r\nEMAIL:bo@example.org\r\n"},
  };
  for (const auto& c : cases) {
    Entry book = BookOf(c.card);
    book.field(Field::PhoneLine).set("0199");
    book.field(Field::WorkArea).set("321");
    book.field(Field::WorkExchange).set("555");
    book.field(Field::WorkLine).set("0142");
    book.field(Field::Notes).set("new note");
    book.field(Field::Name).set("Bo Ray-Lee");
    const std::string merged = MergeEntryIntoCard(c.card, book, "20261224T000000Z");
    EXPECT_EQ(TextsOf(BookOf(merged)), TextsOf(book)) << c.what << "\n" << merged;
    EXPECT_NE(merged.find(c.kept), std::string::npos) << c.what << "\n" << merged;
    EXPECT_EQ(merged.find("ENCODING"), std::string::npos) << c.what << "\n" << merged;
  }
}

TEST(CardMerge, ReadsTheUid) {
  EXPECT_EQ(CardUid(kPhoneCard), "0c7a0a8e-5b7e-4f7e-9d57-2f6c1c2a9e11");
  EXPECT_EQ(CardUid("BEGIN:VCARD\r\nUID:a\\,b/../c\r\nEND:VCARD\r\n"), "a,b/../c");
  EXPECT_EQ(CardUid("BEGIN:VCARD\r\nFN:x\r\nEND:VCARD\r\n"), "");
}

}  // namespace
}  // namespace telvora
