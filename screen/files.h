// Record files in the program's working directory. Every call returns 0 or the host's
// errno value; the caller tests it at once and turns a failure into a run-time error stop.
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

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Any directory entry counts, a directory too.
  virtual bool Exists(const std::string& name) = 0;
  virtual int Open(const std::string& name, OpenMode mode, std::unique_ptr<RecordFile>* file) = 0;
  // A new, empty file beside `target` (beside the file a symbolic link points to), with the
  // permission bits of `target` where it exists. `*temp_name` names it for Commit or Remove.
  virtual int CreateReplacement(const std::string& target, std::string* temp_name,
                                std::unique_ptr<RecordFile>* file) = 0;
  // Puts the replacement in the place of `target` (of the file a link points to) in one step.
  virtual int CommitReplacement(const std::string& temp_name, const std::string& target) = 0;
  virtual int Remove(const std::string& name) = 0;
};

}  // namespace telvora
