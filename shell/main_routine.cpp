/*
 * Runs start-up, then menu and command in turn until QuitFlag is set, then shut-down. The menu
 * leaves its choice in LastKey for the dispatcher. A stop from any of these steps ends in
 * RunProgram, which also turns running out of memory into a stop, so both leave by one path.
 */
#include "shell/main_routine.h"

#include <new>

#include "screen/key_codes.h"
#include "screen/program_stop.h"
#include "shell/commands.h"
#include "shell/help.h"
#include "shell/kept_changes.h"
#include "shell/title_screen.h"
#include "store/data_file.h"
#include "store/run_error.h"

namespace telvora {
namespace {

void StartUp(Program& p) {
  p.console.SetBackground(2);
  p.console.SetForeground(1);
  p.console.ClearScreen();
  p.toolkit.HideCursor();
  p.table.AllocateEntries();
  LoadBook(p.table, p.host.Files());
  ShowTitle(p);
  // Comes after the load, because a restored book overwrites the loaded slots.
  OfferKeptChanges(p);
  p.toolkit.PauseOrKey(3500);
  CloseFiveWindows(p);
  p.QuitFlag = false;
}

void Dispatch(Program& p) {
  switch (p.LastKey) {
    case key::kF1:
      ShowHelp(p);
      break;
    case 'E':
      EnterCommand(p);
      break;
    case 'L':
      LookUpCommand(p);
      break;
    case 'U':
      UpdateCommand(p);
      break;
    case 'D':
      DeleteCommand(p);
      break;
    case 'P':
      PrintCommand(p);
      break;
    case 'X':
      ExitCommand(p);
      break;
    default:
      break;
  }
}

void ShutDown(Program& p) {
  p.toolkit.ShowCursor();
  p.console.SetBackground(0);
  p.console.ClearScreen();
  p.table.ReleaseEntries();
  p.toolkit.RestoreStartupScreen();
}

}  // namespace

RunResult RunProgram(Program& p) {
  try {
    // The nesting matters: a handler beside this one could not catch the stop raised for
    // bad_alloc.
    try {
      StartUp(p);
      while (!p.QuitFlag) {
        ShowMainMenu(p);
        Dispatch(p);
      }
      ShutDown(p);
      return {0, "", std::move(p.Notices)};
    } catch (const std::bad_alloc&) {
      // Wherever it happened: what was being built is given up, the book in memory is whole.
      RunTimeError(kOutOfMemory, ErrorSite::Allocation);
    }
  } catch (const ProgramStop& stop) {
    p.console.Write(stop.line);
    // Adds its own notice, so it must run before Notices is moved into the result.
    KeepUnsavedChanges(p);
    return {stop.exit_code, stop.line, std::move(p.Notices)};
  }
}

}  // namespace telvora
