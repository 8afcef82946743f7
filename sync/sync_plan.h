// The three-way decisions of `telvora sync`: the book's entries, the vdir's cards and the
// state of the last sync in, one step per contact out. Pure: nothing is read or written here.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "store/entry.h"
#include "sync/sync_state.h"

namespace telvora {

// A file of the vdir as the book would see it.
struct FolderItem {
  std::string file;    // its name in the vdir
  std::string digest;  // DigestOf(its bytes)
  std::string uid;     // the card's UID, unescaped; "" where it has none
  bool usable = true;  // a card with a name was read from it
  std::string remark;  // why not, where it is not usable ("no card in it")
  Entry entry;         // what the book holds of it (EntryFromContact)
};

struct SyncStep {
  enum class Kind {
    InStep,          // the same on both sides: the record is written anew
    AddToBook,       // a new card, or one changed where the book removed it
    UpdateBook,      // the card changed, the entry did not
    RemoveFromBook,  // the card was removed, the entry is unchanged
    AddFile,         // a new entry, or one changed where its card was removed
    UpdateFile,      // the entry changed (or was renamed), the card did not
    RemoveFile,      // the entry was removed, the card is unchanged
    Conflict,        // both changed: the book's version is written over the card, the
                     // card's is kept beside it
    Forget,          // gone on both sides
    Hold,            // the record is kept as it was; nothing is done (see `reason`)
    NotSynced,       // left as it is this time (see `reason`)
  };
  Kind kind = Kind::InStep;
  int book = -1;    // index into the book's entries, where the step has one
  int file = -1;    // index into the folder's items
  int record = -1;  // index into the state's records
  std::string reason;
  bool book_full = false;  // NotSynced because the book has no free slot
};

// `free_slots`: the book's free slots before the sync (the removals of the sync add theirs).
// Each entry, card and record is in at most one step; a step of a record carries its index.
// A record's entry is one of its name (the one at its place among those of the name, unless
// another is as it was synced); where the book has none, an entry no record has, of another
// name and with the record's other fields (NamelessDigest), is the record's renamed.
std::vector<SyncStep> PlanSync(const std::vector<Entry>& book,
                               const std::vector<FolderItem>& folder,
                               const std::vector<SyncRecord>& state, int free_slots);

// True when every field of the two entries has the same value (the bytes after a value, the
// tails, are not compared).
bool SameFields(const Entry& a, const Entry& b);

// The digest of an entry's 152 record bytes.
std::string EntryDigest(const Entry& entry);
// The digest of the values of an entry's fields but the name (their tails aside): the same
// for an entry and what it became by a rename.
std::string NamelessDigest(const Entry& entry);

// A name of our own for a new card: its UID made safe for a file name (letters, digits and
// "-_.@+=" kept, anything else '_', never leading '.'; a UID that had to be changed or is
// long gets its hash added so that two never meet), ".vcf", and "-2", "-3" ... where
// `taken` has it already. Never a path: a UID from a server may hold '/' or "..".
std::string CardFileNameFor(const std::string& uid, const std::set<std::string>& taken);

// Where a card's version is kept in a conflict: "NAME.vcf.conflict" (then ".conflict-2", ...
// where `taken` has it), a name the vdir's ".vcf" filter leaves alone.
std::string ConflictFileNameFor(const std::string& file, const std::set<std::string>& taken);

}  // namespace telvora
