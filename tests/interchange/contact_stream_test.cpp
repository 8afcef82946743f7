// An import's file read a chunk at a time: the same contacts and remarks however the chunks
// split it (a byte-order mark, a CRLF, a card or a quoted field cut in two), the kind of
// file told from its lines as they come, and the limits that refuse a file.
#include "interchange/contact_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/import_command.h"

namespace telvora {
namespace {

// `utf8` in UTF-16 (little or big endian) after its byte-order mark.
std::string Utf16(const std::string& utf8, bool big_endian) {
  std::u16string units;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) code = (code << 6) | (utf8[i + k] & 0x3F);
    i += static_cast<size_t>(length);
    if (code >= 0x10000) {
      units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(code);
    }
  }
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : units) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    out += big_endian ? high : low;
    out += big_endian ? low : high;
  }
  return out;
}

// Contacts and remarks as one text, to compare runs.
std::string Shown(const ContactsRead& read) {
  std::string out;
  for (const Contact& c : read.contacts) {
    for (const std::string* field : {&c.origin, &c.name, &c.street, &c.city, &c.state, &c.zip,
                                     &c.home_phone, &c.work_phone, &c.notes}) {
      out += *field + "|";
    }
    out += "\n";
  }
  for (const std::string& remark : read.remarks) out += "remark " + remark + "\n";
  return out;
}

// `text` fed in chunks of `size` bytes (0: whole); the error, if any, as a last remark.
ContactsRead InChunks(std::string_view text, size_t size) {
  ContactsKept kept;
  ContactStream stream("f", kept);
  bool going = true;
  for (size_t at = 0; going && at < text.size(); at += size == 0 ? text.size() : size) {
    going = stream.Feed(text.substr(at, size == 0 ? text.size() : size));
  }
  if (!going || !stream.Finish()) kept.read.remarks.push_back("error " + stream.error());
  return kept.read;
}

TEST(ContactStream, ChunksGiveWhatTheWholeTextGives) {
  const std::string cases[] = {
      "\xEF\xBB\xBF"
      "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Ann\r\n Smith\r\nNOTE;ENCODING=QUOTED-PRINTABLE:a=\r\n"
      "=C3=A9\r\nTEL;HOME:407 555 0100\r\nEND:VCARD\r\nBEGIN:VCARD\r\nN:Jones;Bob\r\n"
      "X-\xFF:\xFF\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:Cut short\r\n",
      "\xEF\xBB\xBF"
      "name,home_phone,notes,birthday\r\n\"Ann, Jr.\",555-0100,\"two\r\nlines \"\"q\"\"\",x\r\n"
      "\r\nBob,555-0101,,,extra\r\n,,,\r\n\xFF,,\"open",
      "junk first\rBEGIN:VCARD\rFN:Cy\rEND:VCARD\r", "name\nDee\n\n", "", "\xEF\xBB",
      // Windows-1252, told at its first byte past ASCII; semicolons; UTF-16 both ways.
      "Name;Notes\r\nJos\xE9;\x93q\x94\r\nZo\xEB;\r\n",
      Utf16("Name\tHome Phone\r\n\"Zo\u00eb \u6771\"\t+45 20 12 34 56\r\n", false),
      Utf16("BEGIN:VCARD\r\nFN:Zo\u00eb\r\nEND:VCARD\r\n", true),
      Utf16("name\nA\n", false) + "\x00",  // an odd byte at the end
      "\xFF\xFE"
      "n\0a\0m\0e\0\n\0\x00\xD8"
      "A\0\n\0",  // a lone surrogate
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    const std::string whole = Shown(InChunks(text, 0));
    EXPECT_EQ(whole, Shown(ContactsFromText(text, "f")));
    for (const size_t size : {1, 2, 3, 5, 13}) EXPECT_EQ(Shown(InChunks(text, size)), whole);
  }
}

