#include "platform/terminal/input_decoder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace telvora {
namespace {

using Events = std::vector<InputEvent>;

InputEvent C(uint8_t c) {
  return InputEvent::Char(c);
}
InputEvent S(uint8_t s) {
  return InputEvent::Scan(s);
}
const InputEvent U = InputEvent::Unheld();

// Every event that comes out of `bytes` arriving at once, after the Esc wait is over.
Events DecodeAll(const std::string& bytes, bool utf8 = true) {
  InputDecoder decoder(utf8);
  decoder.Feed(bytes, 1000);
  Events events;
  while (std::optional<InputEvent> event = decoder.Next(1000 + InputDecoder::kEscWaitMs)) {
    events.push_back(*event);
  }
  EXPECT_EQ(decoder.WaitMs(2000), -1) << "bytes left undecided";
  return events;
}

struct Case {
  const char* what;
  std::string bytes;
  Events expected;
};

std::string Esc(const std::string& rest) {
  return "\x1b" + rest;
}

// Shown as the case's description wherever the test framework prints a parameter.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.what;
}

class DecoderTable : public ::testing::TestWithParam<Case> {};

// The case's description as its test name: letters and digits only.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char* c = info.param.what; *c; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  }
  return name + "_" + std::to_string(info.index);
}

TEST_P(DecoderTable, GivesThePcKeys) {
  const Case& c = GetParam();
  EXPECT_EQ(DecodeAll(c.bytes), c.expected) << c.what;
}

