// The book on disk: phone.dat in the working directory, exactly kMaxEntries records of
// 152 bytes in slot order, no header.
#pragma once

#include "screen/files.h"
#include "store/entry_table.h"

namespace telvora {

constexpr const char* kBookFileName = "phone.dat";

// Fills every slot from phone.dat, or writes the free slots out as a new phone.dat (whole,
// or not at all).
void LoadBook(EntryTable& table, FileSystem& files);
// Writes every slot to a new file and puts it in the place of phone.dat in one step,
// so that a failure part-way leaves the old book as it was.
void SaveBook(EntryTable& table, FileSystem& files);

}  // namespace telvora
