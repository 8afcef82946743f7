// The book of a command-line tool (export, import, find, sync): opened under the book's lock
// so that the full-screen program and a tool never work on it at once, read whole, and
// written once, safely, at the end.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/posix/book_lock.h"
#include "platform/posix/posix_files.h"
#include "store/entry.h"
#include "store/entry_table.h"

namespace telvora {

class ToolBook {
 public:
  // Locks and reads the book in `book_dir` (absolute). A missing phone.dat is an empty book
  // (nothing is written until Save). False, with `error()` set ("the book /x/phone.dat is in
  // use by process 12", "cannot read the book /x/phone.dat: Runtime error 2 ..."), where
  // that cannot be done.
  bool Open(const std::string& book_dir);
  // As Open, for a tool that changes the book: also refused while phone.sav keeps the
  // unsaved changes of a session that ended without a save, since restoring them at the
  // next start would undo what the tool wrote (and a sync would then carry that loss on).
  bool OpenToChange(const std::string& book_dir);
  // As Open, for a tool that only reads: where another process holds the book (the
  // full-screen program, an import, a sync) it is read as last saved, never while a save
  // writes it, and `notice()` says so ("the book /x/phone.dat is open in process 12; these
  // are its entries as last saved"). Nothing is held afterwards; the book is not to be saved.
  bool OpenToRead(const std::string& book_dir);
  EntryTable& table() { return table_; }
  // The used slots, in slot order.
  std::vector<Entry> Entries() const;
  // Writes the book as the program's save does (new file, flush, rename). False with
  // `error()` set where it could not be written; the book on disk is then as it was. True
  // with `warning()` set where it was written but the disk did not confirm it.
  bool Save();
  const std::string& error() const { return error_; }
  const std::string& warning() const { return warning_; }
  const std::string& notice() const { return notice_; }

 private:
  // Reads the book as last saved, without its lock.
  bool ReadAsSaved();

  std::string book_dir_;
  std::unique_ptr<PosixFileSystem> files_;
  BookLock lock_;
  bool in_use_ = false;  // Open found the book held by another process
  EntryTable table_;
  std::string error_;
  std::string warning_;
  std::string notice_;
};

}  // namespace telvora
