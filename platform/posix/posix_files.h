// Record files on the host's file system, relative to one directory.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "screen/files.h"

namespace telvora {

// Tells a system call interrupted by a signal whether to give up (true once a hang-up or
// termination has arrived) rather than try again.
using Interrupted = std::function<bool()>;

class PosixFileSystem : public FileSystem {
 public:
  // Names are taken relative to `directory` ("" or "." is the working directory), absolute
  // ones as they are. Without `interrupted` an interrupted call is always tried again.
  explicit PosixFileSystem(std::string directory = "", Interrupted interrupted = nullptr);

  bool Exists(const std::string& name) override;
  int Open(const std::string& name, OpenMode mode, std::unique_ptr<RecordFile>* file) override;
  // The replacement must not outlive this file system.
  int CreateReplacement(const std::string& target,
                        std::unique_ptr<Replacement>* replacement) override;
  // As CreateReplacement, for the name itself: a symbolic link (or a file of other names) at
  // `target` is replaced by the new file, never written through, so that nothing outside
  // the directory of `target` is written.
  int CreateNameReplacement(const std::string& target, std::unique_ptr<Replacement>* replacement);
  int Remove(const std::string& name) override;
  int Rename(const std::string& from, const std::string& to) override;

  // For a reader that does not hold the book's lock: from here on nothing is written (a
  // file made, replaced, removed or renamed is EROFS), and a file opened to be read is held
  // under the read lock of a save in place (save_lock.h) while it is open, so that it is
  // never read half written. Its open waits for such a save a moment; where the save
  // outlasts that, the open fails with EAGAIN and `save_outlasted` tells so.
  void ReadOnlyWholeFiles() { whole_files_only_ = true; }
  bool save_outlasted() const { return save_outlasted_; }

 protected:
  // Flushes `directory` itself to the disk, after a rename into it (tests watch it).
  virtual int SyncDirectory(const std::string& directory);

 private:
  friend class PosixReplacement;

  std::string PathOf(const std::string& name) const;

  std::string directory_;
  Interrupted interrupted_;
  bool whole_files_only_ = false;
  bool save_outlasted_ = false;
};

// The file that `path` stands for: the target of a symbolic link (followed to the end, also
// where the target does not exist), else `path` itself.
std::string FileBehindLink(const std::string& path);

// A record file on a descriptor the caller opened (standard input or output, a pipe); it
// becomes the descriptor's owner.
std::unique_ptr<RecordFile> RecordFileOnDescriptor(int fd, Interrupted interrupted = nullptr);

}  // namespace telvora
