// One program per book. The lock is the kernel's (flock on a file beside the book), so it
// goes with the process on every way out, a kill included. A save renames a new file over
// the book, so the lock is not on the book's own inode but on BOOK.lock, which stays; it
// holds the process id of its holder, by which a second copy names it.
#pragma once

#include <sys/types.h>

#include <string>

namespace telvora {

class BookLock {
 public:
  enum class Result {
    Held,         // this process holds the book
    InUse,        // another process holds it
    Unavailable,  // nothing beside the book could be locked: no lock is held
  };

  BookLock() = default;
  ~BookLock();
  // The lock has one owner, which releases it.
  BookLock(const BookLock&) = delete;
  BookLock& operator=(const BookLock&) = delete;

  // Locks the book `name` (relative to the working directory; a symbolic link stands for the
  // file it points to). Where the directory cannot take a lock file, it cannot take a renamed
  // book either: the book itself (else its directory) is locked. Once the lock is held, the
  // temporary files that a save cut short left beside the book are removed.
  Result Acquire(const std::string& name);

  // The book's absolute path.
  const std::string& book() const { return book_; }
  // Where the book is in use: the holder's process id, 0 where it is not known.
  pid_t holder() const { return holder_; }
  // "the book /home/ann/phone.dat is in use by process 1234"
  std::string InUseMessage() const;
  // Removes what a save cut short left beside another file of the book (`name` as for
  // Acquire, e.g. the copy of unsaved changes). Only while the lock is held.
  void RemoveStaleTempFilesOf(const std::string& name) const;

 private:
  void RemoveStaleTempFiles(const std::string& path) const;

  std::string book_;
  int fd_ = -1;
  pid_t holder_ = 0;
};

}  // namespace telvora
