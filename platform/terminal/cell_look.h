// How the screen model's cells look on a given terminal: the character each code page 437
// byte is drawn with, and the colours and attributes each colour byte becomes. Pure: what
// the terminal can do is given.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/terminal/screen_writer.h"
#include "screen/screen_model.h"

namespace telvora {

enum class CharacterForm {
  Utf8,         // the Unicode equivalents, sent as UTF-8
  LineDrawing,  // single bytes; box and block characters from the terminal's line-drawing set
  Ascii,        // single bytes; plain stand-ins for everything
};

enum class ColourForm {
  Sixteen,  // all sixteen foregrounds, eight backgrounds: the terminal's palette 0-15
  Eight,    // bright foregrounds through bold
  Mono,     // no colours: reverse, underline and bold stand for them
  // As Sixteen, in the PC's own colours whatever the terminal's theme: the nearest of the
  // 256-colour palette's 16-255, or the exact red, green and blue.
  PcPalette,
  PcDirect,
};

// The colours the user asks for: the PC's own where the terminal can show them, the
// terminal's sixteen, or none.
enum class ColourChoice { Pc, Terminal, Mono };

// What the terminal says it can do, by terminfo (`colors`, setaf and setab, the RGB or Tc
// flag) and COLORTERM.
struct ColourAbilities {
  int colours = 0;        // terminfo's `colors`
  bool settable = false;  // setaf and setab
  bool direct = false;    // red, green and blue of its own (CSI 38;2;r;g;b m)
};
ColourForm ColourFormOf(const ColourAbilities& abilities, ColourChoice choice);

struct TerminalForms {
  CharacterForm characters = CharacterForm::Ascii;
  ColourForm colours = ColourForm::Mono;
  // For the line-drawing form, the terminal's acsc: pairs of a VT100 line-drawing letter
  // and the character the terminal shows it with in its line-drawing set. A letter
  // missing here gets a plain stand-in ('+' for corners, '|', '-', '#', ...).
  std::string acsc;
  // For the UTF-8 form, whether the terminal shows a character in exactly one cell;
  // those it does not get their plain stand-in. Unset: every character does.
  std::function<bool(char32_t)> one_cell;
};

// A PC colour number (0-15) as an ANSI one: red and blue change places.
short AnsiColour(int pc);
// A PC colour's red, green and blue (0xRRGGBB), as its VGA shows it.
uint32_t PcRgb(int pc);
// The colour of the 256-colour palette's 16-255 (the 6x6x6 cube and the grey ramp, the
// same on every theme) nearest to a PC colour.
int PcPaletteIndex(int pc);

// The character a code page 437 byte is drawn with; the rendition says only whether it is
// from the line-drawing set.
OutCell GlyphOf(uint8_t ch, const TerminalForms& forms);

// How a colour byte (background * 16 + foreground) is drawn. The blink bit is dropped.
Rendition RenditionOf(uint8_t attr, ColourForm colours);

// The two above, worked out once for every byte, for drawing whole screens.
class CellLook {
 public:
  CellLook() : CellLook(TerminalForms{}) {}
  explicit CellLook(const TerminalForms& forms);

  // Inline: called for every cell each time the program waits for a key.
  OutCell Of(const Cell& cell) const {
    OutCell out = glyphs_[cell.ch];
    const bool line_drawing = out.rendition.line_drawing;
    out.rendition = renditions_[cell.attr];
    out.rendition.line_drawing = line_drawing;
    if (frames_[cell.ch] && plain_frames_[cell.attr]) out.rendition.underline = false;
    return out;
  }

 private:
  std::array<OutCell, 256> glyphs_{};
  std::array<Rendition, 256> renditions_{};  // by colour byte
  // An underlined blank or frame draws lines of its own: by character, those that are
  // no text; by colour byte, those whose blanks and frames go without the underline.
  std::array<bool, 256> frames_{};
  std::array<bool, 256> plain_frames_{};
};

}  // namespace telvora
