#include "platform/terminal/cell_look.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "screen/cp437.h"

namespace telvora {
namespace {

// Code page 437's shades, box-drawing characters and blocks.
constexpr uint8_t kFirstFrameCharacter = 176;
constexpr uint8_t kLastFrameCharacter = 223;

// A character of the VT100 line-drawing set: its letter in acsc, and the plain character
// shown where the terminal's acsc lacks the letter (the stand-ins ncurses uses).
struct LineGlyph {
  char letter;
  char stand_in;
};

constexpr LineGlyph kVerticalLine{'x', '|'};
constexpr LineGlyph kHorizontalLine{'q', '-'};
constexpr LineGlyph kUpperLeft{'l', '+'};
constexpr LineGlyph kUpperRight{'k', '+'};
constexpr LineGlyph kLowerLeft{'m', '+'};
constexpr LineGlyph kLowerRight{'j', '+'};
constexpr LineGlyph kTeeRight{'t', '+'};  // a vertical line with a branch to the right
constexpr LineGlyph kTeeLeft{'u', '+'};
constexpr LineGlyph kTeeDown{'w', '+'};
constexpr LineGlyph kTeeUp{'v', '+'};
constexpr LineGlyph kCross{'n', '+'};
constexpr LineGlyph kCheckerBoard{'a', ':'};
constexpr LineGlyph kBlock{'0', '#'};
constexpr LineGlyph kBullet{'~', 'o'};
constexpr LineGlyph kDegree{'f', '\''};
constexpr LineGlyph kPlusMinus{'g', '#'};
constexpr LineGlyph kGreaterEqual{'z', '>'};
constexpr LineGlyph kLessEqual{'y', '<'};
constexpr LineGlyph kPi{'{', '*'};
constexpr LineGlyph kSterling{'}', 'f'};
constexpr LineGlyph kDiamond{'`', '+'};
constexpr LineGlyph kUpArrow{'-', '^'};
constexpr LineGlyph kDownArrow{'.', 'v'};
constexpr LineGlyph kRightArrow{'+', '>'};
constexpr LineGlyph kLeftArrow{',', '<'};

// The line-drawing character that stands for a code page 437 byte, if one does: double and
// mixed lines become single ones, shades the checker board, half blocks the full one.
std::optional<LineGlyph> LineGlyphOf(uint8_t c) {
  switch (c) {
    case 179:
    case 186:
      return kVerticalLine;
    case 196:
    case 205:
      return kHorizontalLine;
    case 218:
    case 201:
    case 213:
    case 214:
      return kUpperLeft;
    case 191:
    case 187:
    case 184:
    case 183:
      return kUpperRight;
    case 192:
    case 200:
    case 212:
    case 211:
      return kLowerLeft;
    case 217:
    case 188:
    case 190:
    case 189:
      return kLowerRight;
    case 195:
    case 204:
    case 198:
    case 199:
      return kTeeRight;
    case 180:
    case 185:
    case 181:
    case 182:
      return kTeeLeft;
    case 194:
    case 203:
    case 209:
    case 210:
      return kTeeDown;
    case 193:
    case 202:
    case 207:
    case 208:
      return kTeeUp;
    case 197:
    case 206:
    case 215:
    case 216:
      return kCross;
    case 176:
    case 177:
    case 178:
      return kCheckerBoard;
    case 219:
    case 220:
    case 221:
    case 222:
    case 223:
      return kBlock;
    case 7:
    case 249:
    case 250:
    case 254:
      return kBullet;
    case 248:
      return kDegree;
    case 241:
      return kPlusMinus;
    case 242:
      return kGreaterEqual;
    case 243:
      return kLessEqual;
    case 227:
      return kPi;
    case 156:
      return kSterling;
    case 4:
      return kDiamond;
    case 24:
    case 30:
      return kUpArrow;
    case 25:
    case 31:
      return kDownArrow;
    case 26:
    case 16:
      return kRightArrow;
    case 27:
    case 17:
      return kLeftArrow;
    default:
      return std::nullopt;
  }
}

// Code page 437 characters 128 to 167 as plain letters, for terminals without Unicode.
constexpr std::string_view kAccentStandIns = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao";

// The plain character for a byte that has no line-drawing one.
char PlainStandIn(uint8_t c) {
  if (c >= 32 && c < 127) return static_cast<char>(c);
  if (c == 0 || c == 255) return ' ';
  if (c >= 128 && c < 128 + kAccentStandIns.size()) return kAccentStandIns[c - 128];
  if (c == 225) return 's';
  return '?';
}

// Whether a byte may go out as a character in the line-drawing set: never a control
// byte (C0, DEL, C1), which a terminal would obey instead of showing.
bool DrawableByte(char c) {
  const auto byte = static_cast<uint8_t>(c);
  return (byte >= 32 && byte < 127) || byte >= 0xA0;
}

// The terminal's line-drawing character for a VT100 letter, as acsc gives it; a later
// pair for the same letter wins, and an unpaired last letter counts for nothing. A control
// byte there (a damaged or hostile terminfo entry) counts as no character.
std::optional<char> AcscCharacter(std::string_view acsc, char letter) {
  std::optional<char> found;
  for (size_t i = 0; i + 1 < acsc.size(); i += 2) {
    if (acsc[i] == letter) found = acsc[i + 1];
  }
  if (found && !DrawableByte(*found)) return std::nullopt;
  return found;
}

}  // namespace

short AnsiColour(int pc) {
  return static_cast<short>(((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2) | (pc & 8));
}

namespace {

// Black, blue, green, cyan, red, magenta, brown, light grey, then their bright forms.
constexpr uint32_t kPcRgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

constexpr int Distance(int a, int b) {
  return a > b ? a - b : b - a;
}

// The cube's six steps on each of red, green and blue (16 + 36 r + 6 g + b), and the grey
// ramp from 8 to 238 in steps of 10 (232-255): the nearest of each, then the nearer one.
constexpr int NearestPaletteIndex(uint32_t rgb) {
  constexpr int kSteps[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
  const int channels[3] = {static_cast<int>(rgb >> 16), static_cast<int>(rgb >> 8 & 0xFF),
                           static_cast<int>(rgb & 0xFF)};
  int cube = 0, cube_distance = 0, sum = 0;
  for (const int value : channels) {
    int step = 0;
    for (int k = 1; k < 6; ++k) {
      if (Distance(kSteps[k], value) < Distance(kSteps[step], value)) step = k;
    }
    cube = cube * 6 + step;
    cube_distance += (kSteps[step] - value) * (kSteps[step] - value);
    sum += value;
  }
  const int grey = std::clamp((sum / 3 - 8 + 5) / 10, 0, 23);
  int grey_distance = 0;
  for (const int value : channels)
    grey_distance += (8 + 10 * grey - value) * (8 + 10 * grey - value);
  return grey_distance < cube_distance ? 232 + grey : 16 + cube;
}

// Worked out once, when the program is built: a start-up works out 512 colours.
constexpr std::array<int, 16> kPcPaletteIndex = [] {
  std::array<int, 16> indices{};
  for (int pc = 0; pc < 16; ++pc) indices[pc] = NearestPaletteIndex(kPcRgb[pc]);
  return indices;
}();

}  // namespace

uint32_t PcRgb(int pc) {
  return kPcRgb[pc & 15];
}

int PcPaletteIndex(int pc) {
  return kPcPaletteIndex[pc & 15];
}

ColourForm ColourFormOf(const ColourAbilities& abilities, ColourChoice choice) {
  if (choice == ColourChoice::Mono || !abilities.settable || abilities.colours < 8) {
    return ColourForm::Mono;
  }
  if (choice == ColourChoice::Pc && abilities.direct) return ColourForm::PcDirect;
  if (choice == ColourChoice::Pc && abilities.colours >= 256) return ColourForm::PcPalette;
  return abilities.colours >= 16 ? ColourForm::Sixteen : ColourForm::Eight;
}

OutCell GlyphOf(uint8_t ch, const TerminalForms& forms) {
  const std::optional<LineGlyph> line = LineGlyphOf(ch);
  const char plain = line ? line->stand_in : PlainStandIn(ch);
  OutCell glyph;
  switch (forms.characters) {
    case CharacterForm::Utf8:
      glyph.ch = Cp437ToUnicode(ch);
      if (forms.one_cell && !forms.one_cell(glyph.ch)) glyph.ch = static_cast<uint8_t>(plain);
      if (glyph.ch < 32) glyph.ch = '?';
      break;
    case CharacterForm::LineDrawing:
      if (line) {
        if (const std::optional<char> drawn = AcscCharacter(forms.acsc, line->letter)) {
          glyph.ch = static_cast<uint8_t>(*drawn);
          glyph.rendition.line_drawing = true;
          break;
        }
      }
      glyph.ch = static_cast<uint8_t>(plain);
      break;
    case CharacterForm::Ascii:
      glyph.ch = static_cast<uint8_t>(plain);
      break;
  }
  return glyph;
}

Rendition RenditionOf(uint8_t attr, ColourForm colours) {
  const int fg = ForegroundOf(attr);
  const int bg = BackgroundOf(attr) & 7;
  Rendition rendition;
  switch (colours) {
    case ColourForm::Sixteen:
      rendition.foreground = AnsiColour(fg);
      rendition.background = AnsiColour(bg);
      break;
    case ColourForm::PcPalette:
      rendition.foreground = PcPaletteIndex(fg);
      rendition.background = PcPaletteIndex(bg);
      break;
    case ColourForm::PcDirect:
      rendition.foreground = DirectColour(PcRgb(fg));
      rendition.background = DirectColour(PcRgb(bg));
      break;
    case ColourForm::Eight:
      rendition.foreground = AnsiColour(fg & 7);
      rendition.background = AnsiColour(bg);
      rendition.bold = fg >= 8;
      break;
    case ColourForm::Mono:
      // Light grey backgrounds (input fields, labels, the title's windows) in reverse,
      // coloured text on them (labels) underlined too; blue backgrounds (key boxes)
      // underlined; coloured text on another coloured background (a card's values and
      // a match list's names, beside black labels and numbers) underlined; bright text
      // bold.
      const bool coloured_text = (fg & 7) != 0 && (fg & 7) != 7;
      if (bg == 7) {
        rendition.reverse = true;
        rendition.underline = coloured_text;
      } else if (bg == 1) {
        rendition.underline = true;
      } else if (bg != 0) {
        rendition.underline = coloured_text;
      }
      rendition.bold = fg >= 8;
      break;
  }
  return rendition;
}

CellLook::CellLook(const TerminalForms& forms) {
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<uint8_t>(c);
    glyphs_[c] = GlyphOf(byte, forms);
    renditions_[c] = RenditionOf(byte, forms.colours);
    // On the desktop, the card's ground and the title's windows the underline tells text
    // apart and is left off the blanks, frames and shadows. Key boxes keep it (their
    // shape) and so do the reversed fields and windows.
    frames_[c] =
        c == ' ' || c == 0 || c == 255 || (c >= kFirstFrameCharacter && c <= kLastFrameCharacter);
    plain_frames_[c] = forms.colours == ColourForm::Mono && !renditions_[c].reverse &&
                       (BackgroundOf(byte) & 7) != 1;
  }
}

}  // namespace telvora
