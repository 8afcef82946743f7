// telvora find: the name search's rule on UTF-8 text, the text form, the formats and the
// exit codes on a book directory; and the rule itself, shared with the match list.
#include "interchange/find_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/posix/book_lock.h"
#include "store/name_match.h"
#include "tests/support/misuse_cases.h"
#include "tests/support/test_program.h"

namespace telvora {
namespace {

using testing::BookImage;
using testing::EntryTexts;
using testing::MakeEntry;
using testing::TempDir;
using testing::TextsOf;
using testing::WriteFileBytes;

// Checks the name search from the matching rule up to the command's exit code. A three-entry book
// in memory feeds the search and its text form, while the command tests write a two-entry
// phone.dat into a temporary directory and run the command there. Stored names are code page 437
// bytes, but search words and printed text are UTF-8, so the expectations switch between the two.
// The fixture's Run leaves the captured output in out and err, which the next Run replaces.
TEST(NameContains, LettersMatchTheirCapitalsAndNothingElseDoes) {
  const struct {
    // Both are code page 437 bytes here, not UTF-8. The text is sought as one run of characters:
    // "h, j" matches across the comma and blank of "Smith, John".
    std::string name, text;
    bool found;
  } cases[] = {
      {"Smith, John", "smi", true},
      {"Smith, John", "JOHN", true},
      {"Smith, John", "h, j", true},
      {"Smith, John", "Johnny", false},
      {"Ren\x82", "REN\x82", true},
      {"Ren\x82", "REN\x90", true},  // é and É are one letter
      {"Ren\x82", "RENE", false},    // e is another
      {"Ann", "", true},
      {"", "", true},
      {"", "a", false},
      {"Ann", "Ann Lee", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NameContains(c.name, c.text), c.found) << c.name << " / " << c.text;
  }
}

// One entry has a home number, one a work number and one neither, so the text form meets empty
// parts. The city is split into two literals because a hex escape takes in the hex digits after
// it: in "\x82bec" the b, e and c would join the number.
std::vector<Entry> Book() {
  return {MakeEntry({.name = "Smith, John",
                     .city = "Orlando",
                     .area = "407",
                     .exchange = "555",
                     .line = "0100"}),
          MakeEntry({.name = "Ren\x82 Dupr\x82",
                     .city = "Qu\x82"
                             "bec",
                     .work_area = "514",
                     .work_exchange = "555",
                     .work_line = "0199"}),
          MakeEntry({.name = "Jo Smithers"})};
}

std::vector<std::string> Names(const std::vector<Entry>& entries) {
  std::vector<std::string> names;
  for (const Entry& entry : entries) names.push_back(TextsOf(entry).name);
  return names;
}

TEST(FindEntries, TheTextIsCodePage437BeforeItIsSought) {
  EXPECT_EQ(Names(EntriesNamed(Book(), "smith")),
            (std::vector<std::string>{"Smith, John", "Jo Smithers"}));
  // The sought é is two bytes in UTF-8 and the stored one is the single byte 82, so without the
  // conversion this would find nothing.
  EXPECT_EQ(Names(EntriesNamed(Book(), "ren\u00e9")),
            (std::vector<std::string>{"Ren\x82 Dupr\x82"}));
  EXPECT_EQ(Names(EntriesNamed(Book(), "RENÉ")),
            (std::vector<std::string>{"Ren\x82 Dupr\x82"}));
  EXPECT_EQ(Names(EntriesNamed(Book(), "RENE")), std::vector<std::string>{});
  EXPECT_EQ(Names(EntriesNamed(Book(), "zed")), std::vector<std::string>{});
}

TEST(FindEntries, TheTextFormIsOneLineOfFourTabSeparatedPartsEach) {
  // The parts are name, home number, work number and city. An empty part keeps its tab, so "Jo
  // Smithers" is followed by three.
  EXPECT_EQ(FindTextOf(Book()),
            "Smith, John\t(407) 555-0100\t\tOrlando\n"
            "Ren\u00e9 Dupr\u00e9\t\t(514) 555-0199\tQu\u00e9bec\n"
            "Jo Smithers\t\t\t\n");
  // A byte that is a control code in another character set is its glyph here: no entry
  // can add a tab or a line end.
  EXPECT_EQ(FindTextOf({MakeEntry({.name = "a\tb\nc"})}), "a\u25cbb\u25d9c\t\t\t\n");
}

TEST(FindOptions, WordsAndMisuses) {
  const FindOptions options = ParseFindOptions({"--format", "csv", "smi"});
  EXPECT_EQ(options.error, "");
  EXPECT_EQ(options.format, FindOptions::Format::Csv);
  EXPECT_EQ(options.text, "smi");
  // The value may follow an equals sign as well as stand as the next word, and the option may come
  // after the text.
  EXPECT_EQ(ParseFindOptions({"smi", "--format=vcard"}).format, FindOptions::Format::VCard);
  EXPECT_EQ(ParseFindOptions({"--", "-x"}).text, "-x");
  const std::vector<testing::Misuse> misuses = {
      {{}, "no text to find"},
      {{"a", "b"}, "unexpected argument 'b'"},
      {{"--format", "ldif", "a"}, "unknown format 'ldif' (text, vcard or csv)"},
      {{"a", "--format"}, "option --format needs a value"},
      {{"--formats", "a"}, "unknown option --formats"},
  };
  testing::ExpectMisuses(ParseFindOptions, misuses);
}

class FindCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(temp.File("phone.dat"), BookImage({{.name = "Smith, John",
                                                       .city = "Orlando",
                                                       .area = "407",
                                                       .exchange = "555",
                                                       .line = "0100"},
                                                      {.name = "Lee, Ann"}}));
  }
  int Run(const std::vector<std::string>& words) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int code = RunFind(words, std::filesystem::canonical(temp.path()).string(), 0);
    // Both captures have to be fetched before Run returns: Google Test allows one capture of a
    // stream at a time.
    out = ::testing::internal::GetCapturedStdout();
    err = ::testing::internal::GetCapturedStderr();
    return code;
  }
  TempDir temp;
  std::string out, err;
};

