// Unsaved changes survive an unplanned end: the book in memory goes to phone.sav beside
// phone.dat, and the next start offers it back.
#pragma once

#include "shell/program.h"

namespace telvora {

// At an end without a save and without the user's "do not save": when the book in memory
// differs from phone.dat's as loaded, writes it whole to phone.sav. Never stops the program;
// what it did is told in a notice line for after the exit.
void KeepUnsavedChanges(Program& p);

// Over the title screen at start-up: where phone.sav holds a whole book, asks whether to
// restore it (Y: it becomes the book in memory; N: phone.sav is removed). Other keys are
// passed over. A phone.sav that is not a whole book is set aside as phone.sav.bad.
void OfferKeptChanges(Program& p);

// After a save that put the book in place but whose last flush failed with `host_error`
// (SaveBook's result): a notice that the book was saved but the disk did not confirm it.
void NoteUnconfirmedSave(Program& p, int host_error);

// After a completed save: phone.sav, if any, holds nothing more and is removed.
void DropKeptChanges(Program& p);

}  // namespace telvora