const Case kKeyCases[] = {
    // Ordinary characters.
    {"letters", "aZ5 ", {C('a'), C('Z'), C('5'), C(' ')}},
    {"Enter, Tab, Ctrl-C", "\r\t\x03", {C(13), C(9), C(3)}},
    {"both Backspaces", "\x7f\x08", {C(8), C(8)}},
    {"UTF-8 to code page 437", "\xc3\xa9\xc3\x84\xe2\x94\x80", {C(130), C(142), C(196)}},
    {"Western European letters and signs",
     "\xc3\xa1\xc3\xbc\xc3\xa4\xc3\xa0\xc3\x9f\xc3\xb1\xc2\xa3\xc2\xa0",
     {C(160), C(129), C(132), C(133), C(225), C(164), C(156), C(255)}},
    {"a character code page 437 cannot hold is unheld",
     "a\xe2\x82\xac\xc3\xb8\xc5\x81\xc5\xba"
     "b",
     {C('a'), U, U, U, U, C('b')}},
    // Heart, left arrow, note, inverse bullet, house: the glyphs of Ctrl-C, Esc, Enter,
    // Backspace and 127, which must not act as those keys.
    {"glyphs of control codes are unheld",
     "\xe2\x99\xa5\xe2\x86\x90\xe2\x99\xaa\xe2\x97\x98\xe2\x8c\x82",
     {U, U, U, U, U}},
    {"C1 controls dropped",
     "\xc2\x85"
     "a\xc2\x9b",
     {C('a')}},
    {"broken UTF-8 keeps what follows",
     "\xc3"
     "a\x80"
     "b",
     {C('a'), C('b')}},
    {"overlong forms of A and a surrogate dropped",
     "\xe0\x81\x81\xf0\x80\x81\x81\xed\xa0\x80"
     "b",
     {C('b')}},
    // Cursor keys, normal and application mode, and the VT220 numbers.
    {"arrows CSI", Esc("[A") + Esc("[B") + Esc("[C") + Esc("[D"), {S(72), S(80), S(77), S(75)}},
    {"arrows SS3", Esc("OA") + Esc("OB") + Esc("OC") + Esc("OD"), {S(72), S(80), S(77), S(75)}},
    {"Home End xterm", Esc("[H") + Esc("[F") + Esc("OH") + Esc("OF"), {S(71), S(79), S(71), S(79)}},
    {"Home End tmux screen linux", Esc("[1~") + Esc("[4~"), {S(71), S(79)}},
    {"Home End rxvt", Esc("[7~") + Esc("[8~"), {S(71), S(79)}},
    {"Ins Del PgUp PgDn",
     Esc("[2~") + Esc("[3~") + Esc("[5~") + Esc("[6~"),
     {S(82), S(83), S(73), S(81)}},
    {"Shift-Tab", Esc("[Z"), {S(15)}},
    // Function keys in every terminal's form.
    {"F1-F4 xterm", Esc("OP") + Esc("OQ") + Esc("OR") + Esc("OS"), {S(59), S(60), S(61), S(62)}},
    {"F1-F5 linux console",
     Esc("[[A") + Esc("[[B") + Esc("[[C") + Esc("[[D") + Esc("[[E"),
     {S(59), S(60), S(61), S(62), S(63)}},
    {"F1-F4 rxvt",
     Esc("[11~") + Esc("[12~") + Esc("[13~") + Esc("[14~"),
     {S(59), S(60), S(61), S(62)}},
    {"F5-F12",
     Esc("[15~") + Esc("[17~") + Esc("[18~") + Esc("[19~") + Esc("[20~") + Esc("[21~") +
         Esc("[23~") + Esc("[24~"),
     {S(63), S(64), S(65), S(66), S(67), S(68), S(133), S(134)}},
    // Modifiers: ESC [ 1 ; m X and ESC [ n ; m ~ (m = 1 + Shift 1 + Alt 2 + Ctrl 4).
    {"Shift Ctrl Alt F1", Esc("[1;2P") + Esc("[1;5P") + Esc("[1;3P"), {S(84), S(94), S(104)}},
    {"old xterm Shift-F1", Esc("O2P"), {S(84)}},
    {"Shift Ctrl Alt F5 F10",
     Esc("[15;2~") + Esc("[15;5~") + Esc("[21;3~"),
     {S(88), S(98), S(113)}},
    {"Shift Ctrl Alt F11 F12",
     Esc("[23;2~") + Esc("[24;2~") + Esc("[23;5~") + Esc("[24;5~") + Esc("[23;3~") + Esc("[24;3~"),
     {S(135), S(136), S(137), S(138), S(139), S(140)}},
    {"rxvt linux shifted F3 F10", Esc("[25~") + Esc("[34~"), {S(86), S(93)}},
    {"rxvt Ctrl and Shift suffixes",
     Esc("[11^") + Esc("[23$") + Esc("[5^"),
     {S(94), S(135), S(132)}},
    {"Ctrl arrows",
     Esc("[1;5A") + Esc("[1;5B") + Esc("[1;5D") + Esc("[1;5C"),
     {S(141), S(145), S(115), S(116)}},
    {"rxvt Ctrl arrows", Esc("Oa") + Esc("Od"), {S(141), S(115)}},
    {"Ctrl Home End PgUp PgDn Ins Del",
     Esc("[1;5H") + Esc("[1;5F") + Esc("[5;5~") + Esc("[6;5~") + Esc("[2;5~") + Esc("[3;5~"),
     {S(119), S(117), S(132), S(118), S(146), S(147)}},
    {"Alt arrows and keys",
     Esc("[1;3A") + Esc("[1;3B") + Esc("[1;3D") + Esc("[1;3C") + Esc("[1;3H") + Esc("[1;3F") +
         Esc("[5;3~") + Esc("[6;3~") + Esc("[2;3~") + Esc("[3;3~"),
     {S(152), S(160), S(155), S(157), S(151), S(159), S(153), S(161), S(162), S(163)}},
    {"rxvt Alt as ESC prefix", Esc("\x1b[A") + Esc("\x1bOP"), {S(152), S(104)}},
    {"Shift arrow is the arrow", Esc("[1;2A") + Esc("[b"), {S(72), S(80)}},
    // Alt with letters and digits.
    {"Alt letters",
     Esc("q") + Esc("p") + Esc("a") + Esc("l") + Esc("z") + Esc("m") + Esc("D"),
     {S(16), S(25), S(30), S(38), S(44), S(50), S(32)}},
    {"Alt digits", Esc("1") + Esc("9") + Esc("0"), {S(120), S(128), S(129)}},
    {"Esc then another key", Esc("\r") + Esc(","), {C(27), C(13), C(27), C(',')}},
    {"Esc Esc", Esc("\x1b"), {C(27), C(27)}},
    // Unknown and broken sequences are dropped without the keys after them.
    {"unknown CSI",
     Esc("[99~") + "a" + Esc("[?1;2c") + "b" + Esc("[200z") + "c",
     {C('a'), C('b'), C('c')}},
    {"CSI broken by a key", Esc("[1;") + "\r" + Esc("[") + "\x03", {C(13), C(3)}},
    {"CSI broken by a new sequence", Esc("[1;5") + Esc("[A"), {S(72)}},
    {"overlong CSI", Esc("[" + std::string(100, '1')) + "~x", {C('x')}},
};
INSTANTIATE_TEST_SUITE_P(Keys, DecoderTable, ::testing::ValuesIn(kKeyCases), CaseName);

