// The console: plain writes at the cursor in the console colours, with wrapping and
// scrolling, the clear screen, and the raw key and line reads of the keyboard.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/click_areas.h"
#include "screen/host.h"
#include "screen/key_codes.h"
#include "screen/screen_model.h"

namespace telvora {

class Console {
 public:
  // Longest line that ReadLine takes.
  static constexpr size_t kMaxLine = 127;
  // What ReadKey gives for a function or cursor key: it is taken whole and equals no typed
  // character and no other named key.
  static constexpr KeyCode kExtendedKey = key::kNamed;

  // `clicks`: what the screen offers the mouse while ReadKey and ReadLine wait.
  Console(ScreenModel& screen, Host& host, ClickAreas& clicks);

  void SetForeground(int foreground) { foreground_ = foreground & 0x0F; }
  void SetBackground(int background) { background_ = background & 0x07; }
  uint8_t attr() const { return Attr(foreground_, background_); }

  void ClearScreen();
  void GotoXY(int column, int row);
  // The program's own texts: 7 beeps, 8 steps back, 10 goes down a row, 13 to column 1.
  void Write(std::string_view text);
  void WriteChar(uint8_t ch);
  // Text from the book or a file: every byte, those below 32 too, as its cell (its code
  // page 437 glyph), with the wrapping and scrolling of Write.
  void WriteGlyphs(std::string_view bytes);
  void WriteNumber(long value, int width = 0);

  // One key from the keyboard, without echo: a typed character, kExtendedKey, or
  // key::kUnheldChar; mouse actions have no effect but the clicks offered.
  KeyCode ReadKey();
  // One line typed with echo; Backspace takes back a character, Esc the whole line. A
  // character past `max_length` beeps and is not taken.
  std::string ReadLine(size_t max_length = kMaxLine);

 private:
  void NewLine();
  void PutGlyph(uint8_t ch);
  void EraseBack();

  ScreenModel& screen_;
  Host& host_;
  ClickAreas& clicks_;
  int foreground_ = 7;
  int background_ = 0;
};

}  // namespace telvora
