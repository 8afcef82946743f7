// telvora find: the name search's rule on UTF-8 text, the text form, the formats and the
// exit codes on a book directory; and the rule itself, shared with the match list.
#include "commands/find_command.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <unistd.h>
#include <wctype.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/posix/book_lock.h"
#include "screen/cp437.h"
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

TEST(NameContains, LettersMatchTheirCapitalsAndNothingElseDoes) {
  const struct {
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

// The pairs spelt out, then every two characters of the code page against C.UTF-8's own
// case mapping, so that no letter with both forms in the code page is left unfolded.
TEST(NameContains, EveryLetterOfTheCodePageFindsItsOtherForm) {
  const std::pair<uint8_t, uint8_t> pairs[] = {
      {0x81, 0x9A} /* ü Ü */,
      {0x82, 0x90} /* é É */,
      {0xA4, 0xA5} /* ñ Ñ */,
      {0x91, 0x92} /* æ Æ */,
      {0x86, 0x8F} /* å Å */,
      {0x87, 0x80} /* ç Ç */,
      {0x84, 0x8E} /* ä Ä */,
      {0x94, 0x99} /* ö Ö */,
      {0xE5, 0xE4} /* σ Σ */,
      {0xED, 0xE8} /* φ Φ */,
      {'a', 'A'},
      {'z', 'Z'},
  };
  for (const auto& [small, capital] : pairs) {
    const std::string name = std::string("M") + char(small) + "ller";
    const std::string text = std::string("M") + char(capital) + "LLER";
    EXPECT_TRUE(NameContains(name, text)) << int(small);
    EXPECT_TRUE(NameContains(text, name)) << int(small);
  }
  const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  ASSERT_NE(utf8, static_cast<locale_t>(nullptr));
  for (int a = 0x20; a <= 0xFF; ++a) {
    for (int b = 0x20; b <= 0xFF; ++b) {
      const auto one = static_cast<wint_t>(Cp437ToUnicode(static_cast<uint8_t>(a)));
      const auto other = static_cast<wint_t>(Cp437ToUnicode(static_cast<uint8_t>(b)));
      const bool same =
          a == b || ::towupper_l(one, utf8) == other || ::towupper_l(other, utf8) == one;
      EXPECT_EQ(NameContains(std::string(1, char(a)), std::string(1, char(b))), same)
          << a << " / " << b;
    }
  }
  ::freelocale(utf8);
}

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
  EXPECT_EQ(Names(EntriesNamed(Book(), "ren\u00e9")),
            (std::vector<std::string>{"Ren\x82 Dupr\x82"}));
  EXPECT_EQ(Names(EntriesNamed(Book(), "RENÉ")), (std::vector<std::string>{"Ren\x82 Dupr\x82"}));
  EXPECT_EQ(Names(EntriesNamed(Book(), "RENE")), std::vector<std::string>{});
  EXPECT_EQ(Names(EntriesNamed(Book(), "zed")), std::vector<std::string>{});
}

TEST(FindEntries, TheTextFormIsOneLineOfFourTabSeparatedPartsEach) {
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
  EXPECT_EQ(ParseFindOptions({"smi", "--format=vcard"}).format, FindOptions::Format::VCard);
  EXPECT_EQ(ParseFindOptions({"--", "-x"}).text, "-x");
  const FindOptions number = ParseFindOptions({"--number", "+1 (407) 555-0100"});
  EXPECT_EQ(number.sought, FindOptions::Sought::Number);
  EXPECT_EQ(number.text, "4075550100");
  const FindOptions any = ParseFindOptions({"--any=Qu\u00e9bec", "--format", "csv"});
  EXPECT_EQ(any.sought, FindOptions::Sought::Any);
  EXPECT_EQ(any.text, "Qu\u00e9bec");
  const std::vector<testing::Misuse> misuses = {
      {{}, "no text to find"},
      {{"a", "b"}, "unexpected argument 'b'"},
      {{"--format", "ldif", "a"}, "unknown format 'ldif' (text, vcard or csv)"},
      {{"a", "--format"}, "option --format needs a value"},
      {{"--formats", "a"}, "unknown option --formats"},
      {{"--number", "abc"}, "no digits in the number 'abc'"},
      {{"--number"}, "option --number needs a value"},
      {{"a", "--number", "5"}, "give one of TEXT, --number and --any"},
      {{"--number", "5", "a"}, "give one of TEXT, --number and --any"},
      {{"--any", "x", "--any", "y"}, "give one of TEXT, --number and --any"},
  };
  testing::ExpectMisuses(ParseFindOptions, misuses);
}

// A caller's number as a phone or a caller-ID line shows it: only the digits count, and
// the end of the number is enough.
TEST(FindEntries, ACallersNumberFindsTheEntryWhateverItsPunctuation) {
  const struct {
    std::string written;
    std::vector<std::string> found;
  } cases[] = {
      {"(407) 555-0100", {"Smith, John"}},
      {"+1 (407) 555-0100", {"Smith, John"}},
      {"1-407-555-0100", {"Smith, John"}},
      {"14075550100", {"Smith, John"}},
      {"tel:+1-407-555-0100", {"Smith, John"}},
      {"407.555.0100", {"Smith, John"}},
      {"555 0100", {"Smith, John"}},
      {"0100", {"Smith, John"}},
      {"514 555 0199", {"Ren\x82 Dupr\x82"}},  // a work number
      {"01", {}},                              // an end, not a part
      {"555", {}},
      {"+44 407 555 0100", {}},  // more digits than the number has
      {"2407 555 0100", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    const FindOptions options = ParseFindOptions({"--number", c.written});
    ASSERT_EQ(options.error, "");
    EXPECT_EQ(Names(EntriesWithNumber(Book(), options.text)), c.found);
  }
}

TEST(FindEntries, AnyFieldHoldsTheText) {
  std::vector<Entry> book = Book();
  book.push_back(MakeEntry({.name = "Lee, Ann",
                            .street = "12 \x90lm St",
                            .state = "Fla",
                            .zip = "32801",
                            .notes = "Dentist"}));
  const struct {
    std::string text;
    std::vector<std::string> found;
  } cases[] = {
      {"smith", {"Smith, John", "Jo Smithers"}},  // the name
      {"\u00e9lm", {"Lee, Ann"}},                 // the street, É and é alike
      {"qu\u00c9bec", {"Ren\x82 Dupr\x82"}},      // the city
      {"fla", {"Lee, Ann"}},                      // the state
      {"328", {"Lee, Ann"}},                      // the zip
      {"DENT", {"Lee, Ann"}},                     // the notes
      {"(514) 555-0199", {"Ren\x82 Dupr\x82"}},   // a number as find shows it
      {"407-555-0100", {"Smith, John"}},          // and as the card does
      {"555-01", {"Smith, John", "Ren\x82 Dupr\x82"}},
      {"nowhere", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Names(EntriesHolding(book, c.text)), c.found);
  }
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
  EXPECT_EQ(Run({"nobody"}), 1);
  EXPECT_EQ(out + err, "");
  EXPECT_EQ(Run({"lee", "--format", "csv"}), 0);
  EXPECT_EQ(out,
            "name,street,city,state,zip,home_phone,work_phone,notes\r\n\"Lee, Ann\",,,,,,,\r\n");
  EXPECT_EQ(Run({"lee", "--format", "vcard"}), 0);
  EXPECT_EQ(out.rfind("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Lee\\, Ann\r\n", 0), 0u) << out;
  EXPECT_EQ(Run({"--number", "+1 407 555 0100"}), 0);
  EXPECT_EQ(out, "Smith, John\t(407) 555-0100\t\tOrlando\n");
  EXPECT_EQ(Run({"--any", "orlando"}), 0);
  EXPECT_EQ(out, "Smith, John\t(407) 555-0100\t\tOrlando\n");
  EXPECT_EQ(Run({"--number", "555-0101"}), 1);
  EXPECT_EQ(out + err, "");
  EXPECT_EQ(Run({"--format"}), 2);
  EXPECT_EQ(err, "telvora find: option --format needs a value\n" + FindUsageText());
}

// Held by another (the full-screen program, an import): read as last saved, said once.
TEST_F(FindCommand, ABookInUseIsReadAsLastSaved) {
  const std::string dir = std::filesystem::canonical(temp.path()).string();
  BookLock held;
  ASSERT_EQ(held.Acquire(dir + "/phone.dat"), BookLock::Result::Held);
  EXPECT_EQ(Run({"smith"}), 0);
  EXPECT_EQ(out, "Smith, John\t(407) 555-0100\t\tOrlando\n");
  EXPECT_EQ(err, "telvora: the book " + dir + "/phone.dat is open in process " +
                     std::to_string(::getpid()) + "; these are its entries as last saved\n");
  EXPECT_EQ(Run({"nobody"}), 1);
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace telvora
