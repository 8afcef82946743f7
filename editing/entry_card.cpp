#include "editing/entry_card.h"

#include <string>

namespace telvora {
namespace {

constexpr int kLabelForeground = 0, kLabelBackground = 2;
constexpr int kValueColumn = 35;

// City, state and zip on row 6. Where they would run past column 80 (a long city and
// state), the zip stands on row 7 under the city instead of wrapping to column 1.
void ShowAddressLine(Console& con, const Entry& e) {
  const std::string line = AddressLineText(e);
  con.GotoXY(kValueColumn, 6);
  if (kValueColumn - 1 + static_cast<int>(line.size()) <= kColumns) {
    con.WriteGlyphs(line);
    return;
  }
  con.WriteGlyphs(e.field(Field::City).value() + ", " + e.field(Field::State).value());
  con.GotoXY(kValueColumn, 7);
  con.WriteGlyphs(e.field(Field::Zip).value());
}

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
  ShowAddressLine(con, e);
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
