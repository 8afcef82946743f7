// Names in scripts that code page 437 lacks, romanised by ICU as an import stores them: the
// book's form and the report's line for each script, names that stay apart, what is never
// romanised, and long texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interchange/contact_entry.h"
#include "interchange/cp437_text.h"
#include "interchange/icu_calls.h"
#include "screen/cp437.h"

namespace telvora {
namespace {

EntryFromContactResult Named(const std::string& name) {
  Contact contact;
  contact.name = name;
  return EntryFromContact(contact);
}

std::string BookName(const EntryFromContactResult& made) {
  return Cp437ToUtf8(made.entry.field(Field::Name).value());
}

class RomanisedNames : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_NE(LoadedIcu(&why), nullptr) << why;
  }
};

TEST_F(RomanisedNames, EachScriptGivesItsLatinNameAndSaysSo) {
  const struct {
    const char* script;
    std::string written, stored, report;
  } cases[] = {
      {"Chinese", "王小明", "Wang Xiao Ming", "name romanised to \"Wang Xiao Ming\""},
      // ICU reads kanji as Chinese: it has no Japanese reading.
      {"Japanese kanji", "田中 太郎", "Tian Zhong Tai Lang",
       "name romanised to \"Tian Zhong Tai Lang\""},
      {"Japanese kana", "たなか ゆき", "Tanaka Yuki", "name romanised to \"Tanaka Yuki\""},
      {"Korean", "김민준", "Gimminjun", "name romanised to \"Gimminjun\""},
      {"Russian", "Иван Петров", "Ivan Petrov", "name romanised to \"Ivan Petrov\""},
      {"Russian Ж Я Ю", "Жуков Ярослав Юрьевич", "Zhukov Yaroslav Yur'yevic",
       "name romanised and cut to 25 characters: \"Zhukov Yaroslav Yur'yevic\""},
      {"Greek", "Αλέξανδρος Παπαδόπουλος", "Alexandros Papadopoulos",
       "name romanised to \"Alexandros Papadopoulos\""},
      // The Greek letters code page 437 has (Σ) go with the rest of a Greek name.
      {"Greek with Σ", "Ελένη Σ.", "Eleni S.", "name romanised to \"Eleni S.\""},
      // The modifier letter ʿ that ICU leaves for ʿayn has no form: left out, and named.
      {"Arabic", "محمد علي", "Mhmd Ly",
       "name romanised to \"Mhmd Ly\" (no code page 437 form: \u02bf)"},
      {"Hebrew", "שלום כהן", "Slwm Khn", "name romanised to \"Slwm Khn\""},
      {"Thai", "สมชาย ใจดี", "Smchay Cidi", "name romanised to \"Smchay Cidi\""},
      {"Hindi", "नमस्ते", "Namaste", "name romanised to \"Namaste\""},
      // Latin letters: those code page 437 holds stay, the others are made plain.
      {"Polish", "Łódź Wałęsa", "L\u00f3dz Walesa", "name converted to \"L\u00f3dz Walesa\""},
      {"Vietnamese", "Nguyễn Văn An", "Nguyen Van An", "name converted to \"Nguyen Van An\""},
      {"Danish", "Søren Ærø", "Soren \u00c6ro", "name converted to \"Soren \u00c6ro\""},
      // A text in two scripts: each run on its own.
      {"Russian and Chinese", "Иван 王", "Ivan Wang", "name romanised to \"Ivan Wang\""},
      // An accent written as a mark of its own is the letter code page 437 has.
      {"decomposed é", "Rene\u0301", "Ren\u00e9", "name converted to \"Ren\u00e9\""},
      // Composing may lengthen a text (U+0958 is decomposed by it): the é is composed all
      // the same.
      {"Devanagari qa", "\u0958\u0958 Rene\u0301", "Qaqa Ren\u00e9",
       "name romanised to \"Qaqa Ren\u00e9\""},
      {"emoji", "\U0001F600 Ann", "? Ann",
       "name converted to \"? Ann\" (no code page 437 form: \U0001F600)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const EntryFromContactResult made = Named(c.written);
    EXPECT_EQ(BookName(made), c.stored);
    EXPECT_EQ(made.changes, std::vector<std::string>{c.report});
    EXPECT_EQ(made.name_romanised, c.report.find("romanised") != std::string::npos);
    EXPECT_EQ(made.romaniser_missing, "");
  }
}

// Where iconv alone converts, every character it cannot transliterate is one '?': names
// of one length in one script are all the same name.
TEST_F(RomanisedNames, NamesOfOneLengthStayDifferent) {
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"王小明", "李小红"}, {"Иван Петров", "Олег Попов!"}, {"Νίκος", "Ελένη"},
      {"محمد", "أحمد"},     {"김민준", "이서연"},
  };
  for (const auto& [one, other] : pairs) {
    SCOPED_TRACE(one + " / " + other);
    EXPECT_EQ(Utf8ToCp437(one, Romanising::Never).text.size(),
              Utf8ToCp437(other, Romanising::Never).text.size());
    EXPECT_NE(BookName(Named(one)), BookName(Named(other)));
    EXPECT_EQ(BookName(Named(one)).find('?'), std::string::npos);
  }
}

// A text that code page 437 holds is stored as it is, however it looks: Greek letters of
// the code page alone, accented Latin, box drawing, each typable character.
TEST_F(RomanisedNames, TextTheCodePageHoldsIsNeverRomanised) {
  for (const std::string text :
       {"\u03a3 \u03a9 \u03c0", "Jos\u00e9 M\u00fcller", "\u2554\u2550", "\u00c6r\u00f8"}) {
    SCOPED_TRACE(text);
    const Cp437Text converted = Utf8ToCp437(text);
    EXPECT_FALSE(converted.romanised);
    EXPECT_EQ(converted.text, Utf8ToCp437(text, Romanising::Never).text);
  }
  for (int ch = 32; ch <= 255; ++ch) {
    if (ch == 127) continue;
    const std::string byte(1, static_cast<char>(ch));
    const Cp437Text converted = Utf8ToCp437(Cp437ToUtf8(byte));
    EXPECT_EQ(converted.text, byte) << "character " << ch;
    EXPECT_FALSE(converted.changed) << "character " << ch;
  }
}

// The fault-tolerant bounds: a word longer than what ICU is given at once comes out whole,
// and a name of a megabyte is converted only as far as its field needs.
TEST_F(RomanisedNames, LongTextsComeOutWholeOrAsFarAsNeeded) {
  std::string word, latin;
  for (int i = 0; i < 30; ++i) {
    word += "Жуков";
    latin += "Zhukov";
  }
  EXPECT_EQ(Utf8ToCp437(word).text, latin);
  std::string huge;
  for (int i = 0; i < 300000; ++i) huge += "王";
  const Cp437Text cut = Utf8ToCp437(huge, Romanising::WhereLoaded, 25);
  EXPECT_GT(cut.text.size(), 25u);
  EXPECT_EQ(cut.text.substr(0, 25), "Wang Wang Wang Wang Wang ");
  const EntryFromContactResult made = Named(huge);
  EXPECT_EQ(made.changes,
            std::vector<std::string>{
                "name romanised and cut to 25 characters: \"Wang Wang Wang Wang Wang \""});
}

TEST_F(RomanisedNames, NeverIsIconvAloneAndNoLackOfIcu) {
  const Cp437Text text = Utf8ToCp437("王小明", Romanising::Never);
  EXPECT_EQ(text.text, "???");
  EXPECT_FALSE(text.romanised);
  EXPECT_EQ(text.romaniser_missing, "");
}

}  // namespace
}  // namespace telvora
