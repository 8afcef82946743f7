#include "store/data_file.h"

#include <string>

#include "screen/program_stop.h"
#include "store/run_error.h"

namespace telvora {
namespace {

void ReadRecord(RecordFile& file, Entry& entry, int record) {
  size_t done = 0;
  CheckHostResult(file.Read(entry.bytes.data(), kEntrySize, &done), ErrorSite::BookRead, record);
  if (done != kEntrySize) RunTimeError(kShortRead, ErrorSite::BookRead, record);
}

void WriteRecord(RecordFile& file, const Entry& entry, ErrorSite site, int record) {
  size_t done = 0;
  CheckHostResult(file.Write(entry.bytes.data(), kEntrySize, &done), site, record);
  if (done != kEntrySize) RunTimeError(kShortWrite, site, record);
}

void WriteAllRecords(RecordFile& file, const EntryTable& table, ErrorSite site) {
  for (int number = 1; number <= table.max_entries(); ++number) {
    WriteRecord(file, table.slot(number), site, number);
  }
}

// Where each step of writing a whole book reports its failure.
struct BookWriteSites {
  ErrorSite create, write, flush, close, commit;
};

// Writes every slot to a new file beside phone.dat, flushes it to the disk and puts it in
// the place of phone.dat in one step. On any failure the new file is removed, so phone.dat
// is either the old file (or none) or the whole new book, never a part of one.
void WriteWholeBook(const EntryTable& table, FileSystem& files, const BookWriteSites& sites) {
  std::string temp_name;
  std::unique_ptr<RecordFile> file;
  CheckHostResult(files.CreateReplacement(kBookFileName, &temp_name, &file), sites.create);
  try {
    WriteAllRecords(*file, table, sites.write);
    CheckHostResult(file->Flush(), sites.flush);
    CheckHostResult(file->Close(), sites.close);
    CheckHostResult(files.CommitReplacement(temp_name, kBookFileName), sites.commit);
  } catch (const ProgramStop&) {
    file.reset();
    files.Remove(temp_name);
    throw;
  }
}

}  // namespace

void LoadBook(EntryTable& table, FileSystem& files) {
  if (files.Exists(kBookFileName)) {
    std::unique_ptr<RecordFile> file;
    CheckHostResult(files.Open(kBookFileName, OpenMode::ReadWrite, &file), ErrorSite::BookOpen);
    for (int number = 1; number <= table.max_entries(); ++number) {
      ReadRecord(*file, table.slot(number), number);
    }
    CheckHostResult(file->Close(), ErrorSite::BookClose);
  } else {
    // Created like a save, so that a failure part-way leaves no stump that would stop
    // every later start.
    WriteWholeBook(table, files,
                   {ErrorSite::BookCreate, ErrorSite::BookCreateWrite, ErrorSite::BookCreateFlush,
                    ErrorSite::BookCreateClose, ErrorSite::BookCreateCommit});
  }
}

void SaveBook(EntryTable& table, FileSystem& files) {
  WriteWholeBook(table, files,
                 {ErrorSite::SaveCreate, ErrorSite::SaveWrite, ErrorSite::SaveFlush,
                  ErrorSite::SaveClose, ErrorSite::SaveCommit});
}

}  // namespace telvora
