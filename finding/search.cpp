#include "finding/search.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/key_codes.h"
#include "shell/help.h"
#include "shell/prompts.h"
#include "store/name_match.h"

namespace telvora {
namespace {

constexpr int kMatchesPerPage = 40;
constexpr int kMatchesPerColumn = 20;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Converts a typed line: leading blanks, one optional sign, then decimal digits or "$"
// and hexadecimal digits, and nothing after them. A number above `max_value`, or one that
// does not fit a 16-bit slot number, does not convert either, so that no number typed
// here can reach beyond the table.
std::optional<int16_t> ConvertNumber(std::string_view line, int max_value) {
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  int base = 10;
  if (i < line.size() && line[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == line.size()) return std::nullopt;
  // Kept below a bound well past every accepted value, so long lines cannot overflow.
  constexpr int64_t kBound = 1 << 20;
  int64_t value = 0;
  for (; i < line.size(); ++i) {
    const int digit = HexDigit(line[i]);
    if (digit < 0 || digit >= base) return std::nullopt;
    value = value * base + digit;
    if (value > kBound) value = kBound;
  }
  if (negative) value = -value;
  if (value > max_value || value < INT16_MIN) return std::nullopt;
  return static_cast<int16_t>(value);
}

// The columns of one match: its number, two blanks and the longest name.
constexpr int kMatchWidth = 3 + 2 + 25;

// A match as the page shows it: where it starts, and its slot.
struct ShownMatch {
  int column, row, slot;
};

// A new page of the match list: the heading, and the matches counted from none.
void StartMatchPage(Program& p, std::vector<ShownMatch>& shown) {
  p.console.ClearScreen();
  p.toolkit.PutCentered(1, 15, 2, "Names Found");
  p.PrintedLineCount = 0;
  shown.clear();
}

// The keys that choose `slot` at "Which one ? ": Esc empties what is typed, then the
// number and Enter.
std::vector<InputEvent> KeysChoosing(int slot) {
  std::vector<InputEvent> keys{InputEvent::Char(key::kEscape)};
  for (char digit : std::to_string(slot)) keys.push_back(InputEvent::Char(digit));
  keys.push_back(InputEvent::Char(key::kEnter));
  return keys;
}

}  // namespace

void SearchForSlot(Program& p) {
  p.CurrentSlot = 0;
  AskSearchName(p);
  const std::string text = p.SearchTextField().value();
  if (Toolkit::ToUpper(text) == "HELP") {
    ShowHelp(p);
  } else if (!text.empty()) {
    ChooseMatch(p);
  }
}

void AskSearchName(Program& p) {
  Toolkit& tk = p.toolkit;
  p.SearchTextField().clear();
  tk.PushWindow(15, 10, 65, 14, 7, 3, 9);
  tk.PutText(17, 12, 0, 3, "What is the Name ? _________________________");
  tk.ShowCursor();
  tk.EditField(36, 12, 25, "", 0, p.SearchTextField());
  tk.HideCursor();
  tk.PopWindow();
}

void ChooseMatch(Program& p) {
  Console& con = p.console;
  const std::string wanted = p.SearchTextField().value();
  std::vector<ShownMatch> shown;
  StartMatchPage(p, shown);
  for (int s = 1; s <= p.table.max_entries(); ++s) {
    const std::string name = p.table.slot(s).field(Field::Name).value();
    if (!NameContains(name, wanted)) continue;
    const int k = ++p.PrintedLineCount;
    const int column = k <= kMatchesPerColumn ? 5 : 40;
    const int row = k <= kMatchesPerColumn ? k + 1 : k - 19;
    con.SetForeground(0);
    con.GotoXY(column, row);
    con.WriteNumber(s, 3);
    con.SetForeground(1);
    con.GotoXY(column + 5, row);
    con.WriteGlyphs(name);
    shown.push_back({column, row, s});
    if (k == kMatchesPerPage) {
      PressAnyKey(p);
      StartMatchPage(p, shown);
    }
  }
  p.toolkit.PutText(30, 23, 0, 2, "Which one ? ");
  // A click on a match of the last page chooses it, as typing its number does.
  ClickOffer offer(p.clicks);
  for (const ShownMatch& match : shown) {
    offer.Add(match.row, match.column, match.column + kMatchWidth - 1, KeysChoosing(match.slot));
  }
  ReadNumberAt(p, 42, 23, p.CurrentSlot);
  con.ClearScreen();
}

void ReadNumberAt(Program& p, int column, int row, int16_t& variable) {
  // The answer stays on its row: its characters end before column 80, where the cursor
  // waits once the line is full.
  const size_t room = static_cast<size_t>(std::max(kColumns - column, 0));
  for (;;) {
    p.console.GotoXY(column, row);
    p.toolkit.ShowCursor();
    const std::string line = p.console.ReadLine(room);
    const std::optional<int16_t> value =
        line.empty() ? std::optional<int16_t>(0) : ConvertNumber(line, p.table.max_entries());
    p.toolkit.HideCursor();
    if (value) {
      variable = *value;
      return;
    }
    // A refused answer is blanked, so that the next one is read on a clean line.
    p.console.GotoXY(column, row);
    p.console.Write(std::string(line.size(), ' '));
  }
}

}  // namespace telvora
