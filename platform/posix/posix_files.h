// Record files on the host's file system, relative to one directory.
#pragma once

#include <string>

#include "screen/files.h"

namespace telvora {

class PosixFileSystem : public FileSystem {
 public:
  // Names are taken relative to `directory` ("" or "." is the working directory).
  explicit PosixFileSystem(std::string directory = "");

  bool Exists(const std::string& name) override;
  int Open(const std::string& name, OpenMode mode, std::unique_ptr<RecordFile>* file) override;
  int CreateReplacement(const std::string& target, std::string* temp_name,
                        std::unique_ptr<RecordFile>* file) override;
  int CommitReplacement(const std::string& temp_name, const std::string& target) override;
  int Remove(const std::string& name) override;

 protected:
  // Flushes `directory` itself to the disk, after a rename into it (tests watch it).
  virtual void SyncDirectory(const std::string& directory);

 private:
  std::string PathOf(const std::string& name) const;
  // The file that `name` stands for: the target of a symbolic link, else `name` itself.
  std::string ResolvedPathOf(const std::string& name) const;

  std::string directory_;
};

}  // namespace telvora
