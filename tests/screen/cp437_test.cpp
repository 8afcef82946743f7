// The UTF-8 decoder that the terminal input and the help compiler share, and the one
// upper-casing rule.
#include "screen/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace telvora {
namespace {

using Status = Utf8Char::Status;

// Only the first character of the input is decoded. The expected length is that character's size
// when Valid, all the bytes given when Truncated, and when Invalid the bytes up to where the
// sequence broke, at least 1.
TEST(DecodeUtf8Char, ValidTruncatedAndRefusedForms) {
  struct Case {
    const char* what;
    std::string bytes;
    Status status;
    size_t length;
    char32_t code_point;  // when Valid
  };
  // The Valid rows sit on both ends of each length's range. As an example, C3 A9 gives 3 * 64 +
  // 0x29 = 0xE9. Among the refused forms, E2 94 followed by a letter breaks only at the third
  // byte, so its length is 2, while an overlong form or a surrogate is already refused at the
  // second byte and has length 1. In E2 E2 94 80 a length of 1 leaves the second E2 in place to
  // start a good character. Literals are split before the letter a because it would count as a hex
  // digit of the escape.
  const Case cases[] = {
      {"ASCII", "A", Status::Valid, 1, 0x41},
      {"ASCII, the rest left", "Ab", Status::Valid, 1, 0x41},
      {"two bytes, the first", "\xc2\x80", Status::Valid, 2, 0x80},
      {"two bytes", "\xc3\xa9", Status::Valid, 2, 0xE9},
      {"two bytes, the last", "\xdf\xbf", Status::Valid, 2, 0x7FF},
      {"three bytes, the first", "\xe0\xa0\x80", Status::Valid, 3, 0x800},
      {"three bytes", "\xe2\x94\x80", Status::Valid, 3, 0x2500},
      {"three bytes, just below the surrogates", "\xed\x9f\xbf", Status::Valid, 3, 0xD7FF},
      {"three bytes, just above the surrogates", "\xee\x80\x80", Status::Valid, 3, 0xE000},
      {"three bytes, the last", "\xef\xbf\xbf", Status::Valid, 3, 0xFFFF},
      {"four bytes, the first", "\xf0\x90\x80\x80", Status::Valid, 4, 0x10000},
      {"four bytes, the last", "\xf4\x8f\xbf\xbf", Status::Valid, 4, 0x10FFFF},

      {"nothing", "", Status::Truncated, 0, 0},
      {"a lead alone", "\xc3", Status::Truncated, 1, 0},
      {"three bytes cut after two", "\xe2\x94", Status::Truncated, 2, 0},
      {"four bytes cut after three", "\xf0\x90\x80", Status::Truncated, 3, 0},

      {"a stray continuation", "\x80", Status::Invalid, 1, 0},
      {"a lead before a letter",
       "\xc3"
       "a",
       Status::Invalid, 1, 0},
      {"a lead before another lead", "\xe2\xe2\x94\x80", Status::Invalid, 1, 0},
      {"three bytes broken at the third",
       "\xe2\x94"
       "a",
       Status::Invalid, 2, 0},
      {"overlong NUL in two bytes", "\xc0\x80", Status::Invalid, 1, 0},
      {"overlong A in two bytes", "\xc1\x81", Status::Invalid, 1, 0},
      {"overlong NUL in three bytes", "\xe0\x80\x80", Status::Invalid, 1, 0},
      {"overlong 7FF in three bytes", "\xe0\x9f\xbf", Status::Invalid, 1, 0},
      {"overlong A in four bytes", "\xf0\x80\x81\x81", Status::Invalid, 1, 0},
      {"overlong FFFF in four bytes", "\xf0\x8f\xbf\xbf", Status::Invalid, 1, 0},
      {"the first surrogate", "\xed\xa0\x80", Status::Invalid, 1, 0},
      {"the last surrogate", "\xed\xbf\xbf", Status::Invalid, 1, 0},
      {"110000", "\xf4\x90\x80\x80", Status::Invalid, 1, 0},
      {"a lead of values above 10FFFF", "\xf5\x80\x80\x80", Status::Invalid, 1, 0},
      {"FF", "\xff", Status::Invalid, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Utf8Char ch = DecodeUtf8Char(c.bytes);
    EXPECT_EQ(ch.status, c.status);
    EXPECT_EQ(ch.length, c.length);
    // The zeros in the Truncated and Invalid rows are only fillers and are not compared.
    if (c.status == Status::Valid) {
      // With the casts a mismatch is reported as plain numbers.
      EXPECT_EQ(static_cast<uint32_t>(ch.code_point), static_cast<uint32_t>(c.code_point));
    }
  }
}

TEST(UpperCase, OnlyTheLettersAToZChange) {
  // Each pair is the input and its expected result. 0x82 is é, which stays although code page 437
  // also has a capital É.
  const std::pair<uint8_t, uint8_t> cases[] = {
      {'a', 'A'},   {'m', 'M'},   {'z', 'Z'},  // the letters, both ends of the range
      {'`', '`'},   {'{', '{'},                // the characters just beside them
      {'A', 'A'},   {'Z', 'Z'},   {'@', '@'},  // capitals and their neighbours
      {'[', '['},   {'5', '5'},   {' ', ' '},  //
      {0x82, 0x82}, {0xE1, 0xE1}, {0, 0},      // accented letters stay as they are
  };
  for (const auto& [ch, upper] : cases) {
    // Without the conversion to int, a uint8_t would be streamed as a character.
    EXPECT_EQ(UpperCase(ch), upper) << "character " << int(ch);
  }
}

}  // namespace
}  // namespace telvora
