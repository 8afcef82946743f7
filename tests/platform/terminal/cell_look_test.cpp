/*
 * Checks how a PC text cell, a code page 437 byte with a colour byte, becomes the character and
 * rendition sent to a terminal. The tests first take the two halves apart, with GlyphOf for the
 * character and RenditionOf and the colour functions for the rest, then join them through
 * CellLook::Of. A TerminalForms value carries the choices for both halves, so it is filled in
 * before a CellLook is built from it. One test also sends whole pictures through ScreenWriter and
 * searches the output for control characters.
 */
#include "platform/terminal/cell_look.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "screen/cp437.h"

namespace telvora {
namespace {

// xterm's acsc: the VT100 set, without the block ('0') and the arrows.
const std::string kXtermAcsc = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
// A PC console's (part of it): the letters shown with code page 437 bytes.
const std::string kPcAcsc =
    "l\xDA"
    "k\xBF"
    "q\xC4"
    "x\xB3"
    "a\xB1"
    "0\xDB"
    "~\xFE";

TerminalForms Forms(CharacterForm characters, std::string acsc = "") {
  TerminalForms forms;
  forms.characters = characters;
  forms.acsc = std::move(acsc);
  return forms;
}

struct Drawn {
  char32_t ch;
  bool line_drawing;
};

// Leaves the colours at their defaults, so a comparison with GlyphOf's result also demands that it
// set nothing there but line_drawing.
OutCell Glyph(Drawn drawn) {
  OutCell glyph;
  glyph.ch = drawn.ch;
  glyph.rendition.line_drawing = drawn.line_drawing;
  return glyph;
}

struct GlyphCase {
  const char* what;
  uint8_t ch;
  char32_t utf8;
  Drawn xterm;  // the line-drawing form on xterm
  Drawn pc;     // the line-drawing form on a PC console
  char ascii;   // also the UTF-8 form where the terminal cannot show the character in a cell
};

constexpr bool kSet = true;
constexpr bool kPlain = false;

// Where the acsc lacks a letter, the ASCII character is expected without line drawing. Byte 188
// needs j, which kXtermAcsc has and kPcAcsc lacks: a line-drawing 'j' on one, a plain '+' on the
// other. Bytes 219 and 220 need 0, so there the console has the shape and xterm gets '#'.
const std::vector<GlyphCase> kGlyphCases = {
    {"double top-left corner", 201, 0x2554, {'l', kSet}, {0xDA, kSet}, '+'},
    {"single top-left corner", 218, 0x250C, {'l', kSet}, {0xDA, kSet}, '+'},
    {"double top-right corner", 187, 0x2557, {'k', kSet}, {0xBF, kSet}, '+'},
    {"double bottom-right corner, missing on the console",
     188,
     0x255D,
     {'j', kSet},
     {'+', kPlain},
     '+'},
    {"double horizontal line", 205, 0x2550, {'q', kSet}, {0xC4, kSet}, '-'},
    {"double vertical line", 186, 0x2551, {'x', kSet}, {0xB3, kSet}, '|'},
    {"light shade", 176, 0x2591, {'a', kSet}, {0xB1, kSet}, ':'},
    {"dark shade", 178, 0x2593, {'a', kSet}, {0xB1, kSet}, ':'},
    {"full block, missing on xterm", 219, 0x2588, {'#', kPlain}, {0xDB, kSet}, '#'},
    {"lower half block", 220, 0x2584, {'#', kPlain}, {0xDB, kSet}, '#'},
    {"centred dot", 250, 0x00B7, {'~', kSet}, {0xFE, kSet}, 'o'},
    {"right arrow, missing on both", 26, 0x2192, {'>', kPlain}, {'>', kPlain}, '>'},
    {"a letter", 'A', 'A', {'A', kPlain}, {'A', kPlain}, 'A'},
    {"an accented letter", 130, 0x00E9, {'e', kPlain}, {'e', kPlain}, 'e'},
    {"the NUL byte", 0, ' ', {' ', kPlain}, {' ', kPlain}, ' '},
    {"a face", 1, 0x263A, {'?', kPlain}, {'?', kPlain}, '?'},
};

TEST(CellLook, EachByteInEachCharacterForm) {
  TerminalForms utf8 = Forms(CharacterForm::Utf8);
  TerminalForms utf8_narrow = Forms(CharacterForm::Utf8);
  // Stands for a terminal that gives one cell to ASCII alone, so byte 201 must fall from 0x2554 to
  // '+' while 'A' stays.
  utf8_narrow.one_cell = [](char32_t ch) { return ch < 0x80; };
  const TerminalForms xterm = Forms(CharacterForm::LineDrawing, kXtermAcsc);
  const TerminalForms pc = Forms(CharacterForm::LineDrawing, kPcAcsc);
  // The plain form ignores an acsc.
  const TerminalForms ascii = Forms(CharacterForm::Ascii, kXtermAcsc);
  for (const GlyphCase& c : kGlyphCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GlyphOf(c.ch, utf8), Glyph({c.utf8, kPlain}));
    EXPECT_EQ(GlyphOf(c.ch, utf8_narrow), Glyph({static_cast<char32_t>(c.ascii), kPlain}));
    EXPECT_EQ(GlyphOf(c.ch, xterm), Glyph(c.xterm));
    EXPECT_EQ(GlyphOf(c.ch, pc), Glyph(c.pc));
    EXPECT_EQ(GlyphOf(c.ch, ascii), Glyph({static_cast<char32_t>(c.ascii), kPlain}));
  }
}

// In "lxqk" the pairs are l to x and q to k, so byte 179, which needs x, must find nothing
// although x is in the string. A plain search would stop at index 1 and return q.
TEST(CellLook, AcscIsReadInPairs) {
  struct Case {
    const char* what;
    std::string acsc;
    uint8_t ch;
    Drawn expected;
  };
  // A later pair replaces an earlier one even when it is unusable: in the last row q first gives D
  // and then 0x0E, and byte 196 falls back to '-', not to D.
  const std::vector<Case> cases = {
      {"a letter that is only a pair's character", "lxqk", 179, {'|', kPlain}},
      {"the pair after it", "lxqk", 196, {'k', kSet}},
      {"the later of two pairs", "qBqD", 196, {'D', kSet}},
      {"an unpaired last letter", "qB~", 250, {'o', kPlain}},
      {"no acsc at all", "", 218, {'+', kPlain}},
      // A terminfo entry is outside input: a control byte in it would be obeyed, not shown.
      {"an escape for a line", "q\x1b", 196, {'-', kPlain}},
      {"a bell for a corner", "l\a", 218, {'+', kPlain}},
      {"a C1 CSI for a line", "x\x9b", 179, {'|', kPlain}},
      {"DEL for a block", "0\x7f", 219, {'#', kPlain}},
      {"a control pair after a good one", "qDq\x0e", 196, {'-', kPlain}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GlyphOf(c.ch, Forms(CharacterForm::LineDrawing, c.acsc)), Glyph(c.expected));
  }
}

// A character that a terminal obeys instead of showing: C0, DEL or C1.
bool IsControl(char32_t c) {
  // The upper range matters as much as the lower: 0x9B alone is the C1 form of ESC [. Bytes from
  // 0xA0 up pass, among them the console's 0xDA and 0xFE.
  return c < 32 || (c >= 0x7F && c <= 0x9F);
}

// Printable stand-ins for the terminal's strings, so that every control byte in what the
// writer sends would come from a cell.
TerminalCodes PrintableCodes(bool utf8) {
  TerminalCodes codes;
  // The returned function keeps the name pointer, not a copy of the text, which works because the
  // names passed below are string literals.
  auto numbered = [](const char* name) {
    return [name](int n) { return std::string("<") + name + std::to_string(n) + ">"; };
  };
  codes.move = [](int row, int column) {
    return "<M" + std::to_string(row) + "," + std::to_string(column) + ">";
  };
  codes.column = numbered("C");
  codes.right = numbered("R");
  codes.carriage_return = "<CR>";
  codes.foreground = numbered("F");
  codes.background = numbered("B");
  codes.reset = "<0>";
  codes.bold = "<b>";
  codes.reverse = "<v>";
  codes.underline = "<u>";
  codes.line_drawing_on = "<SO>";
  codes.line_drawing_off = "<SI>";
  codes.clear = "<CLR>";
  codes.erase_line = "<EL>";
  codes.erase = numbered("E");
  codes.repeat = numbered("REP");
  codes.hide_cursor = "<H>";
  codes.show_cursor = "<S>";
  // Has to agree with the flag given to ControlIn, which reads the writer's output by it.
  codes.utf8 = utf8;
  return codes;
}

// The first control character in what the writer sent, as a message; "" where none is.
std::string ControlIn(const std::string& sent, bool utf8) {
  for (std::string_view rest = sent; !rest.empty();) {
    // The cast to uint8_t comes first because char may be signed: 0x9B would otherwise widen to
    // 0xFFFFFF9B and slip past IsControl.
    char32_t c = static_cast<uint8_t>(rest[0]);
    size_t length = 1;
    if (utf8) {
      const Utf8Char next = DecodeUtf8Char(rest);
      if (next.status != Utf8Char::Status::Valid) {
        return "not UTF-8 at " + std::to_string(sent.size() - rest.size());
      }
      c = next.code_point;
      length = next.length;
    }
    if (IsControl(c)) return "control " + std::to_string(static_cast<unsigned>(c));
    rest.remove_prefix(length);
  }
  return "";
}

TEST(CellLook, NoCellByteInAnyFormSendsAControl) {
  // xterm's and a PC console's acsc, and one damaged with control bytes for every letter.
  const std::string kControls = std::string("\x1b\x9b\a\x7f\r\n\x0e\x85", 8);
  std::string hostile_acsc;
  for (const char letter : std::string("`afgjklmnqtuvwxyz{}~0,+-.")) {
    hostile_acsc += letter;
    // The size is odd here, the letter being already in, so half of it counts the pairs before
    // this one. The first letter gets 0x1B, the second 0x9B, and the ninth starts over at 0x1B.
    hostile_acsc += kControls[hostile_acsc.size() / 2 % kControls.size()];
  }
  struct FormCase {
    const char* what;
    TerminalForms forms;
    bool utf8;
  };
  TerminalForms narrow = Forms(CharacterForm::Utf8);
  narrow.one_cell = [](char32_t ch) { return ch < 0x80; };
  TerminalForms none_fit = Forms(CharacterForm::Utf8);
  // Refuses even ASCII, the extreme case for GlyphOf's fallback; the result must still not be a
  // control character.
  none_fit.one_cell = [](char32_t) { return false; };
  const std::vector<FormCase> character_forms = {
      {"UTF-8", Forms(CharacterForm::Utf8), true},
      {"UTF-8, only ASCII in one cell", narrow, true},
      {"UTF-8, nothing in one cell", none_fit, true},
      {"line drawing, xterm", Forms(CharacterForm::LineDrawing, kXtermAcsc), false},
      {"line drawing, PC console", Forms(CharacterForm::LineDrawing, kPcAcsc), false},
      {"line drawing, damaged acsc", Forms(CharacterForm::LineDrawing, hostile_acsc), false},
      {"ASCII", Forms(CharacterForm::Ascii, kXtermAcsc), false},
  };
  for (const FormCase& form : character_forms) {
    for (const ColourForm colours : {ColourForm::Sixteen, ColourForm::Eight, ColourForm::Mono}) {
      SCOPED_TRACE(std::string(form.what) + ", colour form " +
                   std::to_string(static_cast<int>(colours)));
      TerminalForms forms = form.forms;
      forms.colours = colours;
      const CellLook look(forms);
      // ch is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
      for (int ch = 0; ch < 256; ++ch) {
        const OutCell glyph = GlyphOf(static_cast<uint8_t>(ch), forms);
        EXPECT_FALSE(IsControl(glyph.ch)) << "byte " << ch;
        if (!form.utf8) {
          EXPECT_LE(glyph.ch, 0xFFu) << "byte " << ch;
        }
      }
      // Every byte in many colours, then the screen shifted by one, so that runs, repeats
      // and erasing are written too.
      ScreenWriter writer(PrintableCodes(form.utf8));
      // The same writer takes all three pictures, so the second and third are updates to a screen
      // it has already written.
      for (int shift = 0; shift < 3; ++shift) {
        Picture picture(kColumns, kRows);
        for (int i = 0; i < kColumns * kRows; ++i) {
          const int ch = (i + shift) % 256;
          // The i / 256 * 37 term shifts the pairing after every 256 cells, so that a byte meets
          // other colours. With shift 0, cell 44 has byte 44 and attribute 44, and cell 300 has
          // byte 44 again but attribute 37 + 300 - 256 = 81.
          const int attr = (i / 256 * 37 + i * (shift + 1)) % 256;
          picture.cells[i] = look.Of(Cell{static_cast<uint8_t>(ch), static_cast<uint8_t>(attr)});
        }
        EXPECT_EQ(ControlIn(writer.Update(picture), form.utf8), "") << "update " << shift;
      }
    }
  }
}

TEST(CellLook, PcColoursAsAnsiOnes) {
  // Red and blue change places; the bright bit stays.
  const short expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  // Bits 0 and 2 trade places: PC 1 becomes 4, and PC 11, binary 1011, becomes 14, binary 1110.
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(AnsiColour(pc), expected[pc]) << "PC colour " << pc;
}

// The PC's sixteen as VGA shows them, and the nearest of the 256-colour palette's 16-255
// (the cube's steps 00 5F 87 AF D7 FF; the grey ramp 08, 12, ..., EE).
TEST(CellLook, PcColoursByRedGreenBlueAndByThePalette) {
  // A cube index is 16 + 36r + 6g + b with steps from 0 to 5. Brown AA5500 is nearest to steps 3,
  // 1 and 0, giving 16 + 108 + 6 = 130. Light grey goes to the ramp, because A8 at 248 is 2 away
  // from AA and the cube's AF is 5 away.
  struct Case {
    const char* name;
    uint32_t rgb;
    int index;
  } cases[] = {
      {"black", 0x000000, 16},      {"blue", 0x0000AA, 19},           {"green", 0x00AA00, 34},
      {"cyan", 0x00AAAA, 37},       {"red", 0xAA0000, 124},           {"magenta", 0xAA00AA, 127},
      {"brown", 0xAA5500, 130},     {"light grey", 0xAAAAAA, 248},    {"dark grey", 0x555555, 240},
      {"light blue", 0x5555FF, 63}, {"light green", 0x55FF55, 83},    {"light cyan", 0x55FFFF, 87},
      {"light red", 0xFF5555, 203}, {"light magenta", 0xFF55FF, 207}, {"yellow", 0xFFFF55, 227},
      {"white", 0xFFFFFF, 231},
  };
  // A row's position is its PC colour number, so the rows must keep their order.
  for (int pc = 0; pc < 16; ++pc) {
    SCOPED_TRACE(cases[pc].name);
    EXPECT_EQ(PcRgb(pc), cases[pc].rgb);
    EXPECT_EQ(PcPaletteIndex(pc), cases[pc].index);
  }
}

// The rows fix which fact wins. Lack of setaf gives Mono even where direct colour is claimed, and
// under the Pc choice direct colour outranks the number of colours, as on the terminal with eight.
// The Terminal choice uses sixteen even where 256 are there.
TEST(CellLook, ColourFormByTheTerminalAndTheChoice) {
  struct Case {
    const char* what;
    ColourAbilities abilities;
    ColourChoice choice;
    ColourForm form;
  } cases[] = {
      {"256 colours", {256, true, false}, ColourChoice::Pc, ColourForm::PcPalette},
      {"direct colour", {256, true, true}, ColourChoice::Pc, ColourForm::PcDirect},
      {"direct colour on eight (COLORTERM)",
       {8, true, true},
       ColourChoice::Pc,
       ColourForm::PcDirect},
      {"sixteen colours only", {16, true, false}, ColourChoice::Pc, ColourForm::Sixteen},
      {"eight colours only", {8, true, false}, ColourChoice::Pc, ColourForm::Eight},
      {"the terminal's own on 256", {256, true, true}, ColourChoice::Terminal, ColourForm::Sixteen},
      {"the terminal's own on eight", {8, true, false}, ColourChoice::Terminal, ColourForm::Eight},
      {"no colours asked for", {256, true, true}, ColourChoice::Mono, ColourForm::Mono},
      {"no setaf: direct colour claimed in vain",
       {0, false, true},
       ColourChoice::Pc,
       ColourForm::Mono},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ColourFormOf(c.abilities, c.choice), c.form);
  }
}

