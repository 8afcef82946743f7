/*
 * Draws text and framed windows straight into the screen model's cells and turns input events into
 * single key codes. The drawing takes explicit positions and colours and does not move the cursor.
 * PushWindow saves the cells it will cover, together with the cursor, on a stack, and PopWindow
 * puts them back, so windows close in the reverse order of opening. GetKeyCode and PauseOrKey take
 * their input through the shared key reading, which may throw to end the program.
 */
#include "screen/toolkit.h"

#include <algorithm>

#include "screen/cp437.h"
#include "screen/key_codes.h"
#include "screen/key_reading.h"
#include "screen/window_frame.h"

namespace telvora {
namespace {

// Code page 437's full block; PushWindow draws it black on black.
constexpr uint8_t kShadowChar = 219;

}  // namespace

Toolkit::Toolkit(ScreenModel& screen, Host& host, ClickAreas& clicks)
    : screen_(screen), host_(host), clicks_(clicks) {}

void Toolkit::PutCell(int column, int row, uint8_t ch, uint8_t attr) {
  // Cells off the screen are dropped, so a window that reaches over the edge is cut there, while
  // PutText carries its text on into the next row.
  if (ScreenModel::OnScreen(column, row)) screen_.At(column, row) = Cell{ch, attr};
}

void Toolkit::PutText(int column, int row, int foreground, int background, std::string_view text) {
  const uint8_t attr = Attr(foreground, background);
  // A running cell number from 0 makes long text wrap by itself: four characters from column 79 of
  // row 1 fill columns 79 and 80, then 1 and 2 of row 2. Characters before the first cell or past
  // the last are skipped but still counted, so the others keep their places.
  int index = (row - 1) * kColumns + (column - 1);
  for (char c : text) {
    if (index >= 0 && index < kColumns * kRows) {
      screen_.At(index % kColumns + 1, index / kColumns + 1) = Cell{static_cast<uint8_t>(c), attr};
    }
    ++index;
  }
}

void Toolkit::PutCentered(int row, int foreground, int background, std::string_view text) {
  PutText(CenteredColumn(text), row, foreground, background, text);
}

void Toolkit::PutCenteredBetween(int first, int last, int row, int foreground, int background,
                                 std::string_view text) {
  const int span = last - first + 1;
  const int length = static_cast<int>(text.size());
  // Between columns 10 and 19, four characters start at 10 + (10 - 4) / 2 = 13. Text as long as
  // the span or longer starts at its first column and is not cut at the last.
  const int column = length >= span ? first : first + (span - length) / 2;
  PutText(column, row, foreground, background, text);
}

void Toolkit::PutPlain(int column, int row, std::string_view text) {
  int index = (row - 1) * kColumns + (column - 1);
  for (char c : text) {
    if (index >= 0 && index < kColumns * kRows) {
      // Only the character changes; the cell keeps its colours.
      screen_.At(index % kColumns + 1, index / kColumns + 1).ch = static_cast<uint8_t>(c);
    }
    ++index;
  }
}

void Toolkit::PushWindow(int left, int top, int right, int bottom, int foreground, int background,
                         int style) {
  if (OpenWindows() >= kMaxWindows) return;  // refused: the open windows stay intact
  // The shadow's upright part lies in column left - 1, so a window at column 1 goes without one.
  const bool shadow = HasShadow(style) && left >= 2;
  Window window;
  window.cursor = screen_.cursor();
  auto save = [&](int column, int row) {
    if (ScreenModel::OnScreen(column, row)) {
      window.saved.push_back({column, row, screen_.At(column, row)});
    }
  };
  // The cells under the window and its shadow, at most.
  window.saved.reserve(
      static_cast<size_t>(std::max(0, bottom - top + 2) * std::max(0, right - left + 2)));
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) save(column, row);
  }
  // The same cells as the shadow drawing below must be saved here, or PopWindow would leave shadow
  // behind. Saving has to be finished before the first PutCell, which overwrites what lies
  // beneath.
  if (shadow) {
    for (int row = top + 1; row <= bottom + 1; ++row) save(left - 1, row);
    for (int column = left; column <= right - 2; ++column) save(column, bottom + 1);
  }
  windows_.push_back(std::move(window));

  const uint8_t attr = Attr(foreground, background);
  const FrameChars frame = FrameFor(style);
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      const bool top_edge = row == top, bottom_edge = row == bottom;
      const bool left_edge = column == left, right_edge = column == right;
      uint8_t ch = ' ';
      if (top_edge && left_edge)
        ch = frame.top_left;
      else if (top_edge && right_edge)
        ch = frame.top_right;
      else if (bottom_edge && left_edge)
        ch = frame.bottom_left;
      else if (bottom_edge && right_edge)
        ch = frame.bottom_right;
      else if (top_edge || bottom_edge)
        ch = frame.horizontal;
      else if (left_edge || right_edge)
        ch = frame.vertical;
      PutCell(column, row, ch, attr);
    }
  }
  if (shadow) {
    const uint8_t shadow_attr = Attr(0, 0);
    for (int row = top + 1; row <= bottom + 1; ++row)
      PutCell(left - 1, row, kShadowChar, shadow_attr);
    for (int column = left; column <= right - 2; ++column) {
      PutCell(column, bottom + 1, kShadowChar, shadow_attr);
    }
  }
}

