// The vdir's files as `telvora sync` reads and writes them: the state of the last sync, the
// card files each read as the book would see it, and a file written into the folder whole.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "sync/sync_plan.h"
#include "sync/sync_state.h"

namespace telvora {

// The folder's files as read.
struct FolderCards {
  std::set<std::string> names;     // every name in it, so that a name of our own meets none
  std::vector<FolderItem> items;   // its card files, in the order of their names
  std::vector<std::string> texts;  // the bytes of each
  std::vector<std::vector<std::string>> changes;  // of each card made an entry: what was told
};

// The state file at `path` into `state`, left empty where there is none. False, complained
// of, where it cannot be read or is damaged; nothing is then to be changed.
bool ReadSyncStateFile(const std::string& path, std::vector<SyncRecord>* state);

// Lists the folder `dir` and reads each of its plain .vcf files; one that cannot be read or
// holds no card with a name is an item that is not usable, with the reason. False,
// complained of, where the folder cannot be listed.
bool ReadFolderCards(const std::string& dir, FolderCards* folder);

// Writes a file of the folder whole (0, or the errno value of the failure). A link there is
// replaced, never written through, so nothing outside the folder is written; a file in
// place that the disk did not confirm is said so, and counts as written.
int WriteIntoFolder(const std::string& path, const std::string& text);

}  // namespace telvora
