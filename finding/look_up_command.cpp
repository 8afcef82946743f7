#include "editing/entry_card.h"
#include "finding/printing.h"
#include "finding/search.h"
#include "screen/key_codes.h"
#include "shell/commands.h"
#include "shell/prompts.h"

namespace telvora {
namespace {

// Row 25 "Press  P  to Print, Any Other Key to Continue"; one raw key into LastKey,
// upper-cased; PrintRequested is true for P.
void AskPrintOrContinue(Program& p) {
  Toolkit& tk = p.toolkit;
  p.PrintRequested = false;
  tk.PutText(17, 25, 15, 2, "Press ");
  tk.PutText(23, 25, 4, 7, " P ");
  tk.PutText(26, 25, 15, 2, " to Print, Any Other Key to Continue");
  // A click on P prints, one on "Any Other Key to Continue" or the right button goes on.
  ClickOffer offer(p.clicks);
  offer.Add(25, 23, 25, InputEvent::Char('P'))
      .Add(25, 37, 61, InputEvent::Char(' '))
      .CancelWith(InputEvent::Char(key::kEscape));
  p.LastKey = UpperKey(p.console.ReadKey());
  if (p.LastKey == 'P') p.PrintRequested = true;
}

}  // namespace

void LookUpCommand(Program& p) {
  p.HelpContext = 2;
  do {
    SearchForSlot(p);
    // A negative number shows nothing, but the name window opens again.
    // After a printer fault the card comes back with its question, where P was pressed.
    bool show_card = p.CurrentSlot > 0;
    while (show_card) {
      ShowEntryCard(p);
      AskPrintOrContinue(p);
      p.console.ClearScreen();
      show_card = p.PrintRequested && !PrintRun(p, 1, PrintEntry);
    }
  } while (p.CurrentSlot != 0);
  p.console.ClearScreen();
}

}  // namespace telvora
