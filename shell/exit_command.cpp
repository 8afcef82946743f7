#include "shell/commands.h"
#include "shell/kept_changes.h"
#include "shell/prompts.h"
#include "shell/title_screen.h"
#include "store/data_file.h"

namespace telvora {

void ExitCommand(Program& p) {
  p.QuitFlag = true;
  p.console.ClearScreen();
  ShowTitle(p);
  // The question and its letters, centred in the window.
  p.toolkit.PushWindow(18, 2, 61, 4, 14, 5, 9);
  p.toolkit.PutText(21, 3, 14, 5, "Do you want to save the file ?");
  // Y saves and N declines; any other key leaves the book unsaved but not given up. A
  // click answers only on a letter: the right button is no answer here.
  KeyCode answer;
  {
    ClickOffer offer(p.clicks);
    PutAnswerLetters(p, offer, 52, 3, "YN");
    answer = p.console.ReadKey();
  }
  p.YesAnswer = answer == 'Y' || answer == 'y';
  p.toolkit.PopWindow();
  CloseFiveWindows(p);
  if (p.YesAnswer) {
    // A save the disk did not confirm is a save all the same: the book is in place.
    if (const int unconfirmed = SaveBook(p.table, p.host.Files()))
      NoteUnconfirmedSave(p, unconfirmed);
    DropKeptChanges(p);
  } else if (answer != 'N' && answer != 'n') {
    KeepUnsavedChanges(p);
  }
}

}  // namespace telvora
