#include "editing/entry_card.h"

#include <string>

namespace telvora {
namespace {

constexpr int kLabelForeground = 0, kLabelBackground = 2;

}  // namespace

void ShowEntryCard(Program& p) {
  Toolkit& tk = p.toolkit;
  Console& con = p.console;
  const Entry& e = p.CurrentEntry();
  con.ClearScreen();
  tk.PutText(20, 2, kLabelForeground, kLabelBackground, "Name");
  tk.PutPlain(35, 2, e.field(Field::Name).value());
  tk.PutText(20, 4, kLabelForeground, kLabelBackground, "Address");
  tk.PutPlain(35, 4, e.field(Field::Street).value());
  con.GotoXY(35, 6);
  con.WriteGlyphs(AddressLineText(e));
  tk.PutText(20, 8, kLabelForeground, kLabelBackground, "Phone Number");
  con.GotoXY(35, 8);
  con.WriteGlyphs(HomePhoneText(e));
  tk.PutText(49, 8, kLabelForeground, kLabelBackground, "Work: ");
  con.GotoXY(55, 8);
  con.WriteGlyphs(WorkPhoneText(e));
  tk.PutText(20, 10, kLabelForeground, kLabelBackground, "Notes");
  tk.PutPlain(35, 10, e.field(Field::Notes).value());
}

}  // namespace telvora
