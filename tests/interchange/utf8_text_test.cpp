// UTF-8 checked and mended: what is well-formed stays, each ill-formed part is one U+FFFD.
#include "interchange/utf8_text.h"

#include <gtest/gtest.h>

namespace telvora {
namespace {

// The count of U+FFFD shows where an ill-formed part ends. E2 82 is a proper beginning cut short,
// so it gives one; 80 cannot follow E0, so E0 80 AF gives three, one for each byte.
TEST(Utf8Text, IllFormedPartsAreReplacedOnceEach) {
  const struct {
    const char* what;
    std::string in, out;
  } cases[] = {
      {"ASCII and every length", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       "a\u00e9\u20ac\U0001F600"},
      {"a lone continuation byte", "a\x80z", "a\uFFFDz"},
      {"a lead byte that never starts one", "\xC0\xAF\xFF", "\uFFFD\uFFFD\uFFFD"},
      {"overlong three bytes", "\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},
      {"a surrogate", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"cut short inside the text", "\xE2\x82z", "\uFFFDz"},
      {"cut short at the end", "ok\xF0\x9F\x98", "ok\uFFFD"},
      {"the largest code point", "\xF4\x8F\xBF\xBF", "\U0010FFFF"},
      {"NUL is text", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Preset to true, so that a well-formed row passes only if the call itself sets the flag to
    // false.
    bool replaced = true;
    EXPECT_EQ(ValidUtf8(c.in, &replaced), c.out);
    // No input holds U+FFFD itself, so a replacement makes the output differ from the input.
    EXPECT_EQ(replaced, c.in != c.out);
    EXPECT_EQ(IsValidUtf8(c.in), c.in == c.out);
    EXPECT_TRUE(IsValidUtf8(c.out));
  }
}

TEST(Utf8Text, ShownTextIsShortAndHarmless) {
  EXPECT_EQ(ShownText("a\x1b[2J\tb\x7f"), "a?[2J?b?");
  // The limit counts the bytes kept, without the three dots.
  EXPECT_EQ(ShownText("abcdef", 4), "abcd...");
  // Never cut inside a character.
  EXPECT_EQ(ShownText("ab\xC3\xA9", 3), "ab...");
  EXPECT_EQ(ShownText("\xFF"), "\uFFFD");
}

}  // namespace
}  // namespace telvora
