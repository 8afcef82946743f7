// The vCard and CSV writers: escaping, folding, the name's parts, the numbers and quoting.
#include "interchange/export_formats.h"

#include <gtest/gtest.h>

#include "commands/export_command.h"

namespace telvora {
namespace {

// The values of one entry, a phone number in three pieces as the entry stores it. Tests fill it by
// position or by member name, and both depend on the order of declaration: moving a member would
// shift the positional lists silently and break the named ones, which C++20 requires in that
// order. Members not given stay empty.
struct Fields {
  std::string name{}, street{}, city{}, state{}, zip{}, area{}, exchange{}, line{}, work_area{},
      work_exchange{}, work_line{}, notes{};
};

// Field values are code page 437 bytes, as in phone.dat.
Entry MakeEntry(const Fields& f) {
  // All twelve fields are set each time, the empty ones too, so no test depends on what a new
  // Entry holds.
  Entry entry;
  entry.field(Field::Name).set(f.name);
  entry.field(Field::Street).set(f.street);
  entry.field(Field::City).set(f.city);
  entry.field(Field::State).set(f.state);
  entry.field(Field::Zip).set(f.zip);
  entry.field(Field::PhoneArea).set(f.area);
  entry.field(Field::PhoneExchange).set(f.exchange);
  entry.field(Field::PhoneLine).set(f.line);
  entry.field(Field::WorkArea).set(f.work_area);
  entry.field(Field::WorkExchange).set(f.work_exchange);
  entry.field(Field::WorkLine).set(f.work_line);
  entry.field(Field::Notes).set(f.notes);
  return entry;
}

// Each input character is escaped once. In the last case backslash, comma, semicolon come out as a
// doubled backslash, an escaped comma and an escaped semicolon: six characters from three.
// Escaping backslashes after the others would double the ones just added. A CRLF counts as one
// line end and gives a single \n, the same as a bare LF.
TEST(VCardText, EscapesWhatRfc2426Reserves) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"a,b", "a\\,b"},
      {"a;b", "a\\;b"},
      {"back\\slash", "back\\\\slash"},
      {"two\nlines", "two\\nlines"},
      {"two\r\nlines", "two\\nlines"},
      {"\\,;", "\\\\\\,\\;"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeVCardText(c.in), c.out) << c.in;
}

// Every physical line at most 75 octets, no line starting inside a UTF-8 sequence, and
// unfolding gives the line back.
void ExpectFoldedWell(const std::string& line) {
  const std::string folded = FoldVCardLine(line);
  ASSERT_GE(folded.size(), 2u);
  // The CRLF belongs to the folded result, so even an empty line gives two octets. The loop below
  // relies on it to find an end for each part.
  ASSERT_EQ(folded.substr(folded.size() - 2), "\r\n");
  std::string unfolded;
  size_t at = 0;
  bool first = true;
  while (at < folded.size()) {
    const size_t end = folded.find("\r\n", at);
    // Without this stop, a part with no CRLF after it would set the next position from npos.
    ASSERT_NE(end, std::string::npos);
    std::string part = folded.substr(at, end - at);
    // Measured before the leading blank is taken off, since that blank counts toward the 75 octets
    // of a continuation line.
    EXPECT_LE(part.size(), 75u) << line;
    if (!first) {
      ASSERT_FALSE(part.empty());
      EXPECT_EQ(part[0], ' ');
      part.erase(0, 1);
      // A continuation line of a blank alone would carry nothing, and there would be no first
      // octet to look at below.
      ASSERT_FALSE(part.empty());
      // UTF-8 continuation octets have the form 10xxxxxx, so masking with 0xC0 leaves 0x80. The
      // second octet of e acute, 0xA9, would give that and show that the fold split the character.
      EXPECT_NE(static_cast<uint8_t>(part[0]) & 0xC0, 0x80) << "cut inside a character";
    }
    unfolded += part;
    first = false;
    at = end + 2;
  }
  EXPECT_EQ(unfolded, line);
}

