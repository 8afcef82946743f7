/*
 * Writes text into the screen model at its cursor and reads keys and lines from the keyboard.
 * WriteChar acts on four control codes and hands other bytes to PutGlyph, which stores the cell,
 * moves the cursor on and leaves the end of the screen to NewLine. Both reads take their events
 * from NextKeyOrStop, so Ctrl-C or a hang-up leaves them by an exception.
 */
#include "screen/console.h"

#include <string>

#include "screen/key_codes.h"
#include "screen/key_reading.h"

namespace telvora {

Console::Console(ScreenModel& screen, Host& host, ClickAreas& clicks)
    : screen_(screen), host_(host), clicks_(clicks) {}

void Console::ClearScreen() {
  screen_.Fill(Cell{' ', attr()});
  screen_.cursor().column = 1;
  screen_.cursor().row = 1;
}

void Console::GotoXY(int column, int row) {
  if (!ScreenModel::OnScreen(column, row)) return;
  screen_.cursor().column = column;
  screen_.cursor().row = row;
}

void Console::NewLine() {
  Cursor& cursor = screen_.cursor();
  if (cursor.row == kRows) {
    screen_.ScrollUp(attr());
  } else {
    ++cursor.row;
  }
}

void Console::PutGlyph(uint8_t ch) {
  Cursor& cursor = screen_.cursor();
  screen_.At(cursor.column, cursor.row) = Cell{ch, attr()};
  // At column 80 of row 25 the column becomes 81, then 1, and NewLine scrolls, so the cursor is
  // back on the screen before the next At.
  if (++cursor.column > kColumns) {
    cursor.column = 1;
    NewLine();
  }
}

void Console::WriteChar(uint8_t ch) {
  Cursor& cursor = screen_.cursor();
  switch (ch) {
    case 7:
      host_.Beep();
      return;
    case 8:
      if (cursor.column > 1) --cursor.column;
      return;
    case 10:
      NewLine();
      return;
    case 13:
      cursor.column = 1;
      return;
    default:
      PutGlyph(ch);
  }
}

void Console::Write(std::string_view text) {
  for (char c : text) WriteChar(static_cast<uint8_t>(c));
}

void Console::WriteGlyphs(std::string_view bytes) {
  for (char c : bytes) PutGlyph(static_cast<uint8_t>(c));
}

void Console::WriteNumber(long value, int width) {
  std::string digits = std::to_string(value);
  // The size is tested first because the unsigned difference would wrap for a longer number; 42 at
  // width 5 gets three spaces.
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), ' ');
  Write(digits);
}

KeyCode Console::ReadKey() {
  const InputEvent event = NextKeyOrStop(host_, clicks_);
  switch (event.kind) {
    case EventKind::Character:
      return event.code;
    case EventKind::Unheld:
      return key::kUnheldChar;
    default:
      return kExtendedKey;
  }
}

void Console::EraseBack() {
  Cursor& cursor = screen_.cursor();
  // Undoes the wrap of PutGlyph: from column 1 the cursor goes to column 80 of the row above. At
  // column 1 of row 1 it stays and only the cell is blanked.
  if (cursor.column > 1) {
    --cursor.column;
  } else if (cursor.row > 1) {
    cursor.column = kColumns;
    --cursor.row;
  }
  screen_.At(cursor.column, cursor.row) = Cell{' ', attr()};
}

std::string Console::ReadLine(size_t max_length) {
  std::string line;
  for (;;) {
    const InputEvent event = NextKeyOrStop(host_, clicks_);
    if (event.kind != EventKind::Character)
      continue;  // function and cursor keys, characters not held
    const uint8_t ch = event.code;
    // Enter is not echoed, so the cursor stays behind the typed text.
    if (ch == key::kEnter) return line;
    if (ch == key::kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        EraseBack();
      }
    } else if (ch == key::kEscape) {
      for (; !line.empty(); line.pop_back()) EraseBack();
    } else if (ch >= 32 && line.size() >= max_length) {
      host_.Beep();
    } else if (ch >= 32) {
      line.push_back(static_cast<char>(ch));
      WriteChar(ch);
    }
  }
}

}  // namespace telvora
