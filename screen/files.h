// Record files in the program's working directory. Every call returns 0 or the host's
// errno value; the caller tests it at once and turns a failure into a run-time error stop.
// EINTR means that a hang-up or termination arrived while a call waited.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace telvora {

class RecordFile {
 public:
  virtual ~RecordFile() = default;
  // `*done` tells how many bytes moved; a short count with result 0 is a short read/write.
  virtual int Read(uint8_t* data, size_t size, size_t* done) = 0;
  virtual int Write(const uint8_t* data, size_t size, size_t* done) = 0;
  virtual int Seek(uint64_t offset) = 0;
  virtual int Flush() = 0;  // to the disk
  virtual int Close() = 0;
};

enum class OpenMode {
  ReadWrite,  // an existing file; one without any write permission bit counts as read-only
  ReadOnly,   // an existing file
  Create,     // create, or cut an existing file to length zero
};

// The new contents of a file, which take the place of the old ones only when whole: written
// to a new file that Commit puts in the target's place in one step, or, where that would lose
// something the target has (its links, owner, mode, attributes) or cannot be done, into the
// target itself, which Commit then leaves as written.
class Replacement {
 public:
  // A replacement neither committed nor discarded is discarded.
  virtual ~Replacement() = default;
  // Holds exactly what is written to it, from offset 0; flushed and closed before Commit.
  virtual RecordFile& file() = 0;
  // 0 once the new contents are in the target's place (Unconfirmed tells whether the disk
  // has confirmed that step), else the failure, the target then as it was.
  virtual int Commit() = 0;
  // After a Commit of 0: the error of a flush that failed after the new contents took the
  // target's place (the directory's, after a rename), else 0. The target holds the new
  // contents all the same; only a crash before the disk writes them could take them back.
  virtual int Unconfirmed() const { return 0; }
  // Drops the new contents: the target stays as it was, unless its own file was being
  // written (then it holds what was written so far).
  virtual void Discard() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Any directory entry counts, a directory too.
  virtual bool Exists(const std::string& name) = 0;
  // Only a regular file (or a symbolic link to one) opens; any other kind is access denied.
  virtual int Open(const std::string& name, OpenMode mode, std::unique_ptr<RecordFile>* file) = 0;
  // The new contents of `target` (of the file a symbolic link points to), which keep its
  // owner, group, permission bits and extended attributes; a new target gets the permission
  // bits the umask allows. A target that is read-only or not a regular file is refused.
  virtual int CreateReplacement(const std::string& target,
                                std::unique_ptr<Replacement>* replacement) = 0;
  virtual int Remove(const std::string& name) = 0;
  // Gives the file `from` the name `to`, in one step (an existing `to` is replaced).
  virtual int Rename(const std::string& from, const std::string& to) = 0;
};

}  // namespace telvora
