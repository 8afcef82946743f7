#include "editing/entry_card.h"
#include "finding/search.h"
#include "shell/commands.h"
#include "shell/prompts.h"

namespace telvora {

void DeleteCommand(Program& p) {
  p.HelpContext = 4;
  do {
    SearchForSlot(p);
    // A negative number shows nothing and asks nothing; the name window opens again.
    if (p.CurrentSlot > 0) {
      ShowEntryCard(p);
      p.toolkit.PutText(30, 12, 0, 2, "Delete this number ?");
      ReadYesNo(p);
      if (p.YesAnswer) {
        p.toolkit.PutText(30, 14, 0, 2, "Are you SURE ?");
        ReadYesNo(p);
        if (p.YesAnswer) p.table.RemoveSlot(p.CurrentSlot);
      }
    }
    p.console.ClearScreen();
  } while (p.CurrentSlot != 0);
  p.console.ClearScreen();
}

}  // namespace telvora
