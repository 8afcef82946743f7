// One program per book. The lock is the kernel's (flock), so it goes with the process on every
// way out, a kill included. A save renames a new file over the book, so the lock is on
// BOOK.lock beside it, which stays; it holds the process id of its holder for people to read
// (who holds it is asked of the kernel). The book's own file is locked as well: a hard link
// elsewhere has a lock file of its own, but the same inode, which a save keeps (a book with
// more than one link is written in place).
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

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
  // save cut short left are removed: beside the book, and beside each of `kept`, the other
  // files of the book written as it is (the copy of unsaved changes), named as `name` is.
  Result Acquire(const std::string& name, const std::vector<std::string>& kept = {});

  // The book's absolute path.
  const std::string& book() const { return book_; }
  // Where the book is in use: the holder's process id, 0 where it is not known.
  pid_t holder() const { return holder_; }
  // "the book /home/ann/phone.dat is in use by process 1234"
  std::string InUseMessage() const;
  // After a result other than Held, one line that says why: InUseMessage, or "the book
  // /home/ann/phone.dat cannot be locked: /home/ann/phone.dat.lock is a symbolic link".
  std::string RefusalMessage() const;

  // The lock file that Acquire uses for the book `name`.
  static std::string LockFileOf(const std::string& name);

 private:
  // Takes the lock on `fd` without waiting; closes it where that fails.
  Result Lock(int fd);
  // Also locks the book's own file, where it is a regular file that opens.
  Result LockBookFile();
  // `locked` the book's name as Acquire found it, before its directory was made real.
  void RemoveStaleTempFiles(const std::string& locked, const std::vector<std::string>& kept) const;
  // The temporary files in `directory` of those of `files` (directory, name) it holds.
  static void RemoveTempFilesIn(const std::string& directory,
                                const std::vector<std::pair<std::string, std::string>>& files);

  std::string book_;
  int fd_ = -1;
  int book_fd_ = -1;
  pid_t holder_ = 0;
  std::string refusal_;  // why the lock could not be taken, where not in use
};

}  // namespace telvora
