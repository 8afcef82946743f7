#include "store/data_file.h"

#include <string>
#include <vector>

#include "screen/program_stop.h"
#include "store/run_error.h"

namespace telvora {
namespace {

// Every record into a table as AllocateEntries left it; a failure names the record.
void ReadAllRecords(RecordFile& file, EntryTable& table, ErrorSite site) {
  for (int number = 1; number <= table.max_entries(); ++number) {
    uint8_t record[kEntrySize];
    size_t done = 0;
    CheckHostResult(file.Read(record, kEntrySize, &done), site, number);
    if (done != kEntrySize) RunTimeError(kShortRead, site, number);
    table.LoadSlot(number, record);
  }
}

void WriteRecord(RecordFile& file, const Entry& entry, ErrorSite site, int record) {
  size_t done = 0;
  CheckHostResult(file.Write(entry.bytes.data(), kEntrySize, &done), site, record);
  if (done != kEntrySize) RunTimeError(kShortWrite, site, record);
}

// Everything after the records, to the end of the file, into `rest`; failures count as the
// record after the last. A file longer than a book may be stops the load: what follows the
// records is kept to be written back, so it is held in memory.
void ReadTrailingBytes(RecordFile& file, std::vector<uint8_t>& rest, ErrorSite site, int record) {
  // Small: nearly every file has nothing after its records, and a chunk is zeroed before
  // the read.
  constexpr size_t kChunk = 4 * 1024;
  constexpr size_t kMostTrailing = kMaxBookFileBytes - size_t{kMaxEntries} * kEntrySize;
  rest.clear();
  for (;;) {
    if (rest.size() > kMostTrailing) RunTimeError(kFileTooLong, site, record);
    const size_t have = rest.size();
    rest.resize(have + kChunk);
    size_t done = 0;
    const int result = file.Read(rest.data() + have, kChunk, &done);
    rest.resize(have + (result == 0 ? done : 0));
    CheckHostResult(result, site, record);
    if (done == 0) break;
  }
  rest.shrink_to_fit();
}

// The records, then the bytes the file held after them.
void WriteAllRecords(RecordFile& file, const EntryTable& table, ErrorSite site) {
  for (int number = 1; number <= table.max_entries(); ++number) {
    WriteRecord(file, table.slot(number), site, number);
  }
  const std::vector<uint8_t>& rest = table.trailing_bytes();
  if (rest.empty()) return;
  const int record = table.max_entries() + 1;
  size_t done = 0;
  CheckHostResult(file.Write(rest.data(), rest.size(), &done), site, record);
  if (done != rest.size()) RunTimeError(kShortWrite, site, record);
}

// Where each step of writing a whole book reports its failure.
struct BookWriteSites {
  ErrorSite create, write, flush, close, commit;
};

// Writes every slot to a new file beside `target` (phone.dat or phone.sav), flushes it to
// the disk and puts it in the place of `target` in one step. On any failure the new file is
// removed, so `target` is either the old file (or none) or the whole new book, never a part
// of one (save where the file layer has to write `target` itself: see Replacement). The
// result is Replacement::Unconfirmed: 0, or the error of a flush after the book took its place.
int WriteWholeBook(const EntryTable& table, FileSystem& files, const char* target,
                   const BookWriteSites& sites) {
  std::unique_ptr<Replacement> replacement;
  CheckHostResult(files.CreateReplacement(target, &replacement), sites.create);
  try {
    RecordFile& file = replacement->file();
    WriteAllRecords(file, table, sites.write);
    CheckHostResult(file.Flush(), sites.flush);
    CheckHostResult(file.Close(), sites.close);
    CheckHostResult(replacement->Commit(), sites.commit);
  } catch (const ProgramStop&) {
    replacement->Discard();
    throw;
  }
  return replacement->Unconfirmed();
}

}  // namespace

void LoadBook(EntryTable& table, FileSystem& files) {
  if (files.Exists(kBookFileName)) {
    std::unique_ptr<RecordFile> file;
    CheckHostResult(files.Open(kBookFileName, OpenMode::ReadWrite, &file), ErrorSite::BookOpen);
    ReadAllRecords(*file, table, ErrorSite::BookRead);
    ReadTrailingBytes(*file, table.trailing_bytes(), ErrorSite::BookRead, table.max_entries() + 1);
    CheckHostResult(file->Close(), ErrorSite::BookClose);
    // The copy is of the book closed up: that alone is no change to keep.
    table.CloseUpFreeSlots();
    table.KeepLoadedCopy();
  } else {
    // Created like a save, so that a failure part-way leaves no stump that would stop
    // every later start. An empty book the disk did not confirm is made again if lost.
    (void)WriteWholeBook(
        table, files, kBookFileName,
        {ErrorSite::BookCreate, ErrorSite::BookCreateWrite, ErrorSite::BookCreateFlush,
         ErrorSite::BookCreateClose, ErrorSite::BookCreateCommit});
    table.KeepLoadedCopy();
  }
}

int SaveBook(EntryTable& table, FileSystem& files) {
  return WriteWholeBook(table, files, kBookFileName,
                        {ErrorSite::SaveCreate, ErrorSite::SaveWrite, ErrorSite::SaveFlush,
                         ErrorSite::SaveClose, ErrorSite::SaveCommit});
}

int KeepBook(const EntryTable& table, FileSystem& files) {
  return WriteWholeBook(table, files, kKeptBookFileName,
                        {ErrorSite::KeepCreate, ErrorSite::KeepWrite, ErrorSite::KeepFlush,
                         ErrorSite::KeepClose, ErrorSite::KeepCommit});
}

bool ReadKeptBook(EntryTable& table, FileSystem& files) {
  try {
    std::unique_ptr<RecordFile> file;
    CheckHostResult(files.Open(kKeptBookFileName, OpenMode::ReadOnly, &file), ErrorSite::KeptOpen);
    ReadAllRecords(*file, table, ErrorSite::KeptRead);
    // A keep writes the bytes a longer phone.dat held after the records too.
    ReadTrailingBytes(*file, table.trailing_bytes(), ErrorSite::KeptRead, table.max_entries() + 1);
    CheckHostResult(file->Close(), ErrorSite::KeptClose);
    table.CloseUpFreeSlots();
    return true;
  } catch (const ProgramStop& stop) {
    if (stop.exit_code == kBreakExitCode) throw;  // a hang-up in the middle still ends the run
    return false;
  }
}

}  // namespace telvora