const Case kMouseCases[] = {
    {"SGR motion", Esc("[<35;12;7M"), {InputEvent::Move(12, 7)}},
    {"SGR motion with a button held", Esc("[<32;80;25M"), {InputEvent::Move(80, 25)}},
    {"SGR left and right press",
     Esc("[<0;5;5M") + Esc("[<2;5;5M"),
     {InputEvent::Button(kLeftButton, 5, 5), InputEvent::Button(kRightButton, 5, 5)}},
    {"SGR releases, middle, wheel dropped",
     Esc("[<0;5;5m") + Esc("[<1;5;5M") + Esc("[<64;5;5M") + Esc("[<65;5;5M") + "k",
     {C('k')}},
    {"SGR with modifiers",
     Esc("[<16;3;4M") + Esc("[<43;3;4M"),
     {InputEvent::Button(kLeftButton, 3, 4), InputEvent::Move(3, 4)}},
    {"X10 press, release, motion",
     Esc("[M !!") + Esc("[M#!!") + Esc("[MC+*") + Esc("[M\"!!"),
     {InputEvent::Button(kLeftButton, 1, 1), InputEvent::Move(11, 10),
      InputEvent::Button(kRightButton, 1, 1)}},
    {"broken SGR report", Esc("[<0;5") + "z" + Esc("[<1;2;3;4M") + "y", {C('y')}},
};
INSTANTIATE_TEST_SUITE_P(Mouse, DecoderTable, ::testing::ValuesIn(kMouseCases), CaseName);

TEST(InputDecoder, LatinOneWithoutUtf8) {
  EXPECT_EQ(DecodeAll("\xe9\xc4"
                      "a",
                      false),
            (Events{C(130), C(142), C('a')}));
  // O with a stroke has no code page 437 character; the C1 controls are no characters.
  EXPECT_EQ(DecodeAll("\xd8\x85\x9b\xa0", false), (Events{U, C(255)}));
}

// A lone Esc counts once 50 ms pass with nothing after it; a byte before then makes Alt.
TEST(InputDecoder, EscOrAltIsDecidedAtFiftyMilliseconds) {
  InputDecoder decoder;
  decoder.Feed("\x1b", 100);
  EXPECT_EQ(decoder.Next(149), std::nullopt);
  EXPECT_EQ(decoder.WaitMs(149), 1);
  EXPECT_EQ(decoder.Next(150), C(27));
  EXPECT_EQ(decoder.WaitMs(150), -1);

  decoder.Feed("\x1b", 200);
  decoder.Feed("x", 249);
  EXPECT_EQ(decoder.Next(249), S(45));  // Alt-X

  // The Esc's time is up before the next byte is fed: Esc, then the letter.
  decoder.Feed("\x1b", 300);
  decoder.Feed("x", 350);
  EXPECT_EQ(decoder.Next(350), C(27));
  EXPECT_EQ(decoder.Next(350), C('x'));
  EXPECT_EQ(decoder.Next(350), std::nullopt);
}

// Alt-1, the help key where the terminal keeps F1, by the same rule: Esc and 1 in one
// write (as a terminal sends Alt+1) or within 50 ms are Alt-1; typed by hand, two keys.
TEST(InputDecoder, EscThenOneIsAltOneOnlyWithinTheEscWait) {
  InputDecoder decoder;
  decoder.Feed(
      "\x1b"
      "1",
      0);
  EXPECT_EQ(decoder.Next(0), S(scan::kAlt1));
  decoder.Feed("\x1b", 100);
  decoder.Feed("1", 149);
  EXPECT_EQ(decoder.Next(149), S(scan::kAlt1));
  decoder.Feed("\x1b", 200);
  decoder.Feed("1", 450);  // a person's Esc, then 1
  EXPECT_EQ(decoder.Next(450), C(27));
  EXPECT_EQ(decoder.Next(450), C('1'));
}

TEST(InputDecoder, SequencesSplitAcrossReadsAreWhole) {
  InputDecoder decoder;
  decoder.Feed("\x1b", 0);
  decoder.Feed("[1;", 10);
  EXPECT_EQ(decoder.Next(55), std::nullopt);  // 45 ms after the last byte
  decoder.Feed("5C", 55);
  EXPECT_EQ(decoder.Next(55), S(116));

  decoder.Feed("\xe2\x94", 60);
  decoder.Feed("\x82", 70);
  EXPECT_EQ(decoder.Next(70), C(179));
}

// An unfinished sequence whose time is up is dropped; the decoder never waits for ever.
TEST(InputDecoder, UnfinishedSequencesAreDroppedAfterTheWait) {
  InputDecoder decoder;
  decoder.Feed("\x1b[1;5", 0);
  EXPECT_EQ(decoder.Next(49), std::nullopt);
  EXPECT_EQ(decoder.Next(50), std::nullopt);
  EXPECT_EQ(decoder.WaitMs(50), -1);
  decoder.Feed("a", 60);
  EXPECT_EQ(decoder.Next(60), C('a'));

  decoder.Feed("\x1bO", 100);  // ESC O with nothing after it is Alt-O
  EXPECT_EQ(decoder.Next(150), S(24));
  decoder.Feed("\x1b[M !", 200);  // a cut legacy mouse report
  EXPECT_EQ(decoder.Next(250), std::nullopt);
  EXPECT_EQ(decoder.WaitMs(250), -1);
}

}  // namespace
}  // namespace telvora
