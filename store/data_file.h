// The book on disk: phone.dat in the working directory, kMaxEntries records of 152 bytes in
// slot order, no header. Whatever a longer file holds after them is kept and written back
// after them (EntryTable::trailing_bytes).
#pragma once

#include <cstddef>

#include "screen/files.h"
#include "store/entry_table.h"

namespace telvora {

constexpr const char* kBookFileName = "phone.dat";
// The book in memory, kept beside phone.dat when the program ends without a save and
// without the user's "do not save"; offered back at the next start.
constexpr const char* kKeptBookFileName = "phone.sav";
// Where a phone.sav that is not a whole book is set aside.
constexpr const char* kBadKeptBookFileName = "phone.sav.bad";
// The longest phone.dat or phone.sav the program reads: the records and what a file holds
// after them, which is written back with them. Longer, it is no book of this program.
constexpr size_t kMaxBookFileBytes = 1024 * 1024;

// Fills every slot from phone.dat, or writes the free slots out as a new phone.dat (whole,
// or not at all); closes up the free slots (EntryTable::CloseUpFreeSlots) and keeps a copy
// of the book as it is then (EntryTable::KeepLoadedCopy). An existing phone.dat is only read.
void LoadBook(EntryTable& table, FileSystem& files);
// Writes every slot, then the trailing bytes, to a new file and puts it in the place of
// phone.dat in one step, so that a failure part-way leaves the old book as it was. Gives 0,
// or the host error of a flush that failed once the new book was in place: it is saved, but
// the disk did not confirm it.
int SaveBook(EntryTable& table, FileSystem& files);

// Writes every slot to phone.sav as a save writes phone.dat (whole or not at all);
// phone.dat is not touched. Gives what SaveBook gives.
int KeepBook(const EntryTable& table, FileSystem& files);
// Fills every slot of `table` from phone.sav, and its trailing bytes from what follows them,
// and closes the free slots up as a load does. False when phone.sav is shorter than a whole
// book of the table's size or cannot be read; a hang-up while reading still stops the
// program.
bool ReadKeptBook(EntryTable& table, FileSystem& files);

}  // namespace telvora
