#include "finding/printing.h"
#include "screen/click_areas.h"
#include "screen/key_codes.h"
#include "shell/commands.h"
#include "shell/help.h"
#include "shell/prompts.h"

namespace telvora {
namespace {

constexpr int kPrintHelpPage = 5;
constexpr int kLinesPerCard = 6;
constexpr int kPageLimit = 50;  // a form feed once more lines than this are on the page

// The cards of the used slots from slot 1 up to the first free one (the book is kept
// closed up), with a form feed after each full page.
void PrintAllCards(Program& p) {
  p.PrintedLineCount = 0;
  p.CurrentSlot = 1;
  const int last_slot = p.table.max_entries();
  // An empty book prints no card; the form feed question is asked all the same.
  bool more = !p.CurrentEntry().free();
  while (more) {
    PrintEntry(p);
    p.PrintedLineCount += kLinesPerCard;
    if (p.PrintedLineCount > kPageLimit) {
      p.PrintedLineCount = 0;
      PrintFormFeed(p);
    }
    ++p.CurrentSlot;
    // The slot number is tested first, so no slot beyond the table is read.
    more = p.CurrentSlot <= last_slot && !p.CurrentEntry().free();
  }
}

// How many cards PrintAllCards prints.
int CardCount(Program& p) {
  int cards = 0;
  while (cards < p.table.max_entries() && !p.table.slot(cards + 1).free()) ++cards;
  return cards;
}

}  // namespace

void PrintCommand(Program& p) {
  p.HelpContext = kPrintHelpPage;
  p.console.ClearScreen();
  p.YesAnswer = false;
  p.toolkit.PutCentered(12, 0, 2, "Do you want to Print ALL phone numbers ?");
  {
    // A left click is no answer; the right button is Esc, which prints nothing.
    ClickOffer offer(p.clicks);
    offer.CancelWith(InputEvent::Char(key::kEscape));
    p.LastKey = GetKeyOrHelp(p);
  }
  if (p.LastKey == key::kF1) {
    ShowHelp(p);
  } else if (UpperKey(p.LastKey) == 'Y') {
    p.YesAnswer = true;
  }
  p.console.ClearScreen();
  if (!p.YesAnswer) return;
  // After a printer fault, too, the main menu comes back.
  PrintRun(p, CardCount(p), PrintAllCards);
}

}  // namespace telvora
