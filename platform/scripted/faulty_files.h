// A file layer that fails on purpose: it passes every call to a real one until the n-th
// operation, which fails with a chosen host error (or, for a write, stores only a part).
#pragma once

#include <string>

#include "screen/files.h"

namespace telvora {

class FaultyFiles : public FileSystem {
 public:
  enum class Fault { Error, ShortTransfer };

  explicit FaultyFiles(FileSystem& real) : real_(real) {}

  // Operation number `n` (counted from 1 over every call, files' own calls included)
  // fails; 0 fails none.
  void FailAt(int n, int host_error, Fault fault = Fault::Error) {
    fail_at_ = n;
    error_ = host_error;
    fault_ = fault;
  }
  int operations() const { return count_; }

  bool Exists(const std::string& name) override;
  int Open(const std::string& name, OpenMode mode, std::unique_ptr<RecordFile>* file) override;
  // The replacement's writes, flush, close and commit are operations too; its discard only
  // counts.
  int CreateReplacement(const std::string& target,
                        std::unique_ptr<Replacement>* replacement) override;
  int Remove(const std::string& name) override;
  int Rename(const std::string& from, const std::string& to) override;

  // True when this operation is the one to fail.
  bool Trip() { return ++count_ == fail_at_; }
  // The same for an operation that moves no data: a short transfer does not apply to it.
  bool TripError() { return Trip() && fault_ == Fault::Error; }
  int error() const { return error_; }
  Fault fault() const { return fault_; }

 private:
  int Wrap(int result, std::unique_ptr<RecordFile>* file);

  FileSystem& real_;
  int count_ = 0;
  int fail_at_ = 0;
  int error_ = 0;
  Fault fault_ = Fault::Error;
};

}  // namespace telvora
