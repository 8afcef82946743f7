// The text screen toolkit: coloured text straight into the cells, framed windows that save
// what lies beneath them, the cursor shape, folded key codes, the input field and the pause.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/click_areas.h"
#include "screen/host.h"
#include "screen/key_codes.h"
#include "screen/screen_model.h"
#include "screen/text_field.h"

namespace telvora {

constexpr int kMaxWindows = 10;

class Toolkit {
 public:
  // `clicks`: what the screen offers the mouse while GetKeyCode waits.
  Toolkit(ScreenModel& screen, Host& host, ClickAreas& clicks);

  void PutText(int column, int row, int foreground, int background, std::string_view text);
  void PutCentered(int row, int foreground, int background, std::string_view text);
  // The column where PutCentered starts `text`.
  static int CenteredColumn(std::string_view text) {
    return 40 - static_cast<int>(text.size()) / 2;
  }
  void PutCenteredBetween(int first, int last, int row, int foreground, int background,
                          std::string_view text);
  void PutPlain(int column, int row, std::string_view text);

  void PushWindow(int left, int top, int right, int bottom, int foreground, int background,
                  int style);
  void PopWindow();
  int OpenWindows() const { return static_cast<int>(windows_.size()); }

  KeyCode GetKeyCode();
  void EditField(int column, int row, int max_length, std::string_view prompt, int style,
                 TextField text);
  void PauseOrKey(int ms);

  // The text with its letters a to z as capitals (UpperCase of screen/cp437.h).
  static std::string ToUpper(std::string_view text);

  void ShowCursor() { screen_.cursor().shape = CursorShape::Underline; }
  void HideCursor() { screen_.cursor().shape = CursorShape::Hidden; }
  void RestoreStartupScreen();

 private:
  struct SavedCell {
    int column, row;
    Cell cell;
  };
  struct Window {
    std::vector<SavedCell> saved;
    Cursor cursor;
  };

  void PutCell(int column, int row, uint8_t ch, uint8_t attr);

  ScreenModel& screen_;
  Host& host_;
  ClickAreas& clicks_;
  std::vector<Window> windows_;
};

}  // namespace telvora
