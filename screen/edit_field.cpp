// The single-line input field.
#include <algorithm>
#include <string>

#include "screen/key_codes.h"
#include "screen/toolkit.h"

namespace telvora {
namespace {

// Drawn in the cells behind the text; it never becomes part of the text by itself.
constexpr uint8_t kEmptyFieldChar = 250;
constexpr int kFieldForeground = 0, kFieldBackground = 7;

// The editable state of an open field: its text, the cursor's cell and the mode.
struct FieldEdit {
  std::string text;
  int max_length;
  // Stays within 0 to end_cell(), which needs a max_length of at least 1.
  int cursor = 0;  // 0-based cell
  bool insert = false;

  int last_cell() const { return max_length - 1; }
  // A full field has no free cell behind its text, so the cursor rests on the last character: with
  // max_length 10, four characters give cell 4, ten give cell 9.
  int end_cell() const { return std::min<int>(static_cast<int>(text.size()), last_cell()); }
  void Advance() {
    if (cursor < last_cell()) ++cursor;
  }
  void Type(char c) {
    const auto at = static_cast<size_t>(cursor);
    if (insert) {
      // In insert mode a full field takes nothing more, so no character is pushed out at the end.
      if (static_cast<int>(text.size()) >= max_length) return;
      text.insert(at, 1, c);
    } else if (at < text.size()) {
      text[at] = c;
    } else {
      // The cursor never passes the end of the text, so here it stands just behind it and no gap
      // can arise.
      text.push_back(c);
    }
    Advance();
  }
};

enum class FieldOutcome { Open, Accepted, Cancelled };

// Applies one key code; beeps for a key the field refuses.
FieldOutcome ApplyKey(FieldEdit& f, KeyCode code, Host& host) {
  switch (code) {
    case key::kEnter:
    case key::kUp:
    case key::kDown:
    case key::kLeftButton:
      return FieldOutcome::Accepted;
    case key::kEscape:
    case key::kRightButton:
      return FieldOutcome::Cancelled;
    case key::kBackspace:
      if (f.cursor > 0) {
        // Removes the character before the cursor, even when the cursor rests on the last one of a
        // full field: "abc" with max_length 3 and the cursor on c becomes "ac".
        if (f.cursor - 1 < static_cast<int>(f.text.size())) f.text.erase(f.cursor - 1, 1);
        --f.cursor;
      }
      break;
    case key::kDel:
      if (f.cursor < static_cast<int>(f.text.size())) f.text.erase(f.cursor, 1);
      break;
    case key::kLeft:
    case key::kMouseLeft:
      if (f.cursor > 0) --f.cursor;
      break;
    case key::kRight:
    case key::kMouseRight:
      if (f.cursor < f.end_cell()) ++f.cursor;
      break;
    case key::kHome:
      f.cursor = 0;
      break;
    case key::kEnd:
      f.cursor = f.end_cell();
      break;
    case key::kIns:
      f.insert = !f.insert;
      break;
    case key::kAltD:
      f.text.clear();
      f.cursor = 0;
      break;
    // Listed so that vertical mouse movement does not reach the beep below.
    case key::kMouseUp:
    case key::kMouseDown:
      break;
    default:
      // Every character code page 437 holds as text: all but the control codes 0 to 31
      // and 127.
      if (IsTypedChar(code) && code >= 32 && code != 127) {
        f.Type(static_cast<char>(code));
      } else {
        // Named keys without a case above and key::kUnheldChar end here as well.
        host.Beep();
      }
  }
  return FieldOutcome::Open;
}

}  // namespace

// Edits a copy of the text, redrawing before each key, and stores it only when the field is
// accepted.
void Toolkit::EditField(int column, int row, int max_length, std::string_view prompt, int style,
                        TextField text) {
  (void)style;  // frames around the field are not drawn; the program passes style 0
  if (!prompt.empty()) {
    PutPlain(column, row, prompt);
    column += static_cast<int>(prompt.size());
  }
  const Cursor opened = screen_.cursor();
  // A value longer than the field is cut here, so accepting it unchanged stores the cut text.
  FieldEdit edit{text.value().substr(0, max_length), max_length};
  edit.cursor = edit.end_cell();

  auto draw = [&](const std::string& shown) {
    std::string cells = shown;
    // Always fills the whole width, which wipes the cells of characters just deleted.
    cells.resize(max_length, static_cast<char>(kEmptyFieldChar));
    PutText(column, row, kFieldForeground, kFieldBackground, cells);
  };

  FieldOutcome outcome = FieldOutcome::Open;
  while (outcome == FieldOutcome::Open) {
    draw(edit.text);
    screen_.cursor() = Cursor{column + edit.cursor, row,
                              edit.insert ? CursorShape::HalfBlock : CursorShape::Underline};
    outcome = ApplyKey(edit, GetKeyCode(), host_);
  }
  if (outcome == FieldOutcome::Accepted) text.set(edit.text);
  // Reads the value back instead of drawing the edited copy, so a cancelled field shows its old
  // text again.
  draw(text.value().substr(0, max_length));
  screen_.cursor() = opened;
}

}  // namespace telvora