Rendition Colours(int fg, int bg, bool bold = false) {
  Rendition r;
  r.foreground = fg;
  r.background = bg;
  r.bold = bold;
  return r;
}

// The order of the three bools is reverse, underline, bold. The colours stay at their defaults, so
// a mono rendition that set one would fail the comparison.
Rendition Mono(bool reverse, bool underline, bool bold) {
  Rendition r;
  r.reverse = reverse;
  r.underline = underline;
  r.bold = bold;
  return r;
}

// Attr(14, 1) shows the steps: yellow 14 is ANSI 11 and blue 1 is ANSI 4, hence Colours(11, 4).
// With eight colours 11 loses its bright bit and becomes 3, and bold takes the bit's place.
TEST(CellLook, EachColourByteInEachColourForm) {
  struct Case {
    const char* what;
    uint8_t attr;
    Rendition sixteen, eight, mono;
  };
  // In the mono column bold follows a bright foreground and reverse a light grey ground. Underline
  // marks the rows where the ground is not black and the foreground is other than black, dark grey
  // or bright white.
  const std::vector<Case> cases = {
      {"bright white on red: the main menu's box", Attr(15, 4), Colours(15, 1), Colours(7, 1, true),
       Mono(false, false, true)},
      {"white on blue", Attr(7, 1), Colours(7, 4), Colours(7, 4), Mono(false, true, false)},
      {"yellow on blue", Attr(14, 1), Colours(11, 4), Colours(3, 4, true), Mono(false, true, true)},
      {"light cyan on black", Attr(11, 0), Colours(14, 0), Colours(6, 0, true),
       Mono(false, false, true)},
      {"light red on magenta", Attr(12, 5), Colours(9, 5), Colours(1, 5, true),
       Mono(false, true, true)},
      {"brown on cyan", Attr(6, 3), Colours(3, 6), Colours(3, 6), Mono(false, true, false)},
      {"blue on green: a card's value", Attr(1, 2), Colours(4, 2), Colours(4, 2),
       Mono(false, true, false)},
      {"black on green: a card's label", Attr(0, 2), Colours(0, 2), Colours(0, 2),
       Mono(false, false, false)},
      {"green on black", Attr(2, 0), Colours(2, 0), Colours(2, 0), Mono(false, false, false)},
      {"black on light grey: an input field", Attr(0, 7), Colours(0, 7), Colours(0, 7),
       Mono(true, false, false)},
      {"red on light grey: a label", Attr(4, 7), Colours(1, 7), Colours(1, 7),
       Mono(true, true, false)},
      {"bright white on light grey", Attr(15, 7), Colours(15, 7), Colours(7, 7, true),
       Mono(true, false, true)},
      {"dark grey on black: black made bright, bold in eight colours", Attr(8, 0), Colours(8, 0),
       Colours(0, 0, true), Mono(false, false, true)},
      {"dark grey on cyan", Attr(8, 3), Colours(8, 6), Colours(0, 6, true),
       Mono(false, false, true)},
      {"blinking white on red: the blink bit dropped", Attr(15, 12), Colours(15, 1),
       Colours(7, 1, true), Mono(false, false, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RenditionOf(c.attr, ColourForm::Sixteen), c.sixteen);
    EXPECT_EQ(RenditionOf(c.attr, ColourForm::Eight), c.eight);
    EXPECT_EQ(RenditionOf(c.attr, ColourForm::Mono), c.mono);
    // The PC's own: the sixteen foregrounds and eight backgrounds of the same byte.
    const int fg = ForegroundOf(c.attr), bg = BackgroundOf(c.attr) & 7;
    // No bold is expected, as the bright colours have palette entries of their own. Attr(15, 12)
    // has its ground cut to 4 and so expects 231 on 124.
    EXPECT_EQ(RenditionOf(c.attr, ColourForm::PcPalette),
              Colours(PcPaletteIndex(fg), PcPaletteIndex(bg)));
    EXPECT_EQ(RenditionOf(c.attr, ColourForm::PcDirect),
              Colours(DirectColour(PcRgb(fg)), DirectColour(PcRgb(bg))));
  }
}

TEST(CellLook, CellsJoinTheCharacterAndTheColours) {
  TerminalForms forms = Forms(CharacterForm::LineDrawing, kXtermAcsc);
  forms.colours = ColourForm::Sixteen;
  const CellLook look(forms);
  Rendition corner = Colours(15, 1);
  corner.line_drawing = true;
  EXPECT_EQ(look.Of(Cell{201, Attr(15, 4)}), (OutCell{'l', corner}));
  // kXtermAcsc has no 0, so the block falls back to '#' and line_drawing must be off with it.
  EXPECT_EQ(look.Of(Cell{219, Attr(15, 4)}), (OutCell{'#', Colours(15, 1)}));
  EXPECT_EQ(look.Of(Cell{}), (OutCell{' ', Colours(7, 0)}));

  // look was built for sixteen colours, so the mono checks build their own CellLook after this
  // change.
  forms.colours = ColourForm::Mono;
  Rendition key_box = Mono(false, true, false);
  key_box.line_drawing = true;
  EXPECT_EQ(CellLook(forms).Of(Cell{196, Attr(7, 1)}), (OutCell{'q', key_box}));
  // A value's letters on the card's ground are underlined, the blanks between them not,
  // or the whole ground would be ruled; a key box's blanks keep the underline.
  EXPECT_TRUE(CellLook(forms).Of(Cell{'S', Attr(1, 2)}).rendition.underline);
  // RenditionOf alone underlines Attr(1, 2) in mono, so this blank shows that Of weighs the
  // character together with the colours.
  EXPECT_FALSE(CellLook(forms).Of(Cell{' ', Attr(1, 2)}).rendition.underline);
  EXPECT_FALSE(CellLook(forms).Of(Cell{179, Attr(12, 4)}).rendition.underline);  // a frame
  EXPECT_TRUE(CellLook(forms).Of(Cell{' ', Attr(7, 1)}).rendition.underline);
}

}  // namespace
}  // namespace telvora