// The first line holds 75 octets of text, each later one 74 after its blank: 149 octets fit in two
// lines, 150 need a third. Sixty box characters are 180 octets: 25 of them fill the first line, 24
// make the second (1 + 72, as another would reach 76), and the last 11 go on the third.
TEST(VCardText, FoldsAtSeventyFiveOctetsNeverInsideACharacter) {
  const std::string e_acute = "\xC3\xA9", box = "\xE2\x94\x80";
  const struct {
    std::string line;
    size_t physical_lines;
  } cases[] = {
      {std::string(75, 'a'), 1},
      {std::string(76, 'a'), 2},
      {std::string(75 + 74, 'a'), 2},
      {std::string(75 + 74 + 1, 'a'), 3},
      // A two-octet character that would straddle octets 75 and 76 goes to the next line.
      {std::string(74, 'a') + e_acute + "b", 2},
      // Three-octet characters only: lines of 75 and 1 + 72 octets.
      {[&] {
         std::string s;
         for (int i = 0; i < 60; ++i) s += box;
         return s;
       }(),
       3},
      {"", 1},
  };
  for (const auto& c : cases) {
    ExpectFoldedWell(c.line);
    const std::string folded = FoldVCardLine(c.line);
    size_t lines = 0;
    // Counts the CRLFs, one for each physical line; stepping by 2 passes over the pair just found.
    for (size_t at = folded.find("\r\n"); at != std::string::npos; at = folded.find("\r\n", at + 2))
      ++lines;
    EXPECT_EQ(lines, c.physical_lines) << c.line.size();
  }
  // The first line holds exactly 75 octets when the character boundary allows it.
  EXPECT_EQ(FoldVCardLine(std::string(74, 'a') + e_acute + "b").find("\r\n"), 74u);
  EXPECT_EQ(FoldVCardLine(std::string(73, 'a') + e_acute + "b").find("\r\n"), 75u);
}

