// The plan of a sync carried out in memory: each step told on standard error, the book's
// table changed as the steps say, and what is to be written into the folder and the new
// state gathered for the caller, who writes nothing of it on a dry run.
#pragma once

#include <string>
#include <vector>

#include "store/entry.h"
#include "store/entry_table.h"
#include "sync/sync_folder.h"
#include "sync/sync_plan.h"
#include "sync/sync_report.h"
#include "sync/sync_state.h"

namespace telvora {

// The book's used slots and their entries, in slot order, as the plan sees them.
struct BookSide {
  std::vector<int> slots;
  std::vector<Entry> entries;
};

BookSide BookSideOf(const EntryTable& table);

struct FileWrite {
  std::string name;  // in the folder
  std::string text;
};

struct SyncOutcome {
  SyncCounts counts;
  std::vector<FileWrite> writes;      // into the folder, in this order
  std::vector<std::string> removals;  // of the folder's files
  std::vector<SyncRecord> records;    // the new state: at most one per contact, by file name
  bool book_changed = false;          // the table was changed and is to be saved
  bool book_full = false;             // cards were left out for want of a free slot
};

// Carries out `steps`, PlanSync's for `book`, `folder` and `state`, on `table` (the one
// `book` was taken from). `rev`: the REV of the cards written (VCardTimestamp).
SyncOutcome CarryOutSync(const std::vector<SyncStep>& steps, const BookSide& book,
                         const FolderCards& folder, const std::vector<SyncRecord>& state,
                         const std::string& rev, EntryTable& table);

}  // namespace telvora