TEST_F(FindCommand, ExitCodesAndForms) {
  EXPECT_EQ(Run({"SMITH"}), 0);
  EXPECT_EQ(out, "Smith, John\t(407) 555-0100\t\tOrlando\n");
  // No match gives exit code 1 with nothing on either stream.
  EXPECT_EQ(Run({"nobody"}), 1);
  EXPECT_EQ(out + err, "");
  EXPECT_EQ(Run({"lee", "--format", "csv"}), 0);
  EXPECT_EQ(out,
            "name,street,city,state,zip,home_phone,work_phone,notes\r\n\"Lee, Ann\",,,,,,,\r\n");
  EXPECT_EQ(Run({"lee", "--format", "vcard"}), 0);
  // Searching backwards from position 0 can match at the start alone, so this tests a prefix and
  // leaves the rest of the card open.
  EXPECT_EQ(out.rfind("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Lee\\, Ann\r\n", 0), 0u) << out;
  EXPECT_EQ(Run({"--format"}), 2);
  EXPECT_EQ(err, "telvora find: option --format needs a value\n" + FindUsageText());
}

TEST_F(FindCommand, ABookInUseIsRefused) {
  BookLock held;
  // The test's own process holds the lock, which is why the message is expected to name getpid().
  // The exit code is the same as for no match, so the text on standard error tells the two apart.
  ASSERT_EQ(held.Acquire(std::filesystem::canonical(temp.path()).string() + "/phone.dat"),
            BookLock::Result::Held);
  EXPECT_EQ(Run({"smith"}), 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "telvora: the book " + std::filesystem::canonical(temp.path()).string() +
                     "/phone.dat is in use by process " + std::to_string(::getpid()) + "\n");
}

}  // namespace
}  // namespace telvora