TEST(ContactStream, TheKindIsToldByTheLinesAsTheyCome) {
  const struct {
    std::string text;
    std::vector<std::string> names;
  } cases[] = {
      // Lines before the first BEGIN:VCARD are outside the cards, as ever.
      {"Name\xFF,Other\n\"x\nBEGIN:VCARD\nFN:Amy\nEND:VCARD\n", {"Amy"}},
      // A lone CR ends a line here as in the vCard reader.
      {"junk\rbegin:vcard\rFN:Bea\rEND:VCARD\r", {"Bea"}},
      // Once the first row names a column, it is CSV: a card in a note is a note.
      {"name,notes\nEve,\"card:\nBEGIN:VCARD\nFN:Zed\nEND:VCARD\"\n", {"Eve"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ContactsRead read = InChunks(c.text, 4);
    std::vector<std::string> names;
    for (const Contact& contact : read.contacts) names.push_back(contact.name);
    EXPECT_EQ(names, c.names);
  }
}

// What a byte-order mark says, and a file of another encoding told from its bytes.
TEST(ContactStream, TheEncodingIsFoundAtTheStart) {
  const struct {
    const char* what;
    std::string text;
    std::string name, home;
    std::vector<std::string> remarks;
  } cases[] = {
      {"UTF-16 LE",
       Utf16("Name,Home Phone\r\nZo\u00eb \U0001F600,407 555 0100\r\n", false),
       "Zo\u00eb \U0001F600",
       "407 555 0100",
       {}},
      {"UTF-16 BE", Utf16("Name;Home Phone\nZo\u00eb;1\n", true), "Zo\u00eb", "1", {}},
      {"a UTF-8 mark: never Windows-1252",
       "\xEF\xBB\xBFname\nJos\xE9\n",
       "Jos\uFFFD",
       "",
       {"f:2: bytes that are not UTF-8 replaced by U+FFFD"}},
      {"no mark, not UTF-8", "name\nJos\xE9\n", "Jos\u00e9", "", {"f: read as Windows-1252"}},
      // A vCard keeps its bytes for its own CHARSET: no Windows-1252 guessed for it.
      {"a vCard", "BEGIN:VCARD\nN;CHARSET=ISO-8859-1:Jos\xE9\nEND:VCARD\n", "Jos\u00e9", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ContactsRead read = InChunks(c.text, 3);
    ASSERT_EQ(read.contacts.size(), 1u);
    EXPECT_EQ(read.contacts[0].name, c.name);
    EXPECT_EQ(read.contacts[0].home_phone, c.home);
    EXPECT_EQ(read.remarks, c.remarks);
  }
}

// A file that gives no contact says why.
TEST(ContactStream, WhyAFileGaveNoContact) {
  const struct {
    std::string text;
    std::string why;  // "" where it gave one
  } cases[] = {
      {"", "f: no contact in it: it is empty"},
      {"\xEF\xBB\xBF \r\n\r\n", "f: no contact in it: it is empty"},
      {"\x7F"
       "ELF\x02\x01\x01\0\0\0\xB7\0\n\x01",
       "f: no contact in it: it is neither vCard nor CSV with a header row this book reads"},
      {"Ann Lee\t407 555 0100\nBob\t555 0101\n",
       "f: no contact in it: it is neither vCard nor CSV with a header row this book reads"},
      {"name,city\n,Orlando\n", "f: no contact in it: no row has a name"},
      {"BEGIN:VCARD\nTEL:1\nEND:VCARD\n", "f: no contact in it: no card has a name"},
      {"name\nA\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ContactsKept kept;
    ContactStream stream("f", kept);
    ASSERT_TRUE(stream.Feed(c.text) && stream.Finish());
    EXPECT_EQ(stream.contacts() == 0 ? stream.WhyNoContact() : "", c.why);
  }
}

std::string Cards(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "BEGIN:VCARD\nFN:P" + std::to_string(i) + "\nEND:VCARD\n";
  return text;
}

TEST(ContactStream, AFilePastALimitIsRefusedByName) {
  const std::string big(kMostPieceBytes + 1, 'x');
  std::string rows = "name\n";
  for (int i = 0; i <= kMostContactsAFile; ++i) rows += "P\n";
  const struct {
    std::string text;
    std::string error;  // "" where it is taken
  } cases[] = {
      {Cards(kMostContactsAFile), ""},
      {Cards(kMostContactsAFile + 1),
       "f: more than 100000 cards (the most an import takes from a file)"},
      {rows, "f: more than 100000 rows (the most an import takes from a file)"},
      {"BEGIN:VCARD\nFN:A\n" + std::string(4, 'x') + "\nEND:VCARD\n", ""},
      {Cards(1) + "BEGIN:VCARD\n" +
           [&] {
             std::string lines;
             while (lines.size() <= kMostPieceBytes + 8192)
               lines += "X-A:" + std::string(999, 'a') + "\n";
             return lines;
           }() +
           "END:VCARD\n",
       "f:4: a card of more than 4 MiB (the most an import takes in one)"},
      {"name,notes\nA,\"" + std::string(kMostPieceBytes / 2, 'n') + "\n" +
           std::string(kMostPieceBytes / 2 + 2, 'n') + "\"\n",
       "f:2: a row of more than 4 MiB (the most an import takes in one)"},
      {"junk\n" + big, "f:2: a line of more than 4 MiB (the most an import takes in one)"},
      // In UTF-16 the limits hold for the text it makes.
      {Utf16("name,notes\nA,\"" + std::string(kMostPieceBytes / 2, 'n') + "\n" +
                 std::string(kMostPieceBytes / 2 + 2, 'n') + "\"\n",
             false),
       "f:2: a row of more than 4 MiB (the most an import takes in one)"},
      {Utf16(rows, true), "f: more than 100000 rows (the most an import takes from a file)"},
      {Utf16("junk\n" + big, false),
       "f:2: a line of more than 4 MiB (the most an import takes in one)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    for (const size_t size : {0, 65536}) {
      const ContactsRead read = InChunks(c.text, size);
      const std::string last = read.remarks.empty() ? "" : read.remarks.back();
      EXPECT_EQ(last.starts_with("error ") ? last.substr(6) : "", c.error);
    }
  }
}

}  // namespace
}  // namespace telvora