// A comma decides: what stands before it is the family name, what follows is the given name, with
// or without a blank between. Without a comma the last word is the family name, so "van" in "Mary
// Ann van Dyke" goes with the given names. A single word is a family name, and blanks around the
// whole name are dropped.
TEST(VCardName, FamilyAndGivenNames) {
  const struct {
    std::string name, family, given;
  } cases[] = {
      {"Smith, John", "Smith", "John"},
      {"Smith,John", "Smith", "John"},
      {"John Smith", "Smith", "John"},
      {"Mary Ann van Dyke", "Dyke", "Mary Ann van"},
      {"Cher", "Cher", ""},
      {"  John Smith  ", "Smith", "John"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const NameParts parts = SplitName(c.name);
    EXPECT_EQ(parts.family, c.family) << c.name;
    EXPECT_EQ(parts.given, c.given) << c.name;
  }
}

TEST(VCardCard, PropertiesOfAnEntry) {
  const Entry full = MakeEntry({"Smith, John", "12 Oak St; Apt 3", "Orlando", "FL", "32801", "407",
                                "555", "0100", "321", "555", "0199", "back\\door"});
  // The time stamp is passed in rather than read from the clock, so the whole card can be
  // compared, order of properties included. Only the text of a value is escaped, never the
  // semicolons between its parts: in ADR the one inside the street has a backslash and the
  // separators have none.
  const std::string card = VCardOf(full, "20261223T225100Z");
  EXPECT_EQ(card,
            "BEGIN:VCARD\r\n"
            "VERSION:3.0\r\n"
            "FN:Smith\\, John\r\n"
            "N:Smith;John;;;\r\n"
            "ADR;TYPE=HOME:;;12 Oak St\\; Apt 3;Orlando;FL;32801;\r\n"
            "TEL;TYPE=HOME,VOICE:(407) 555-0100\r\n"
            "TEL;TYPE=WORK,VOICE:(321) 555-0199\r\n"
            "NOTE:back\\\\door\r\n"
            "UID:" +
                VCardUid(full) +
                "\r\n"
                "REV:20261223T225100Z\r\n"
                "END:VCARD\r\n");

  // Empty numbers give no TEL, an empty address no ADR, empty notes no NOTE.
  const std::string bare = VCardOf(MakeEntry({.name = "Cher"}), "20261223T225100Z");
  // A search of the whole card is enough: the prefix of the UID is "telvora" in small letters, so
  // it doesn't match TEL.
  EXPECT_EQ(bare.find("TEL"), std::string::npos);
  EXPECT_EQ(bare.find("ADR"), std::string::npos);
  EXPECT_EQ(bare.find("NOTE"), std::string::npos);
  EXPECT_NE(bare.find("N:Cher;;;;\r\n"), std::string::npos);

  // Only the work number: one TEL, typed work.
  const std::string work_only = VCardOf(
      MakeEntry({.name = "A B", .work_area = "212", .work_exchange = "555", .work_line = "1234"}),
      "20261223T225100Z");
  // A number with all three pieces empty leaves out its TEL altogether, not an empty one.
  EXPECT_EQ(work_only.find("TYPE=HOME,VOICE"), std::string::npos);
  EXPECT_NE(work_only.find("TEL;TYPE=WORK,VOICE:(212) 555-1234\r\n"), std::string::npos);
}

TEST(VCardCard, CodePage437IsUtf8) {
  // 0x82 e acute, 0x9B cent, 0xC4 box line.
  const std::string card =
      VCardOf(MakeEntry({.name = "Ren\x82 Dupr\x82", .notes = "\x9B\xC4"}), "20261223T225100Z");
  // FN and N are both checked because the name is written twice, once whole and once in parts, and
  // each must be converted.
  EXPECT_NE(card.find("FN:Ren\xC3\xA9 Dupr\xC3\xA9\r\n"), std::string::npos);
  EXPECT_NE(card.find("N:Dupr\xC3\xA9;Ren\xC3\xA9;;;\r\n"), std::string::npos);
  EXPECT_NE(card.find("NOTE:\xC2\xA2\xE2\x94\x80\r\n"), std::string::npos);
}

// phone.dat bytes below 32 and 127 are code page 437 glyphs (a note for CR, a square for LF,
// a bullet for BEL): the vCard and the CSV hold those characters, and no control byte but
// the CRLF that ends their lines.
TEST(ExportFormats, ControlBytesOfTheBookLeaveAsTheirGlyphs) {
  // The string for the line number is split after \x1b because the 1 that follows would be read as
  // another hex digit. In the city, \a is the BEL byte, and the text goes on with "lando".
  const Entry entry = MakeEntry({.name = "Ann\rSmith\n",
                                 .city = "Or\alando",
                                 .area = "4\b7",
                                 .exchange = "555",
                                 .line = "01\x1b"
                                         "1",
                                 .notes = "\t\x7f\x01"});
  const std::string card = VCardOf(entry, "20261223T225100Z");
  EXPECT_NE(card.find("FN:Ann\u266aSmith\u25d9\r\n"), std::string::npos);
  // The CR and LF bytes become glyphs and not blanks or line ends, so this name is one word and
  // goes whole into the family part, with its last glyph kept.
  EXPECT_NE(card.find("N:Ann\u266aSmith\u25d9;;;;\r\n"), std::string::npos);
  EXPECT_NE(card.find("ADR;TYPE=HOME:;;;Or\u2022lando;;;\r\n"), std::string::npos);
  EXPECT_NE(card.find("TEL;TYPE=HOME,VOICE:(4\u25d87) 555-01\u21901\r\n"), std::string::npos);
  EXPECT_NE(card.find("NOTE:\u25cb\u2302\u263a\r\n"), std::string::npos);
  // No field is quoted here. The LF in the name is already a glyph when the need for quotes is
  // judged; as a raw line end it would have called for them.
  EXPECT_EQ(CsvOf({entry}),
            "name,street,city,state,zip,home_phone,work_phone,notes\r\n"
            "Ann\u266aSmith\u25d9,,Or\u2022lando,,,(4\u25d87) 555-01\u21901,,"
            "\u25cb\u2302\u263a\r\n");
  for (const std::string& text : {card, CsvOf({entry})}) {
    for (size_t i = 0; i < text.size(); ++i) {
      const auto byte = static_cast<uint8_t>(text[i]);
      // A CR counts as a line end only with an LF right after it, an LF only with a CR right
      // before it, so either one alone fails the check below.
      const bool line_end = (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ||
                            (byte == '\n' && i > 0 && text[i - 1] == '\r');
      EXPECT_TRUE(line_end || (byte >= 32 && byte != 127)) << "byte " << int(byte) << " at " << i;
      // A continuation byte 0x80 to 0x9F after C2 would make a C1 control.
      if (i > 0 && static_cast<uint8_t>(text[i - 1]) == 0xC2) {
        // After C2, the octets 0x80 to 0x9F encode U+0080 to U+009F. The cent sign, C2 A2, is an
        // example of one that may pass.
        EXPECT_GE(byte, 0xA0) << i;
      }
    }
  }
}

TEST(VCardCard, UidFollowsTheNameAndItsPlaceAmongThoseOfTheName) {
  const Entry a = MakeEntry({.name = "John Smith", .city = "Orlando"});
  const Entry b = MakeEntry({.name = "John Smith", .city = "Tampa", .area = "813"});
  const Entry c = MakeEntry({.name = "John Smyth"});
  // City and phone number have no part in the UID, so correcting an address keeps it; one changed
  // letter of the name gives another.
  EXPECT_EQ(VCardUid(a), VCardUid(b));
  EXPECT_NE(VCardUid(a), VCardUid(c));
  // FNV-1a 64 of the name's bytes: fixed across runs and builds; the first of a name keeps
  // the UID it always had.
  EXPECT_EQ(VCardUid(MakeEntry({.name = "a"})), "telvora-af63dc4c8601ec8c");
  // Places count from 0 but the suffix from 2: place 0 has none, place 1 gets "-2".
  EXPECT_EQ(VCardUid(MakeEntry({.name = "a"}), 1), "telvora-af63dc4c8601ec8c-2");
  // a and b share a name, so the John Smiths at positions 0, 2 and 3 get places 0, 1 and 2. John
  // Smyth is counted apart, with 0 and 1.
  EXPECT_EQ(NamePlaces({a, c, b, a, c}), (std::vector<int>{0, 0, 1, 2, 1}));
}

// Two entries of one name are two cards, each with a UID of its own, the same at every
// export while the names stay.
TEST(VCardCard, EntriesOfOneNameHaveUidsOfTheirOwn) {
  const std::vector<Entry> book = {MakeEntry({.name = "John Smith", .city = "Orlando"}),
                                   MakeEntry({.name = "John Smith", .city = "Tampa"}),
                                   MakeEntry({.name = "Zed"})};
  auto uids_of = [](const std::string& cards) {
    std::vector<std::string> uids;
    for (size_t at = cards.find("UID:"); at != std::string::npos; at = cards.find("UID:", at + 1)) {
      // Skips the four characters of "UID:" and stops at the CRLF. This works while a UID is short
      // enough not to be folded.
      uids.push_back(cards.substr(at + 4, cards.find("\r\n", at) - at - 4));
    }
    return uids;
  };
  const std::string uid = VCardUid(book[0]);
  const std::vector<std::string> uids = uids_of(VCardsOf(book, 0));
  EXPECT_EQ(uids_of(VCardsOf(book, 99999)), uids);
  // The first John Smith keeps the plain UID and the second gets the suffix; Zed, the first of his
  // name, gets none although he is third in the book. Places follow the order of the entries
  // given.
  EXPECT_EQ(uids, (std::vector<std::string>{uid, uid + "-2", VCardUid(book[2])}));
}

// RFC 4180 asks for quotes around commas, quotes and line ends. Blanks at either end get them as
// well, because the CSV reader trims fields that aren't quoted and would lose them on the way
// back. A quote inside is doubled, a line end is kept as it is, and an empty field stays bare.
TEST(Csv, QuotesWhereRfc4180NeedsIt) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"two\nlines", "\"two\nlines\""},
      {" padded ", "\" padded \""},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvField(c.in), c.out) << c.in;
}

