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

}  // namespace

void LoadBook(EntryTable& table, FileSystem& files) {
  std::unique_ptr<RecordFile> file;
  if (files.Exists(kBookFileName)) {
    CheckHostResult(files.Open(kBookFileName, OpenMode::ReadWrite, &file), ErrorSite::BookOpen);
    for (int number = 1; number <= table.max_entries(); ++number) {
      ReadRecord(*file, table.slot(number), number);
    }
    CheckHostResult(file->Close(), ErrorSite::BookClose);
  } else {
    CheckHostResult(files.Open(kBookFileName, OpenMode::Create, &file), ErrorSite::BookCreate);
    WriteAllRecords(*file, table, ErrorSite::BookCreateWrite);
    CheckHostResult(file->Close(), ErrorSite::BookCreateClose);
  }
}

void SaveBook(EntryTable& table, FileSystem& files) {
  std::string temp_name;
  std::unique_ptr<RecordFile> file;
  CheckHostResult(files.CreateReplacement(kBookFileName, &temp_name, &file), ErrorSite::SaveCreate);
  try {
    WriteAllRecords(*file, table, ErrorSite::SaveWrite);
    CheckHostResult(file->Flush(), ErrorSite::SaveFlush);
    CheckHostResult(file->Close(), ErrorSite::SaveClose);
    CheckHostResult(files.CommitReplacement(temp_name, kBookFileName), ErrorSite::SaveCommit);
  } catch (const ProgramStop&) {
    file.reset();
    files.Remove(temp_name);  // the old book stays as it was
    throw;
  }
}

}  // namespace telvora