void Toolkit::PopWindow() {
  if (windows_.empty()) return;
  const Window& window = windows_.back();
  // Only cells that were on the screen were saved, so At needs no test here. The saved cursor
  // brings back its shape as well as its position.
  for (const SavedCell& saved : window.saved) screen_.At(saved.column, saved.row) = saved.cell;
  screen_.cursor() = window.cursor;
  windows_.pop_back();
}

KeyCode Toolkit::GetKeyCode() {
  // Mouse moves are measured from this fixed point, not from the previous event, so small steps
  // add up. If the pointer was never reported, the first move sets the point and gives no key.
  std::optional<PointerPosition> park = host_.Pointer();
  for (;;) {
    const InputEvent event = NextEventOrStop(host_, clicks_);
    switch (event.kind) {
      case EventKind::Character:
        return event.code;
      case EventKind::Unheld:
        return key::kUnheldChar;
      case EventKind::Extended:
        // A key that folds to nothing is passed over and the wait goes on.
        if (auto code = FoldScanCode(event.code)) return *code;
        break;
      case EventKind::MouseMove:
        if (!park) {
          park = PointerPosition{event.column, event.row};
        } else if (event.row <= park->row - 1) {
          return key::kMouseUp;
        } else if (event.row >= park->row + 3) {
          return key::kMouseDown;
        } else if (event.column <= park->column - 1) {
          return key::kMouseLeft;
        } else if (event.column >= park->column + 3) {
          return key::kMouseRight;
        }
        break;
      case EventKind::MouseButton:
        SettleClick(host_, event.code);
        return event.code == kLeftButton ? key::kLeftButton : key::kRightButton;
      case EventKind::Hangup:
        break;  // NextEventOrStop has already stopped the program
    }
  }
}

void Toolkit::PauseOrKey(int ms) {
  // Waits in ms / 100 - 1 slices of at most 100 ms each: 500 gives four, and a value below 200
  // none.
  for (int step = 1; step < ms / 100; ++step) {
    if (host_.KeyPending(100)) {
      // KeyPending leaves the key in the queue, so it must be read here or the next GetKeyCode
      // would get it. Read this way, Ctrl-C still ends the program.
      NextKeyOrStop(host_, clicks_);  // the key ends the wait and is thrown away
      return;
    }
  }
}

std::string Toolkit::ToUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(UpperCase(static_cast<uint8_t>(c)));
  return upper;
}

void Toolkit::RestoreStartupScreen() {
  // These are the defaults of Cell and Cursor, so the screen equals a newly made ScreenModel.
  screen_.Fill(Cell{' ', Attr(7, 0)});
  screen_.cursor() = Cursor{1, 1, CursorShape::Underline};
}

}  // namespace telvora
