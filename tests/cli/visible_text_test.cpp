// Outside text made safe to print: control characters and bytes that are not UTF-8 become
// visible escapes; everything a terminal only shows is kept byte for byte.
#include "cli/visible_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "screen/cp437.h"

namespace telvora {
namespace {

TEST(VisibleText, ControlsAndBrokenUtf8AsEscapesTheRestKept) {
  struct Case {
    const char* what;
    // A std::string rather than a C string, because the row with NUL needs its length given: built
    // from a bare literal, the text would end after the a.
    std::string text;
    std::string shown;
  };
  // Literals are split where a hex digit follows an escape: "\x9b2J" in one piece would be read as
  // the single escape \x9b2, too large for a char. In the expected column the doubled backslash is
  // a printed one, so one raw byte becomes four characters.
  const std::vector<Case> cases = {
      {"plain text", "Smith, Ann (407) 555-0100", "Smith, Ann (407) 555-0100"},
      {"letters and glyphs of UTF-8", "M\xC3\xBCller \xE2\x99\xAA \xC2\xA0\xF0\x9F\x93\x9E",
       "M\xC3\xBCller \xE2\x99\xAA \xC2\xA0\xF0\x9F\x93\x9E"},
      {"a screen clear and a title", "Evil\x1b[2J\x1b]0;PWNED\x07Name",
       "Evil\\x1b[2J\\x1b]0;PWNED\\x07Name"},
      {"line ends, tab and backspace", "a\r\nb\tc\bd", "a\\x0d\\x0ab\\x09c\\x08d"},
      {"NUL and DEL", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
      {"C1 as UTF-8 (CSI, NEL)",
       "x\xC2\x9B"
       "2J\xC2\x85y",
       "x\\xc2\\x9b2J\\xc2\\x85y"},
      {"C1 as raw bytes",
       "x\x9b"
       "2J\x85",
       "x\\x9b2J\\x85"},
      {"Latin-1, not UTF-8", "Jos\xE9 M\xFCller", "Jos\\xe9 M\\xfcller"},
      {"a character cut short at the end", "ab\xE2\x99", "ab\\xe2\\x99"},
      {"a character cut short inside",
       "\xE2\x99"
       "b",
       "\\xe2\\x99b"},
      {"an overlong slash", "\xC0\xAF", "\\xc0\\xaf"},
      {"a surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(VisibleText(c.text), c.shown);
  }
}

// What is printed is valid UTF-8 without a control character in it.
::testing::AssertionResult ShowsNoControl(const std::string& shown) {
  // Walks the text one decoded character at a time; an empty text passes at once.
  for (std::string_view rest = shown; !rest.empty();) {
    const Utf8Char next = DecodeUtf8Char(rest);
    if (next.status != Utf8Char::Status::Valid) {
      // The offset of the bad byte is the length already consumed: 5 bytes in total with 2 left
      // gives 3.
      return ::testing::AssertionFailure() << "not UTF-8 at " << shown.size() - rest.size();
    }
    const char32_t c = next.code_point;
    // Tested on the code point, not on bytes: C2 9B is valid UTF-8 yet decodes to U+009B, a C1
    // control, while the byte 9B inside a longer character is harmless.
    if (c < 32 || (c >= 0x7F && c <= 0x9F)) {
      return ::testing::AssertionFailure() << "control " << static_cast<unsigned>(c);
    }
    rest.remove_prefix(next.length);
  }
  return ::testing::AssertionSuccess();
}

// Runs through 65,536 texts, among them each lead byte before each continuation byte, and stops at
// the first failure.
TEST(VisibleText, NoPairOfBytesReachesTheTerminalAsAControl) {
  for (int lead = 0; lead < 256; ++lead) {
    for (int next = 0; next < 256; ++next) {
      const std::string text{static_cast<char>(lead), static_cast<char>(next)};
      ASSERT_TRUE(ShowsNoControl(VisibleText(text))) << lead << " " << next;
    }
  }
}

}  // namespace
}  // namespace telvora
