// Draws a golden screen file (text, colour letters and their legend) as an SVG picture of
// the 80 x 25 screen in the sixteen PC colours, for the README.
#include <array>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/visible_text.h"

namespace {

// Turns a text dump of a screen into an SVG of 720 by 450 units, 9 by 18 for each cell. Parse
// fills a Screen from the dump, Svg draws from it, and main joins the two and writes the result. A
// cell's colour is found in two steps: its letter leads through the legend to a pair of numbers,
// and these index the palette. Parse has to succeed before Svg runs, since Svg indexes all 25
// rows.
constexpr int kColumns = 80, kRows = 25, kCellWidth = 9, kCellHeight = 18;

// The order matters, as the legend's numbers are indices: blue counts 1, green 2, red 4 and bright
// 8, so 4 is #aa0000 and 12 is #ff5555. Entry 6 is the PC's brown, not a dark yellow.
constexpr std::array<const char*, 16> kPalette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

// glyphs[r][c] and colours[r][c] describe the same cell. A glyph is a string because its UTF-8
// form may take several bytes.
struct Screen {
  std::vector<std::vector<std::string>> glyphs;  // UTF-8 per cell
  std::vector<std::string> colours;              // a letter per cell
  std::map<char, std::pair<int, int>> legend;    // letter: foreground, background
};

std::vector<std::string> SplitUtf8(const std::string& row) {
  std::vector<std::string> cells;
  for (size_t i = 0; i < row.size();) {
    const auto lead = static_cast<unsigned char>(row[i]);
    // The lead byte gives the length: the full block is E2 96 88, and E2 lies between E0 and F0,
    // so three bytes make one cell.
    const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    cells.push_back(row.substr(i, n));
    i += n;
  }
  return cells;
}

bool Parse(std::istream& in, Screen* screen) {
  std::string line;
  if (!std::getline(in, line) || line != "text") return false;
  // The row count is tested before getline, so the line after the 25th row stays unread for the
  // heading check that follows.
  for (int r = 0; r < kRows && std::getline(in, line); ++r)
    screen->glyphs.push_back(SplitUtf8(line));
  if (!std::getline(in, line) || line != "colours") return false;
  for (int r = 0; r < kRows && std::getline(in, line); ++r) screen->colours.push_back(line);
  while (std::getline(in, line) && line.rfind("cursor", 0) != 0) {
    int fg = 0, bg = 0;
    // The letter stands at index 0 and the numbers start at index 2: "b 15/1" gives b foreground
    // 15 and background 1. Lines of another form are skipped.
    if (line.size() > 2 && std::sscanf(line.c_str() + 2, "%d/%d", &fg, &bg) == 2) {
      screen->legend[line[0]] = {fg, bg};
    }
  }
  return screen->glyphs.size() == kRows && screen->colours.size() == kRows;
}

std::string Escape(const std::string& glyph) {
  if (glyph == "&") return "&amp;";
  if (glyph == "<") return "&lt;";
  if (glyph == ">") return "&gt;";
  return glyph;
}

std::string Svg(const Screen& s) {
  std::ostringstream out;
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kColumns * kCellWidth
      << "\" height=\"" << kRows * kCellHeight << "\" font-family=\"DejaVu Sans Mono, monospace\""
      << " font-size=\"15\">\n";
  for (int r = 0; r < kRows; ++r) {
    const int y = r * kCellHeight;
    // Neighbouring cells of one colour letter share a rectangle: columns 10 to 13 give x 90 and
    // width 36. The loop has no step of its own; c jumps to the end of the run.
    for (int c = 0; c < kColumns;) {  // background runs
      const char letter = s.colours[r][c];
      int end = c;
      while (end < kColumns && s.colours[r][end] == letter) ++end;
      out << "<rect x=\"" << c * kCellWidth << "\" y=\"" << y << "\" width=\""
          << (end - c) * kCellWidth << "\" height=\"" << kCellHeight << "\" fill=\""
          << kPalette[s.legend.at(letter).second & 15] << "\"/>\n";
      c = end;
    }
    // Glyphs come after the row's backgrounds because SVG paints later elements over earlier ones.
    for (int c = 0; c < kColumns; ++c) {  // one glyph per cell keeps the grid exact
      const std::string& glyph = s.glyphs[r][c];
      if (glyph == " ") continue;
      const int fg = s.legend.at(s.colours[r][c]).first & 15;
      if (glyph == "\u2588") {  // the full block: a filled cell
        out << "<rect x=\"" << c * kCellWidth << "\" y=\"" << y << "\" width=\"" << kCellWidth
            << "\" height=\"" << kCellHeight << "\" fill=\"" << kPalette[fg] << "\"/>\n";
        continue;
      }
      // y is the text's baseline, 14 units down the cell, which leaves 4 for descenders.
      // textLength fits the glyph to the cell's width whatever font is used.
      out << "<text x=\"" << c * kCellWidth << "\" y=\"" << y + 14 << "\" textLength=\""
          << kCellWidth << "\" lengthAdjust=\"spacingAndGlyphs\" fill=\"" << kPalette[fg] << "\">"
          << Escape(glyph) << "</text>\n";
    }
  }
  out << "</svg>\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: screen_svg GOLDEN.txt PICTURE.svg\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  Screen screen;
  if (!in || !Parse(in, &screen)) {
    std::cerr << "screen_svg: " << telvora::VisibleText(argv[1]) << " is not a screen dump\n";
    return 1;
  }
  // Opened only after the dump has parsed, so a bad input leaves an existing picture as it was.
  std::ofstream out(argv[2], std::ios::trunc);
  out << Svg(screen);
  return out ? 0 : 1;
}
