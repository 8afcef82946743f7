// An import's file read a chunk at a time: the same contacts and remarks however the chunks
// split it (a byte-order mark, a CRLF, a card or a quoted field cut in two), the kind of
// file told from its lines as they come, and the limits that refuse a file.
#include "interchange/contact_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interchange/import_command.h"

namespace telvora {
namespace {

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
      "junk first\rBEGIN:VCARD\rFN:Cy\rEND:VCARD\r",
      "name\nDee\n\n",
      "",
      "\xEF\xBB",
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
