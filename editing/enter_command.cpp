#include <optional>

#include "editing/field_prompts.h"
#include "editing/phone_entry.h"
#include "shell/commands.h"
#include "shell/help.h"
#include "shell/prompts.h"

namespace telvora {

// Puts a new entry into the first free slot, field by field, then sorts the book.
void EnterCommand(Program& p) {
  p.console.ClearScreen();
  p.HelpContext = 1;
  const std::optional<int> free_slot = p.table.FindFreeSlot();
  if (!free_slot) {
    p.CurrentSlot = 0;
    p.console.ClearScreen();
    p.toolkit.PutCentered(12, 0, 2, "The Data Base is full !");
    PressAnyKey(p);
    return;
  }
  p.CurrentSlot = static_cast<int16_t>(*free_slot);

  const Entry before = p.CurrentEntry();
  EditName(p);
  const TextField name = p.CurrentEntry().field(Field::Name);
  if (Toolkit::ToUpper(name.value()) == "HELP") {
    // The help word is no name: the slot is left free, as it was, before the help is read.
    p.CurrentEntry() = before;
    ShowHelp(p);
    return;
  }
  if (name.empty()) return;

  EditStreet(p);
  EditCity(p);
  EditState(p);
  EditZip(p);
  EditPhones(p);
  EditNotes(p);
  PressAnyKey(p);
  p.table.SortEntries();
}

}  // namespace telvora
