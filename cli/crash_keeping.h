// The book in memory kept in phone.sav when a fault (a crash signal) ends the program, as the
// normal way out keeps it at a stop. It is written from the signal handler, so everything it
// needs is set up at the start: the book's directory open, the temporary file's name made.
#pragma once

#include <string>

#include "store/entry_table.h"

namespace telvora {

class CrashKeeping {
 public:
  // For `table`, which must outlive this; the directory is opened now. Without it (it cannot
  // be opened) Keep does nothing.
  CrashKeeping(const std::string& book_dir, const EntryTable& table);
  ~CrashKeeping();
  CrashKeeping(const CrashKeeping&) = delete;
  CrashKeeping& operator=(const CrashKeeping&) = delete;

  // Where the book in memory differs from the one loaded, writes it whole, with the bytes
  // after its records, to a temporary file, flushes it and renames it over phone.sav: a whole
  // phone.sav or none. Only async-signal-safe calls (open, write, fsync, rename), no
  // allocation; `context` is a CrashKeeping, as terminal_signals::SetCrashKeeper passes it.
  static void Keep(void* context);

 private:
  void KeepNow() const;

  int directory_ = -1;
  const EntryTable& table_;
  char temp_name_[64] = {};
};

}  // namespace telvora
