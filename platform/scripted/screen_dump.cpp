/*
 * Turns the screen model into plain text, with characters, colours and cursor in separate
 * sections, so that two screens can be compared as strings.
 */
#include "platform/scripted/screen_dump.h"

#include <map>

#include "screen/cp437.h"

namespace telvora {

std::string TextAt(const ScreenModel& screen, int column, int row, int length) {
  std::string text;
  // Columns count from 1, and text is cut at the right edge rather than carried on to the next
  // row.
  for (int c = column; c < column + length && c <= kColumns; ++c) {
    AppendUtf8(Cp437ToUnicode(screen.At(c, row).ch), &text);
  }
  return text;
}

std::string RowText(const ScreenModel& screen, int row) {
  return TextAt(screen, 1, row, kColumns);
}

std::string DumpScreen(const ScreenModel& screen) {
  std::string out = "text\n";
  for (int row = 1; row <= kRows; ++row) out += RowText(screen, row) + "\n";
  out += "colours\n";
  std::map<uint8_t, char> letters;
  std::string legend;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const uint8_t attr = screen.At(column, row).attr;
      // The size is read before the insertion, so the first attribute gets a and the second b; for
      // one already seen, emplace keeps and returns its earlier letter.
      auto [it, added] = letters.emplace(attr, static_cast<char>('a' + letters.size()));
      if (added) {
        legend += std::string(1, it->second) + " " + std::to_string(ForegroundOf(attr)) + "/" +
                  std::to_string(BackgroundOf(attr)) + "\n";
      }
      out += it->second;
    }
    out += "\n";
  }
  out += legend;
  const Cursor& cursor = screen.cursor();
  // Indexed by the numeric value of the cursor's shape, so the order here must follow that enum.
  static const char* const kShapes[] = {"hidden", "underline", "half-block"};
  out += "cursor " + std::to_string(cursor.column) + "," + std::to_string(cursor.row) + " " +
         kShapes[static_cast<int>(cursor.shape)] + "\n";
  return out;
}

}  // namespace telvora
