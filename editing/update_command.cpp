#include <cstring>
#include <iterator>

#include "editing/entry_card.h"
#include "editing/field_prompts.h"
#include "editing/phone_entry.h"
#include "finding/search.h"
#include "screen/key_codes.h"
#include "shell/commands.h"
#include "shell/help.h"
#include "shell/prompts.h"

namespace telvora {
namespace {

// The tables only draw the menus; the switch statements act on the letters, so a changed item
// needs both edited. Rows are screen rows.
struct MenuItem {
  int row;
  const char* key_box;
  const char* label;
};

// Draws the lines of a menu and reads its letter; a click on a line is its letter.
void ReadItem(Program& p, const MenuItem* items, int count) {
  ClickOffer offer(p.clicks);
  for (int i = 0; i < count; ++i) {
    p.toolkit.PutText(35, items[i].row, 0, 7, items[i].key_box);
    p.toolkit.PutPlain(39, items[i].row, items[i].label);
    const int last = 39 + static_cast<int>(std::strlen(items[i].label)) - 1;
    offer.Add(items[i].row, 35, last, InputEvent::Char(static_cast<uint8_t>(items[i].key_box[1])));
  }
  ReadMenuLetter(p);
}

constexpr MenuItem kUpdateItems[] = {
    {14, " A ", "Name"},  {16, " B ", "Address"}, {18, " C ", "Phone #"},
    {20, " D ", "Notes"}, {22, " X ", "EXIT"},
};

constexpr MenuItem kAddressItems[] = {
    {14, " A ", "Street"},   {16, " B ", "City"},   {18, " C ", "State"},
    {20, " D ", "Zip Code"}, {22, " E ", "Do All"}, {24, " X ", "Exit"},
};

// No help here: F1 (or Alt-1) leaves the sub-menu like any other key without an action.
void ChangeAddressMenu(Program& p) {
  for (;;) {
    ShowEntryCard(p);
    p.toolkit.PutText(35, 12, 0, 2, "Change which :");
    ReadItem(p, kAddressItems, std::size(kAddressItems));
    switch (p.LastKey) {
      case 'A':
        EditStreet(p);
        break;
      case 'B':
        EditCity(p);
        break;
      case 'C':
        EditState(p);
        break;
      case 'D':
        EditZip(p);
        break;
      case 'E':
        EditStreet(p);
        EditCity(p);
        EditState(p);
        EditZip(p);
        break;
      default:
        return;
    }
  }
}

// One pass per key; any key without an action, X among them, leaves the menu.
void UpdateMenu(Program& p) {
  for (bool stay = true; stay;) {
    p.console.ClearScreen();
    ShowEntryCard(p);
    p.toolkit.PutCentered(12, 15, 2, "Update Menu");
    ReadItem(p, kUpdateItems, std::size(kUpdateItems));
    switch (p.LastKey) {
      case key::kF1:
        ShowHelp(p);
        break;
      case 'A':
        EditName(p);
        if (p.CurrentEntry().free()) {
          // No name, no entry: it is taken out as Delete takes it, and the menu ends.
          p.table.RemoveSlot(p.CurrentSlot);
          stay = false;
        }
        break;
      case 'B':
        ChangeAddressMenu(p);
        break;
      case 'C':
        EditPhones(p);
        break;
      case 'D':
        EditNotes(p);
        break;
      default:
        stay = false;
        break;
    }
    p.console.ClearScreen();
  }
}

}  // namespace

void UpdateCommand(Program& p) {
  p.HelpContext = 3;
  for (;;) {
    SearchForSlot(p);
    // Slots count from 1. An empty name or number leaves 0 and ends the command; a negative number
    // ends it too, whereas Look-up and Delete ask again.
    if (p.CurrentSlot <= 0) break;
    UpdateMenu(p);
  }
  p.console.ClearScreen();
}

}  // namespace telvora
