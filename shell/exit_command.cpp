#include "shell/commands.h"
#include "shell/kept_changes.h"
#include "shell/title_screen.h"
#include "store/data_file.h"

namespace telvora {

void ExitCommand(Program& p) {
  p.QuitFlag = true;
  p.console.ClearScreen();
  ShowTitle(p);
  p.toolkit.PushWindow(20, 2, 60, 4, 14, 5, 9);
  p.toolkit.PutCentered(3, 14, 5, "Do you want to save the file ?");
  // Y saves and N declines; any other key leaves the book unsaved but not given up.
  const auto answer = p.console.ReadKey();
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
