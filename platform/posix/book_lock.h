// One program per book. The lock is the kernel's (flock), so it goes with the process on every
// way out, a kill included. A save renames a new file over the book, so the lock is on
// BOOK.lock beside it, which stays; it holds the process id of its holder for people to read
// (who holds it is asked of the kernel). The book's own file is locked as well: a hard link
// elsewhere has a lock file of its own, but the same inode, which a save keeps (a book with
// more than one link is written in place).
#pragma once

#include <sys/types.h>

#include <string>

namespace telvora {

class BookLock {
 public:
  enum class Result {
    Held,         // this process holds the book
    InUse,        // another process holds it
    Unavailable,  // it cannot be locked (RefusalMessage says why): no lock is held
  };

  BookLock() = default;
  ~BookLock();
  // The lock has one owner, which releases it.
  BookLock(const BookLock&) = delete;
  BookLock& operator=(const BookLock&) = delete;

  // Locks the book `name` (relative to the working directory; a symbolic link stands for the
  // regular file it points to, or the one it names that is not there yet). The lock file is
  // opened without following a link and without waiting, and must be a regular file. Where
  // the directory cannot take a lock file, it cannot take a renamed book either: the book
  // itself (else its directory) is locked. Once the lock is held, the temporary files that a
  // save cut short left beside the book are removed.
  Result Acquire(const std::string& name);

  // The book's absolute path.
  const std::string& book() const { return book_; }
  // Where the book is in use: the holder's process id, 0 where it is not known.
  pid_t holder() const { return holder_; }
  // "the book /home/ann/phone.dat is in use by process 1234"
  std::string InUseMessage() const;
  // After a result other than Held, one line that says why: InUseMessage, or "the book
  // /home/ann/phone.dat cannot be locked: /home/ann/phone.dat.lock is a symbolic link".
  std::string RefusalMessage() const;
  // Removes what a save cut short left beside another file of the book (`name` as for
  // Acquire, e.g. the copy of unsaved changes). Only while the lock is held.
  void RemoveStaleTempFilesOf(const std::string& name) const;

  // The lock file that Acquire uses for the book `name`.
  static std::string LockFileOf(const std::string& name);

 private:
  // Takes the lock on `fd` without waiting; closes it where that fails.
  Result Lock(int fd);
  // Also locks the book's own file, where it is a regular file that opens.
  Result LockBookFile();
  void RemoveStaleTempFiles(const std::string& path) const;

  std::string book_;
  int fd_ = -1;
  int book_fd_ = -1;
  pid_t holder_ = 0;
  std::string refusal_;  // why the lock could not be taken, where not in use
};

}  // namespace telvora
