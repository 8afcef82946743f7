#include "shell/kept_changes.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "screen/program_stop.h"
#include "shell/prompts.h"
#include "store/data_file.h"
#include "store/run_error.h"

namespace telvora {
namespace {

// A line for after the exit: `text`, or `text` and " (error NNN)." for an error number.
// It is called on the way out of a stop, so it never throws: a notice that cannot be made
// is left out.
void AddNotice(Program& p, const char* text, int number = -1) noexcept {
  try {
    char line[128];
    if (number < 0) {
      std::snprintf(line, sizeof line, "%s", text);
    } else {
      std::snprintf(line, sizeof line, "%s (error %03d).", text, number);
    }
    p.Notices.emplace_back(line);
  } catch (...) {
  }
}

// "TEXT, but the disk did not confirm it (error 162: Input/output error)." for a write that
// took its file's place but whose last flush failed with `host_error`.
void AddUnconfirmedNotice(Program& p, const char* text, int host_error) noexcept {
  try {
    char number[16];
    std::snprintf(number, sizeof number, "%03d", ErrorNumberForHostError(host_error));
    p.Notices.push_back(std::string(text) + ", but the disk did not confirm it (error " + number +
                        ": " + std::strerror(host_error) + ").");
  } catch (...) {
  }
}

constexpr const char* kNotKept = "Unsaved changes could not be kept in phone.sav";
constexpr const char* kNotRemoved = "phone.sav could not be removed";

}  // namespace

void KeepUnsavedChanges(Program& p) {
  try {
    if (!p.table.ChangedSinceLoad()) return;
    if (const int unconfirmed = KeepBook(p.table, p.host.Files())) {
      AddUnconfirmedNotice(p, "Unsaved changes were kept in phone.sav", unconfirmed);
    } else {
      AddNotice(p, "Unsaved changes were kept in phone.sav.");
    }
  } catch (const ProgramStop& stop) {
    if (stop.exit_code == kBreakExitCode) {
      AddNotice(p, "Unsaved changes could not be kept in phone.sav (interrupted).");
    } else {
      AddNotice(p, kNotKept, stop.exit_code);
    }
  } catch (const std::bad_alloc&) {
    AddNotice(p, kNotKept, kOutOfMemory);
  }
}

void OfferKeptChanges(Program& p) {
  FileSystem& files = p.host.Files();
  if (!files.Exists(kKeptBookFileName)) return;
  EntryTable kept(p.table.max_entries());
  kept.AllocateEntries();
  if (!ReadKeptBook(kept, files)) {
    if (const int error = files.Rename(kKeptBookFileName, kBadKeptBookFileName)) {
      AddNotice(p, "phone.sav is not a whole book and could not be renamed",
                ErrorNumberForHostError(error));
    } else {
      AddNotice(p, "phone.sav was not a whole book; it was kept as phone.sav.bad.");
    }
    return;
  }
  Toolkit& tk = p.toolkit;
  tk.PushWindow(16, 2, 64, 4, 14, 5, 9);
  tk.PutCentered(3, 14, 5, "Restore the changes that were not saved ?");
  auto answer = UpperKey(p.console.ReadKey());
  while (answer != 'Y' && answer != 'N') answer = UpperKey(p.console.ReadKey());
  tk.PopWindow();
  if (answer == 'Y') {
    // phone.sav stays until a save has put its book into phone.dat.
    for (int number = 1; number <= p.table.max_entries(); ++number) {
      p.table.slot(number) = kept.slot(number);
    }
  } else if (const int error = files.Remove(kKeptBookFileName)) {
    AddNotice(p, kNotRemoved, ErrorNumberForHostError(error));
  }
}

void NoteUnconfirmedSave(Program& p, int host_error) {
  AddUnconfirmedNotice(p, "The book was saved", host_error);
}

void DropKeptChanges(Program& p) {
  FileSystem& files = p.host.Files();
  if (!files.Exists(kKeptBookFileName)) return;
  if (const int error = files.Remove(kKeptBookFileName)) {
    AddNotice(p, kNotRemoved, ErrorNumberForHostError(error));
  }
}

}  // namespace telvora
