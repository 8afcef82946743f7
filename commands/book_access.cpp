#include "commands/book_access.h"

#include <sys/stat.h>

#include <cstring>

#include "cli/stop_advice.h"
#include "commands/tool_command.h"
#include "screen/error_numbers.h"
#include "screen/program_stop.h"
#include "store/data_file.h"

namespace telvora {
namespace {

// The stop's line without its line end, and what it means, for a message of one line:
// "Runtime error 107 at 0122:0001: the file would pass the file size limit ...".
std::string StopText(const ProgramStop& stop) {
  std::string line = stop.line;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (const std::string cause = StopCause(line); !cause.empty()) {
    if (line.ends_with('.')) line.pop_back();
    line += ": " + cause;
  }
  return line;
}

// Why the book could not be read: out of memory is no fault of the book.
std::string ReadError(const std::string& book, const ProgramStop& stop) {
  if (stop.exit_code == kOutOfMemory) return "out of memory reading the book " + book;
  return "cannot read the book " + book + ": " + StopText(stop);
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool ToolBook::Open(const std::string& book_dir) {
  book_dir_ = book_dir;
  error_.clear();
  files_ = std::make_unique<PosixFileSystem>(book_dir);
  const std::string book = book_dir + "/" + kBookFileName;
  try {
    table_.AllocateEntries();
  } catch (const ProgramStop& stop) {
    error_ = ReadError(book, stop);
    return false;
  }
  // A directory that is not there holds no book, and no program has one open in it.
  if (!IsDirectory(book_dir)) {
    table_.KeepLoadedCopy();
    return true;
  }
  // Locked before it is read, so that a save half done is never read, and held to the end:
  // nothing can change the book between this read and Save. A book that cannot be locked is
  // not opened at all.
  const BookLock::Result locked = lock_.Acquire(book);
  in_use_ = locked == BookLock::Result::InUse;
  if (locked != BookLock::Result::Held) {
    error_ = lock_.RefusalMessage();
    return false;
  }
  if (!files_->Exists(kBookFileName)) {
    // An empty book; LoadBook would write one out, and nothing is written before Save.
    table_.KeepLoadedCopy();
    return true;
  }
  try {
    LoadBook(table_, *files_);
  } catch (const ProgramStop& stop) {
    error_ = ReadError(book, stop);
    return false;
  }
  return true;
}

bool ToolBook::OpenToChange(const std::string& book_dir) {
  if (!Open(book_dir)) return false;
  if (files_->Exists(kKeptBookFileName)) {
    error_ = "unsaved changes of an earlier session are kept in " + book_dir + "/" +
             kKeptBookFileName + "; start telvora to restore or drop them first";
    return false;
  }
  return true;
}

bool ToolBook::OpenToRead(const std::string& book_dir) {
  notice_.clear();
  if (Open(book_dir)) return true;
  return in_use_ && ReadAsSaved();
}

bool ToolBook::ReadAsSaved() {
  error_.clear();
  const std::string book = lock_.book();
  const std::string holder =
      lock_.holder() > 0 ? "process " + std::to_string(lock_.holder()) : "another process";
  files_->ReadOnlyWholeFiles();
  // A book not saved yet has no entries as saved.
  if (files_->Exists(kBookFileName)) {
    try {
      LoadBook(table_, *files_);
    } catch (const ProgramStop& stop) {
      error_ = files_->save_outlasted() ? "the book " + book + " is being saved by " + holder +
                                              "; try again when the save is over"
                                        : ReadError(book, stop);
      return false;
    }
  } else {
    table_.KeepLoadedCopy();
  }
  notice_ = "the book " + book + " is open in " + holder + "; these are its entries as last saved";
  return true;
}

std::vector<Entry> ToolBook::Entries() const {
  std::vector<Entry> entries;
  for (int number = 1; number <= table_.max_entries(); ++number) {
    if (!table_.slot(number).free()) entries.push_back(table_.slot(number));
  }
  return entries;
}

bool ToolBook::Save() {
  error_.clear();
  warning_.clear();
  try {
    if (const int unconfirmed = SaveBook(table_, *files_)) {
      warning_ = UnconfirmedText("the book " + book_dir_ + "/" + kBookFileName + " was saved",
                                 unconfirmed);
    }
  } catch (const ProgramStop& stop) {
    error_ = "cannot write the book " + book_dir_ + "/" + kBookFileName + ": " + StopText(stop);
    return false;
  }
  table_.KeepLoadedCopy();
  return true;
}

}  // namespace telvora
