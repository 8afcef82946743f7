/*
 * Draws the title and the main menu as stacks of five windows, four of them the shared cascade.
 * ShowTitle leaves its five open for the caller to close, while ShowMainMenu closes its own once
 * the choice is in LastKey.
 */
#include "shell/title_screen.h"

#include <cstring>
#include <string_view>

#include "shell/prompts.h"

namespace telvora {
namespace {

// Windows 1 to 4, shared by the title screen and the main menu.
void PushCascade(Toolkit& tk) {
  tk.PushWindow(30, 11, 50, 23, 12, 4, 5);
  // Each window lies one column right of and one row above the last: k = 3 spans columns 33 to 53.
  for (int k = 1; k <= 3; ++k) tk.PushWindow(30 + k, 11 - k, 50 + k, 23 - k, 15, 7, 1);
}

struct MenuItem {
  int row;
  const char* key_box;
  const char* label;
};

constexpr MenuItem kMenu[] = {
    {9, " E ", "Enter number"},   {11, " L ", "Look up number"}, {13, " U ", "Update number"},
    {15, " D ", "Delete number"}, {17, " P ", "Print numbers"},  {19, " X ", "EXIT Program"},
};

}  // namespace

void ShowTitle(Program& p) {
  PushCascade(p.toolkit);
  p.toolkit.PushWindow(34, 7, 54, 19, 12, 4, 4);
  p.toolkit.PutText(40, 10, 14, 4, "Telvora");
}

void ShowMainMenu(Program& p) {
  Toolkit& tk = p.toolkit;
  p.HelpContext = 0;
  PushCascade(tk);
  tk.PushWindow(34, 1, 54, 8, 12, 4, 0);
  tk.PutCenteredBetween(34, 54, 1, 12, 4, "Version " TELVORA_VERSION);
  // A click on a line is its letter, one on the help line F1.
  ClickOffer offer(p.clicks);
  for (const MenuItem& item : kMenu) {
    tk.PutText(34, item.row, 15, 1, item.key_box);
    tk.PutText(38, item.row, 1, 7, item.label);
    const int last = 38 + static_cast<int>(std::strlen(item.label)) - 1;
    // The letter sits between two blanks in key_box; for "Enter number" columns 34 to 49 answer E.
    offer.Add(item.row, 34, last, InputEvent::Char(static_cast<uint8_t>(item.key_box[1])));
  }
  constexpr std::string_view kHelpLine = "F1 for Help";
  tk.PutCentered(25, 4, 7, kHelpLine);
  const int help_first = Toolkit::CenteredColumn(kHelpLine);
  offer.Add(25, help_first, help_first + static_cast<int>(kHelpLine.size()) - 1,
            InputEvent::Scan(scan::kF1));
  ReadMenuLetter(p, true);
  CloseFiveWindows(p);
}

// Pops the top five whatever they are, so a window pushed later must go first, as in ExitCommand.
void CloseFiveWindows(Program& p) {
  for (int i = 0; i < 5; ++i) p.toolkit.PopWindow();
}

}  // namespace telvora
