// The vCard reader: line ends, folding, parameters in every style, encodings and character
// sets, the structure of a file of cards, and the contacts made of them.
#include "interchange/vcard_reader.h"

#include <gtest/gtest.h>

#include "interchange/utf8_text.h"
#include "tests/interchange/reader_checks.h"

namespace telvora {
namespace {

using testing::Fixture;
using testing::FixtureCase;

TEST(VCardFixtures, WhatPhonesAndMailProgramsWriteIsReadWhole) {
  const std::vector<FixtureCase> cases = {
      {"phone_2_1.vcf",
       {{"J\u00fcrgen M\u00fcller", "Stra\u00dfe des 17. Juni 135", "Berlin", "", "10623",
         "+49 170 5550100", "+49 30 5550199",
         "Erste Zeile\r\nZweite Zeile, gr\u00fc\u00dfe \u00e4\u00f6\u00fc", "phone_2_1.vcf:1", {}},
        {"Ann Smith", "12 Elm St, Apt 4", "Winter Park", "FL", "32789", "(407) 555-0100",
         "407-555-0199", "Caf\u00e9 au lait", "phone_2_1.vcf:13", {}},
        {"Dr. Jos\u00e9 Garc\u00eda", "", "", "", "", "555-0133", "", "", "phone_2_1.vcf:29", {}}},
       {"phone_2_1.vcf:22: a card inside a card skipped"}},
      {"mail_3_0.vcf",
       {{"Siobh\u00e1n O'Brien", "12 Oak St, Unit 3", "Orlando", "FL", "32801", "+1 (407) 555-0100",
         "+1 (321) 555-0199",
         "Met at the conference, booth 12; bring the blue folder.\nCall before noon, not after.",
         "mail_3_0.vcf:1", {}},
        {"Mr. Minh Van Nguyen, Jr.", "500 Main St, Suite 200", "Tampa", "FL", "33602",
         "407.555.0142", "", "", "mail_3_0.vcf:22", {}}},
       {"mail_3_0.vcf:29: a card without a name"}},
      {"phone_4_0.vcf",
       {{"Zo\u00eb Kowalski", "42 Lake Rd", "Winter Park", "FL", "32789", "+1-407-555-0188",
         "+1-407-555-0100;ext=12", "Prefers e-mail; call after 5.", "phone_4_0.vcf:1", {}},
        {"Lee Chan", "", "", "", "", "+1 407 555 0166", "", "", "phone_4_0.vcf:13", {}}},
       {"phone_4_0.vcf:13: a card without END:VCARD"}},
  };
  testing::ExpectFixturesRead(ContactsFromVCards, cases);
}

TEST(VCardFixtures, PropertiesKeepTheirLinesAndBinaryDataUntouched) {
  const VCardsRead read = ReadVCards(Fixture("mail_3_0.vcf"));
  // Three cards here, though the same file gives two contacts above: the reader keeps the card
  // without a name, and only the making of contacts drops it.
  ASSERT_EQ(read.cards.size(), 3u);
  const VCard& card = read.cards[0];
  EXPECT_EQ(card.version, "3.0");
  EXPECT_EQ(card.line, 1);
  ASSERT_NE(card.Find("PHOTO"), nullptr);
  const std::string photo =
      "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDBkS"
      "Ew8UHRofHh0aHBwgJC4nICIsIxwcKDcpLCwwMTQ0NB8nOT04MjwuMzQy";
  EXPECT_EQ(card.Find("PHOTO")->value, photo);
  EXPECT_EQ(card.Find("PHOTO")->line, "PHOTO;ENCODING=b;TYPE=JPEG:" + photo);
  // Folded inside a UTF-8 sequence: the bytes join again.
  EXPECT_EQ(card.Find("FN")->value, "Siobh\u00e1n O'Brien");
  EXPECT_EQ(card.Find("ORG")->value, "Acme\\, Inc.;Sales");  // escapes still in place
  EXPECT_EQ(card.Find("X-ABLABEL")->group, "item1");
  for (const VCardProperty& p : card.properties) {
    EXPECT_NE(p.name, "BEGIN");
    EXPECT_NE(p.name, "VERSION");
    EXPECT_NE(p.name, "END");
  }
}

// ---- Lines.

TEST(VCardLines, AnyLineEndAndFoldingGiveTheSameCard) {
  // A fold is a line end and exactly one blank or tab after it; both go when the lines are joined.
  // So "NOTE:one", a line end, two blanks and "two" give "one two" with the second blank, and "F",
  // a line end, a tab and "N:Ann Lee" give an FN property, as a fold may fall inside a name.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"CRLF", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nNOTE:one two\r\nEND:VCARD\r\n"},
      {"LF", "BEGIN:VCARD\nVERSION:3.0\nFN:Ann Lee\nNOTE:one two\nEND:VCARD\n"},
      {"lone CR", "BEGIN:VCARD\rVERSION:3.0\rFN:Ann Lee\rNOTE:one two\rEND:VCARD\r"},
      {"no last line end", "BEGIN:VCARD\nVERSION:3.0\nFN:Ann Lee\nNOTE:one two\nEND:VCARD"},
      {"folded with a blank",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann \r\n Lee\r\nNOTE:one\r\n  two\r\n"
       "END:VCARD\r\n"},
      {"folded with a tab",
       "BEGIN:VCARD\nVERSION:3.0\nF\n\tN:Ann Lee\nNOTE:one \n\ttwo\nEND:VCARD\n"},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "BEGIN:VCARD\nVERSION:3.0\nFN:Ann Lee\nNOTE:one two\nEND:VCARD\n"},
      {"empty lines and text around",
       "From: a mail\n\nBEGIN:VCARD\n\nVERSION:3.0\nFN:Ann Lee\n"
       "NOTE:one two\nEND:VCARD\n\n-- \nsignature\n"},
      {"names in any case", "begin:vcard\nversion:3.0\nfn:Ann Lee\nNote:one two\nEnd:VCard\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const VCardsRead read = ReadVCards(c.text);
    ASSERT_EQ(read.cards.size(), 1u);
    EXPECT_TRUE(read.remarks.empty());
    const VCard& card = read.cards[0];
    EXPECT_EQ(card.version, "3.0");
    ASSERT_EQ(card.properties.size(), 2u);
    EXPECT_EQ(card.properties[0].name, "FN");
    EXPECT_EQ(card.properties[0].value, "Ann Lee");
    EXPECT_EQ(card.properties[1].name, "NOTE");
    EXPECT_EQ(card.properties[1].value, "one two");
  }
}

TEST(VCardLines, CardsAreNumberedByTheLineOfTheirBegin) {
  const VCardsRead read =
      ReadVCards("x\r\nBEGIN:VCARD\r\nFN:A\r\n long\r\nEND:VCARD\rBEGIN:VCARD\nFN:B\nEND:VCARD\n");
  ASSERT_EQ(read.cards.size(), 2u);
  EXPECT_EQ(read.cards[0].line, 2);
  EXPECT_EQ(read.cards[1].line, 6);
  EXPECT_EQ(read.cards[0].version, "");
}

// ---- Parameters.

TEST(VCardParameters, EveryStyleOfTypesIsUnderstood) {
  const struct {
    std::string line;
    std::string group;
    std::vector<std::string> types;  // HasType is true for these
    std::vector<std::string> not_types;
    std::string value;
  } cases[] = {
      {"TEL;TYPE=HOME,VOICE:1", "", {"home", "voice", "HOME"}, {"work", "cell"}, "1"},
      {"TEL;TYPE=home;TYPE=voice:2", "", {"home", "voice"}, {"work"}, "2"},
      {"TEL;HOME;VOICE:3", "", {"home", "voice"}, {"cell"}, "3"},
      {"tel;type=Cell:4", "", {"cell"}, {"home"}, "4"},
      {"TEL;VALUE=uri;TYPE=\"home,voice\":tel:+1-407-555-0100",
       "",
       {"home", "voice"},
       {"uri"},
       "tel:+1-407-555-0100"},
      {"item1.TEL;type=WORK;type=pref:5", "item1", {"work", "pref"}, {"home"}, "5"},
      {"TEL;PREF=1;TYPE=work:6", "", {"work"}, {"1"}, "6"},
      {"TEL:7", "", {}, {"home", "work"}, "7"},
      // A quoted parameter value may hold ';', ',' and ':'.
      {"ADR;LABEL=\"a;b,c:d\";TYPE=home:;;x", "", {"home"}, {"b"}, ";;x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const VCardsRead read = ReadVCards("BEGIN:VCARD\n" + c.line + "\nEND:VCARD\n");
    ASSERT_EQ(read.cards.size(), 1u);
    ASSERT_EQ(read.cards[0].properties.size(), 1u);
    const VCardProperty& p = read.cards[0].properties[0];
    EXPECT_EQ(p.group, c.group);
    EXPECT_EQ(p.value, c.value);
    // The name is given in upper case, but the line keeps what was written, such as
    // "tel;type=Cell:4", and the group before the dot.
    EXPECT_EQ(p.line, c.line);
    for (const std::string& t : c.types) EXPECT_TRUE(p.HasType(t)) << t;
    // Values of other parameters are no types: uri belongs to VALUE, 1 to PREF, and b is only a
    // piece of the quoted LABEL.
    for (const std::string& t : c.not_types) EXPECT_FALSE(p.HasType(t)) << t;
  }
}

TEST(VCardParameters, NamesAreUpperCaseAndValuesMergedAsWritten) {
  const VCardsRead read = ReadVCards(
      "BEGIN:VCARD\nitem2.adr;type=home;Type=Postal;label=\"x\";QUOTED-PRINTABLE:;;a\n"
      "END:VCARD\n");
  ASSERT_EQ(read.cards.size(), 1u);
  const VCardProperty& p = read.cards[0].properties.at(0);
  EXPECT_EQ(p.name, "ADR");
  // Four parameters are written but three kept: type and Type become one TYPE with both values in
  // order, their case untouched, and the bare QUOTED-PRINTABLE is filed under ENCODING. The quotes
  // around the label are not part of its value.
  ASSERT_EQ(p.parameters.size(), 3u);
  EXPECT_EQ(p.parameters[0].name, "TYPE");
  EXPECT_EQ(p.parameters[0].values, (std::vector<std::string>{"home", "Postal"}));
  EXPECT_EQ(p.parameters[1].name, "LABEL");
  EXPECT_EQ(p.parameters[1].values, (std::vector<std::string>{"x"}));
  EXPECT_EQ(p.parameters[2].name, "ENCODING");
  EXPECT_EQ(p.parameters[2].values, (std::vector<std::string>{"QUOTED-PRINTABLE"}));
}

// ---- Values.

TEST(VCardValues, EncodingsAndCharacterSetsBecomeUtf8) {
  // Quoted-printable is undone first and the character set applied to the bytes it gives: =FC
  // turns into the byte FC, which ISO-8859-1 reads as ü. After a soft line break the next line is
  // joined as it is, its leading blank included, so "two=" and " =C3=" keep the blank between
  // them. C3 and A9 stand on different lines there, so UTF-8 can be checked only after the
  // joining.
  const struct {
    const char* what;
    std::string lines;  // the property's content lines, with their line ends
    std::string value;
    bool remark;
  } cases[] = {
      {"quoted-printable", "NOTE;ENCODING=QUOTED-PRINTABLE:caf=C3=A9 =3D ok\n", "caf\u00e9 = ok",
       false},
      {"bare quoted-printable, lower-case hex", "NOTE;QUOTED-PRINTABLE:caf=c3=a9\n", "caf\u00e9",
       false},
      {"soft line breaks", "NOTE;ENCODING=QUOTED-PRINTABLE:one =\r\ntwo=\r\n =C3=\r\n=A9\r\n",
       "one two \u00e9", false},
      {"a stray '='", "NOTE;ENCODING=QUOTED-PRINTABLE:a=ZZ=4\n", "a=ZZ=4", false},
      {"ISO-8859-1", "NOTE;CHARSET=ISO-8859-1:caf\xE9\n", "caf\u00e9", false},
      {"ISO-8859-1 quoted-printable",
       "NOTE;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:Gr=FC=DFe\n", "Gr\u00fc\u00dfe", false},
      {"windows-1252", "NOTE;CHARSET=windows-1252:\x93quoted\x94\n", "\u201cquoted\u201d", false},
      {"UTF-8 named", "NOTE;CHARSET=utf-8:caf\xC3\xA9\n", "caf\u00e9", false},
      {"no character set, UTF-8", "NOTE:caf\xC3\xA9\n", "caf\u00e9", false},
      {"invalid UTF-8", "NOTE:caf\xE9 \xC3\xA9\n", "caf\uFFFD \u00e9", true},
      {"an unknown character set", "NOTE;CHARSET=X-NO-SUCH:caf\xC3\xA9 \xFF\n", "caf\u00e9 \uFFFD",
       true},
      {"a character set name that is no name", "NOTE;CHARSET=../../x:ok\n", "ok", true},
      {"bytes not of the character set", "NOTE;CHARSET=SHIFT_JIS:\x81\n", "\uFFFD", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const VCardsRead read = ReadVCards("BEGIN:VCARD\nVERSION:2.1\n" + c.lines + "END:VCARD\n");
    ASSERT_EQ(read.cards.size(), 1u);
    ASSERT_EQ(read.cards[0].properties.size(), 1u);
    EXPECT_EQ(read.cards[0].properties[0].value, c.value);
    // One property gives one remark at most: the row with an unknown character set also holds the
    // bad byte FF, and still brings only one.
    ASSERT_EQ(read.remarks.size(), c.remark ? 1u : 0u);
    if (c.remark) {
      EXPECT_EQ(read.remarks[0].rfind("3: NOTE: ", 0), 0u) << read.remarks[0];
    }
  }
}

// What the file names is shown in a remark, but never as control characters for the terminal.
TEST(VCardValues, RemarksShowNoControlCharacters) {
  const VCardsRead read =
      ReadVCards("BEGIN:VCARD\nNOTE;CHARSET=\x1b[2J:ok\nX-\x1b]0;T\a:\xFF\nEND:VCARD\n");
  EXPECT_EQ(read.remarks,
            (std::vector<std::string>{"2: NOTE: not text of the character set ?[2J; kept as UTF-8",
                                      "3: X-?]0: bytes that are not UTF-8 replaced by U+FFFD"}));
}

TEST(VCardValues, Base64IsNeverDecoded) {
  // Without indentation, as some phones write it, the data goes on to the blank line.
  const VCardsRead read = ReadVCards(
      "BEGIN:VCARD\r\nPHOTO;ENCODING=BASE64;CHARSET=ISO-8859-1:/9j/4A=\r\nAAQSk\xFF\r\n\r\n"
      "KEY;ENCODING=b:TUlJ\r\nFN:A\r\nEND:VCARD\r\n");
  ASSERT_EQ(read.cards.size(), 1u);
  const VCard& card = read.cards[0];
  // The second line of PHOTO is not indented, and the '=' before it does not end the data; the
  // blank line does. KEY has its data on one line, and FN right after it is still a property of
  // its own.
  ASSERT_EQ(card.properties.size(), 3u);
  // FF passes untouched although CHARSET is given: neither the character set nor the UTF-8 check
  // is applied to base64, which is why there is no remark either.
  EXPECT_EQ(card.Find("PHOTO")->value, "/9j/4A=AAQSk\xFF");
  EXPECT_EQ(card.Find("PHOTO")->line, "PHOTO;ENCODING=BASE64;CHARSET=ISO-8859-1:/9j/4A=AAQSk\xFF");
  EXPECT_EQ(card.Find("KEY")->value, "TUlJ");
  EXPECT_EQ(card.Find("FN")->value, "A");
  EXPECT_TRUE(read.remarks.empty());
}

TEST(VCardValues, EscapesAreUndoneAndStructuredValuesSplit) {
  const struct {
    std::string in, out;
  } unescape[] = {
      {"a\\nb\\Nc", "a\nb\nc"}, {"a\\,b\\;c", "a,b;c"}, {"back\\\\slash", "back\\slash"},
      {"\\\\n", "\\n"},         {"C:\\x", "C:\\x"},     {"end\\", "end\\"},
  };
  // Escapes are read from left to right, two characters at a time. In \\n the first backslash
  // takes the second and the n stays a letter, so no line break arises. An unknown pair such as \x
  // and a single backslash at the end stay as written.
  for (const auto& c : unescape) EXPECT_EQ(UnescapeVCardValue(c.in), c.out) << c.in;

  const struct {
    std::string in;
    std::vector<std::string> parts;
  } split[] = {
      {"Family;Given;;;", {"Family", "Given", "", "", ""}},
      {"a\\;b;c\\,d;e\\\\;f", {"a;b", "c,d", "e\\", "f"}},
      {"", {""}},
      {"trailing\\", {"trailing\\"}},
  };
  // Splitting has to know the escapes: in e\\;f the two backslashes form a pair, so the ';' after
  // them separates, while in a\;b it does not. An empty value has one empty part, not none.
  for (const auto& c : split) EXPECT_EQ(SplitVCardValue(c.in), c.parts) << c.in;
}

// ---- Cards.

TEST(VCardCards, BrokenStructureIsSurvived) {
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> names;  // of the contacts, in order
    std::vector<std::string> remarks;
  } cases[] = {
      {"no END at the end", "BEGIN:VCARD\nFN:A\nTEL:1\n", {"A"}, {"f:1: a card without END:VCARD"}},
      {"no END and no name",
       "BEGIN:VCARD\nTEL:1\n",
       {},
       {"f:1: a card without END:VCARD", "f:1: a card without a name"}},
      {"no END before the next card",
       "BEGIN:VCARD\nFN:A\nBEGIN:VCARD\nFN:B\nEND:VCARD\n",
       {"A", "B"},
       {"f:1: a card without END:VCARD"}},
      {"an agent's card inside",
       "BEGIN:VCARD\nFN:A\nAGENT:\nBEGIN:VCARD\nFN:Agent\nAGENT:\nBEGIN:VCARD\nFN:Deeper\n"
       "END:VCARD\nEND:VCARD\nTEL:1\nEND:VCARD\nBEGIN:VCARD\nFN:B\nEND:VCARD\n",
       {"A", "B"},
       {"f:4: a card inside a card skipped"}},
      {"an agent's card without END",
       "BEGIN:VCARD\nFN:A\nAGENT:\nBEGIN:VCARD\nFN:Agent\n",
       {"A"},
       {"f:4: a card inside a card skipped", "f:1: a card without END:VCARD"}},
      {"a line without ':'",
       "BEGIN:VCARD\nFN:A\ngarbage\nEND:VCARD\n",
       {"A"},
       {"f:3: a line without ':' ignored"}},
      {"END outside a card", "END:VCARD\nBEGIN:VCARD\nFN:A\nEND:VCARD\nEND:VCARD\n", {"A"}, {}},
      {"BEGIN of something else", "BEGIN:VCALENDAR\nFN:X\nEND:VCALENDAR\n", {}, {}},
      {"empty", "", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ContactsRead read = ContactsFromVCards(c.text, "f");
    std::vector<std::string> names;
    for (const Contact& contact : read.contacts) names.push_back(contact.name);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(read.remarks, c.remarks);
  }
}

// A long file of long folded lines is read in one pass: each of these would take minutes if
// any step looked back over what it had read.
TEST(VCardCards, HugeInputsAreReadWhole) {
  // The search for the ':' of a line folded many times goes on where it stopped.
  std::string folded = "BEGIN:VCARD\r\nFN:Long\r\nX-LONG";
  // Each turn adds one x, the line end and the first blank being dropped. The ':' comes only after
  // the last, so a search from the start at each fold would take about 200000 * 200000 / 2, or 20
  // billion, steps.
  for (int i = 0; i < 200000; ++i) folded += "\r\n x";
  folded += ":end\r\nitem1.TEL:1\r\n";
  // All labels and numbers share the group item1, which would be slow if each number searched
  // through the properties for its label.
  for (int i = 0; i < 100000; ++i) folded += "item1.X-ABLabel:work\r\nitem1.TEL:2\r\n";
  folded += "END:VCARD\r\n";
  const VCardsRead read = ReadVCards(folded);
  ASSERT_EQ(read.cards.size(), 1u);
  // FN, X-LONG and the first TEL make 3, and 100000 turns of two lines add 200000.
  ASSERT_EQ(read.cards[0].properties.size(), 200003u);
  EXPECT_EQ(read.cards[0].properties[1].line, "X-LONG" + std::string(200000, 'x') + ":end");
  const ContactsRead labelled = ContactsFromVCards(folded, "l");
  ASSERT_EQ(labelled.contacts.size(), 1u);
  // The first number takes its type from a label that follows it, so a label counts also when it
  // stands after its number. The later numbers are work numbers too, but the first one wins.
  EXPECT_EQ(labelled.contacts[0].work_phone, "1");

  std::string qp = "BEGIN:VCARD\nFN:Q\nNOTE;ENCODING=QUOTED-PRINTABLE:";
  for (int i = 0; i < 200000; ++i) qp += "=41=\n";
  // The last data line ends in a soft line break too. The empty line takes up that break; without
  // it END:VCARD would become part of the note.
  qp += "\nEND:VCARD\n";
  const ContactsRead contacts = ContactsFromVCards(qp, "q");
  ASSERT_EQ(contacts.contacts.size(), 1u);
  EXPECT_EQ(contacts.contacts[0].notes, std::string(200000, 'A'));

  std::string many;
  for (int i = 0; i < 20000; ++i) many += "BEGIN:VCARD\nFN:N" + std::to_string(i) + "\nEND:VCARD\n";
  EXPECT_EQ(ContactsFromVCards(many, "m").contacts.size(), 20000u);
}

// ---- Contacts.

// The one contact of a card of `lines` (those between BEGIN:VCARD and END:VCARD).
Contact OneCard(const std::string& lines) {
  // The text passed in must close with a line end, or END:VCARD would run into the last property.
  const ContactsRead read = ContactsFromVCards("BEGIN:VCARD\n" + lines + "END:VCARD\n", "f");
  // EXPECT is used because ASSERT can only stand in a function returning void; the check for an
  // empty list below then keeps the index in range.
  EXPECT_EQ(read.contacts.size(), 1u) << lines;
  return read.contacts.empty() ? Contact{} : read.contacts[0];
}

TEST(VCardContacts, TheNameComesFromFnElseN) {
  // The parts of N are family, given and middle name, prefix and suffix. They are put together as
  // prefix, given, middle, family, and then the suffix after a comma; empty or missing parts leave
  // no blank, and a suffix alone has no comma. An FN without text counts as absent.
  const struct {
    std::string lines, name;
  } cases[] = {
      {"FN:Ann Lee\nN:Other;Name\n", "Ann Lee"},
      {"FN:  Ann\\, the First  \n", "Ann, the First"},
      {"N:Lee;Ann;;;\n", "Ann Lee"},
      {"N:Lee;Ann\n", "Ann Lee"},
      {"N:Lee\n", "Lee"},
      {"N:;Ann;;;\n", "Ann"},
      {"N:Public;John;Quinlan;Mr.;Esq.\n", "Mr. John Quinlan Public, Esq."},
      {"FN:\nN:Lee;Ann;;;\n", "Ann Lee"},
      {"N:O\\;Brien;Ann\n", "Ann O;Brien"},
      {"N:;;;;Jr.\n", "Jr."},
  };
  for (const auto& c : cases) EXPECT_EQ(OneCard(c.lines).name, c.name) << c.lines;
}

// Home: the first typed home, else the first untyped (or voice), else the first mobile;
// work: the first typed work; a fax, pager or other number never; the rest named.
TEST(VCardContacts, TheNumbersAreChosenByType) {
  using Left = std::vector<std::string>;
  // One number may fill both places: a work mobile is the first typed work and, with nothing
  // better, the first mobile. A label is used only where there is no type. One of no known kind,
  // such as Mother, leaves the number untyped, so 6 comes before the mobile 1 as home number.
  const struct {
    const char* what;
    std::string lines;
    std::string home, work;
    // The kind goes in brackets behind each number, in the order of the card. A number equal to a
    // chosen one is not listed, and neither is an empty one.
    Left left_out;
  } cases[] = {
      {"home and work", "TEL;TYPE=WORK:2\nTEL;TYPE=HOME:1\n", "1", "2", {}},
      {"work only is no home number", "TEL;WORK;VOICE:2\n", "", "2", {}},
      {"a typed home before an untyped one listed first",
       "TEL:1\nTEL;HOME:3\nTEL;WORK:2\n",
       "3",
       "2",
       {"1 (no type)"}},
      // An iPhone's preferred mobile, listed first, is not the home number.
      {"cell first", "TEL;TYPE=CELL:1\nTEL;TYPE=HOME:3\n", "3", "", {"1 (mobile)"}},
      {"untyped before mobile", "TEL;CELL:1\nTEL;VOICE:2\n", "2", "", {"1 (mobile)"}},
      {"mobile where nothing else is", "TEL;CELL:1\nTEL;CELL:2\n", "1", "", {"2 (mobile)"}},
      {"voice and pref are no place", "TEL;TYPE=VOICE,PREF:1\n", "1", "", {}},
      {"fax only",
       "TEL;FAX:9\nTEL;TYPE=fax,work:8\nTEL;HOME;FAX:7\nTEL;HOME:1\n",
       "1",
       "",
       {"9 (fax)", "8 (work fax)", "7 (home fax)"}},
      {"pager only", "TEL;PAGER:9\nTEL;WORK:2\n", "", "2", {"9 (pager)"}},
      {"a fax is never a telephone, voice or not", "TEL;TYPE=fax,voice:1\n", "", "", {"1 (fax)"}},
      {"other", "TEL;TYPE=OTHER,VOICE:5\nTEL;TYPE=HOME:1\n", "1", "", {"5 (other)"}},
      {"the first work", "TEL;WORK:2\nTEL;WORK:3\n", "", "2", {"3 (work)"}},
      {"work cell", "TEL;TYPE=work,cell:1\n", "1", "1", {}},
      {"the same number twice is not lost", "TEL;HOME:1\nTEL;CELL:1\n", "1", "", {}},
      {"tel: URIs",
       "TEL;VALUE=uri;TYPE=home:tel:+1-407-555-0100\nTEL;VALUE=uri;TYPE=work:TEL:555;ext=1\n",
       "+1-407-555-0100",
       "555;ext=1",
       {}},
      {"labels of groups",
       "item1.TEL:9\nitem1.X-ABLabel:_$!<WorkFAX>!$_\nitem2.TEL:2\nitem2.X-ABLabel:Office\n"
       "item3.TEL:1\nITEM3.X-ABLabel:_$!<Mobile>!$_\nitem4.TEL:4\nitem4.X-ABLabel:_$!<Other>!$_\n"
       "item5.TEL:6\nitem5.X-ABLabel:Mother\n",
       "6",
       "2",
       {"9 (work fax)", "1 (mobile)", "4 (other)"}},
      {"a label does not outweigh a type",
       "item1.TEL;TYPE=HOME:1\nitem1.X-ABLabel:work\n",
       "1",
       "",
       {}},
      {"blanks around", "TEL;HOME:  555 0100 \nTEL;FAX: \n", "555 0100", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A card without a name makes no contact, so FN is added to each.
    const Contact got = OneCard("FN:A\n" + c.lines);
    EXPECT_EQ(got.home_phone, c.home);
    EXPECT_EQ(got.work_phone, c.work);
    EXPECT_EQ(got.numbers_left_out, c.left_out);
  }
}

TEST(VCardContacts, TheAddressIsTheFirstHomeElseTheFirst) {
  // The parts of ADR are post office box, extended address, street, city, state, zip and country.
  // The extended address goes behind the street after a comma, or takes its place if there is
  // none; a line break within the street becomes a comma as well, but not one at its end. Missing
  // parts are empty.
  const struct {
    const char* what;
    std::string lines;
    std::string street, city, state, zip;
  } cases[] = {
      {"home after work", "ADR;TYPE=work:;;1 Work St;W;WS;1\nADR;TYPE=home:;;2 Home St;H;HS;2\n",
       "2 Home St", "H", "HS", "2"},
      {"the first of two homes", "ADR;HOME:;;A;;;\nADR;HOME:;;B;;;\n", "A", "", "", ""},
      {"none typed home", "ADR;TYPE=work:;;1 Work St;W;WS;1\nADR:;;3 Other;O;OS;3\n", "1 Work St",
       "W", "WS", "1"},
      {"street and extended", "ADR:;Apt 4;12 Elm St;Orlando;FL;32801;USA\n", "12 Elm St, Apt 4",
       "Orlando", "FL", "32801"},
      {"extended only", "ADR:;Building 7;;Orlando;;;\n", "Building 7", "Orlando", "", ""},
      {"a PO box only", "ADR:PO Box 12;;;Orlando;FL;32801\n", "PO Box 12", "Orlando", "FL",
       "32801"},
      {"a street of lines", "ADR:;;12 Oak St\\nUnit 3\\n;Orlando\n", "12 Oak St, Unit 3", "Orlando",
       "", ""},
      {"escaped separators", "ADR:;;1\\; 2\\, 3;C\n", "1; 2, 3", "C", "", ""},
      {"short", "ADR:;;Only\n", "Only", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // One ADR is taken whole, its fields never mixed with another's. With no home address the
    // first wins, even a work one before an untyped one, which differs from the choice of numbers.
    const Contact got = OneCard("FN:A\n" + c.lines);
    EXPECT_EQ(got.street, c.street);
    EXPECT_EQ(got.city, c.city);
    EXPECT_EQ(got.state, c.state);
    EXPECT_EQ(got.zip, c.zip);
  }
}

TEST(VCardContacts, FieldsAreAlwaysText) {
  // A name given as base64 is kept as written by the reader, but a contact's field is UTF-8.
  const Contact got = OneCard("FN;ENCODING=b:\xFF\xFEw\nNOTE:\\n\n");
  EXPECT_EQ(got.name, "\uFFFD\uFFFDw");
  // Notes are not trimmed, unlike names and numbers: a note of one line break stays.
  EXPECT_EQ(got.notes, "\n");
  EXPECT_TRUE(IsValidUtf8(got.name));
}

}  // namespace
}  // namespace telvora
