// Bytes below 32 in the book's fields are shown as their code page 437 glyphs, in their
// own cells, like every other byte of a record: they never move the cursor, end a line or
// ring the bell, in the list of matches and on the card.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/entry_card.h"
#include "finding/search.h"
#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

bool IsControl(uint8_t ch) {
  return ch < 32 || ch == 127;
}

// The texts with every control byte as an X: a book of the same shape, without them.
EntryTexts Plain(EntryTexts texts) {
  for (std::string* field : {&texts.name, &texts.street, &texts.city, &texts.state, &texts.zip,
                             &texts.area, &texts.exchange, &texts.line, &texts.work_area,
                             &texts.work_exchange, &texts.work_line, &texts.notes}) {
    for (char& c : *field) {
      if (IsControl(static_cast<uint8_t>(c))) c = 'X';
    }
  }
  return texts;
}

std::vector<EntryTexts> Plain(const std::vector<EntryTexts>& book) {
  std::vector<EntryTexts> plain;
  for (const EntryTexts& texts : book) plain.push_back(Plain(texts));
  return plain;
}

// `shown` is `plain` with the glyph of a control byte wherever `plain` has the X that
// stands for it, in the same colours, and `glyphs` of them in all; the cursor is the same.
::testing::AssertionResult SameButTheGlyphs(const ScreenModel& shown, const ScreenModel& plain,
                                            int glyphs) {
  int found = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& a = shown.At(column, row);
      const Cell& b = plain.At(column, row);
      const bool glyph = IsControl(a.ch) && b.ch == 'X' && a.attr == b.attr;
      found += glyph ? 1 : 0;
      if (!glyph && a != b) {
        return ::testing::AssertionFailure()
               << "cell " << column << "," << row << " differs: row reads \"" << RowText(shown, row)
               << "\" instead of \"" << RowText(plain, row) << "\"";
      }
    }
  }
  if (found != glyphs) {
    return ::testing::AssertionFailure() << found << " glyphs instead of " << glyphs;
  }
  if (!(shown.cursor() == plain.cursor())) return ::testing::AssertionFailure() << "cursor moved";
  return ::testing::AssertionSuccess();
}

// What a routine draws for `book`, and the number of beeps on the way.
template <typename Draw>
ScreenModel Drawn(const std::vector<EntryTexts>& book, Draw draw, int* beeps) {
  TestProgram t;
  t.Ready(book);
  draw(t.program);
  *beeps = t.host.beeps;
  return t.screen;
}

const std::vector<EntryTexts> kHostileNames = {
    {.name = "Ann\rSmith"},        {.name = "Bob\nSmith"},      {.name = "Cy\aSmith"},
    {.name = "Dee\bSmith"},        {.name = "Eve\x1b[2JSmith"}, {.name = "\tTab Smith\x7f"},
    {.name = "Ann Smith\r\n\r\n"},
};

TEST(ControlGlyphs, MatchListShowsThemInTheirCells) {
  auto list = [](Program& p) {
    p.SearchTextField().set("smith");
    EXPECT_THROW(ChooseMatch(p), ScriptExhausted);  // the list waits at "Which one ? "
  };
  int beeps = 0, plain_beeps = 0;
  const ScreenModel shown = Drawn(kHostileNames, list, &beeps);
  const ScreenModel plain = Drawn(Plain(kHostileNames), list, &plain_beeps);
  EXPECT_TRUE(SameButTheGlyphs(shown, plain, 11));
  EXPECT_EQ(beeps, 0);
  EXPECT_EQ(TextAt(shown, 10, 2, 9), "Ann\u266aSmith");  // CR as the PC's note glyph
  EXPECT_EQ(TextAt(shown, 10, 3, 9), "Bob\u25d9Smith");  // LF
  EXPECT_EQ(TextAt(shown, 10, 4, 8), "Cy\u2022Smith");   // BEL
}

TEST(ControlGlyphs, CardShowsThemInEveryField) {
  const EntryTexts hostile{.name = "Ann\rSmith",
                           .street = "1 Elm\nSt",
                           .city = "Or\alando",
                           .state = "Fl\b",
                           .zip = "3\r\n01",
                           .area = "4\a7",
                           .exchange = "\r55",
                           .line = "01\n1",
                           .work_area = "8\b3",
                           .work_exchange =
                               "5\x1b"
                               "5",
                           .work_line = "\t199",
                           .notes = "old\r\nfriend\a"};
  auto card = [](Program& p) {
    p.CurrentSlot = 1;
    ShowEntryCard(p);
  };
  int beeps = 0, plain_beeps = 0;
  const ScreenModel shown = Drawn({hostile}, card, &beeps);
  const ScreenModel plain = Drawn({Plain(hostile)}, card, &plain_beeps);
  EXPECT_TRUE(SameButTheGlyphs(shown, plain, 15));
  EXPECT_EQ(beeps, 0);
  EXPECT_EQ(TextAt(shown, 35, 6, 16), "Or\u2022lando, Fl\u25d8  3");
}

}  // namespace
}  // namespace telvora::testing