TEST(Csv, HeaderAndRows) {
  const std::vector<Entry> entries = {
      MakeEntry({"Smith, John", "12 Oak St", "Orlando", "FL", "32801", "407", "555", "0100", "", "",
                 "", "likes \"tea\""}),
      MakeEntry(
          {.name = "Ren\x82", .work_area = "212", .work_exchange = "555", .work_line = "1234"}),
  };
  // Each row has all eight fields, so empty ones still leave their commas. A number with no pieces
  // is an empty field, without the brackets and dash of the pattern. The column names are ones
  // ContactsFromCsv recognizes.
  EXPECT_EQ(CsvOf(entries),
            "name,street,city,state,zip,home_phone,work_phone,notes\r\n"
            "\"Smith, John\",12 Oak St,Orlando,FL,32801,(407) 555-0100,,\"likes \"\"tea\"\"\"\r\n"
            "Ren\xC3\xA9,,,,,,(212) 555-1234,\r\n");
  // An empty book still gives the header row.
  EXPECT_EQ(CsvOf({}), "name,street,city,state,zip,home_phone,work_phone,notes\r\n");
}

TEST(ExportOptions, WordsAndMisuses) {
  using Format = ExportOptions::Format;
  // A value may be the next word, follow an equals sign, or be joined to the short option, as in
  // -oout.csv. A missing value and an empty one are told apart: "--output" followed by "=" and
  // nothing has its own message. After "--" even "--format" is a plain argument, and since export
  // takes none, it is refused.
  const struct {
    std::vector<std::string> words;
    Format format;
    std::string output, error;
  } cases[] = {
      {{}, Format::VCard, "", ""},
      {{"--format", "csv"}, Format::Csv, "", ""},
      {{"--format=vcard"}, Format::VCard, "", ""},
      {{"-o", "out.vcf"}, Format::VCard, "out.vcf", ""},
      {{"-oout.csv", "--format", "csv"}, Format::Csv, "out.csv", ""},
      {{"--output=x"}, Format::VCard, "x", ""},
      {{"-o", "-"}, Format::VCard, "-", ""},
      {{"--", "--format"}, Format::VCard, "", "unexpected argument '--format'"},
      {{"--"}, Format::VCard, "", ""},  // "--" ends the options, as after the other commands
      {{"--format", "ldif"}, Format::VCard, "", "unknown format 'ldif' (vcard or csv)"},
      {{"--format"}, Format::VCard, "", "option --format needs a value"},
      {{"-o"}, Format::VCard, "", "option -o needs a value"},
      {{"--output="}, Format::VCard, "", "option --output needs a file name"},
      {{"--frob"}, Format::VCard, "", "unknown option --frob"},
      {{"-x"}, Format::VCard, "", "unknown option -x"},
      {{"stray"}, Format::VCard, "", "unexpected argument 'stray'"},
  };
  for (const auto& c : cases) {
    const ExportOptions options = ParseExportOptions(c.words);
    EXPECT_EQ(options.error, c.error);
    // Where an error is expected, the format and output in the table are only fillers, so they
    // aren't compared.
    if (c.error.empty()) {
      EXPECT_EQ(options.format, c.format);
      EXPECT_EQ(options.output, c.output);
    }
  }
}

}  // namespace
}  // namespace telvora
