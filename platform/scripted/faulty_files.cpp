/*
 * Puts counting wrappers around a real file layer and around the files and replacements it hands
 * out. The wrappers refer back to one FaultyFiles, whose single counter picks the operation to
 * fail, so it must outlive them. A counted operation advances the counter once, through Trip or
 * TripError; a second call would shift the numbers of those after it.
 */
#include "platform/scripted/faulty_files.h"

namespace telvora {
namespace {

class FaultyRecordFile : public RecordFile {
 public:
  FaultyRecordFile(std::unique_ptr<RecordFile> real, FaultyFiles& owner)
      : owned_(std::move(real)), real_(owned_.get()), owner_(owner) {}
  // A file that another object owns (a replacement's).
  FaultyRecordFile(RecordFile& real, FaultyFiles& owner) : real_(&real), owner_(owner) {}

  int Read(uint8_t* data, size_t size, size_t* done) override {
    if (owner_.Trip()) {
      return Fail(size, done, [&](size_t n) { return real_->Read(data, n, done); });
    }
    return real_->Read(data, size, done);
  }
  int Write(const uint8_t* data, size_t size, size_t* done) override {
    if (owner_.Trip()) {
      return Fail(size, done, [&](size_t n) { return real_->Write(data, n, done); });
    }
    return real_->Write(data, size, done);
  }
  int Seek(uint64_t offset) override {
    // Under a short transfer the operation is counted, but the real seek still runs.
    return owner_.TripError() ? owner_.error() : real_->Seek(offset);
  }
  int Flush() override { return owner_.TripError() ? owner_.error() : real_->Flush(); }
  int Close() override {
    // The real file is closed first, so a reported failure does not leave it open.
    const int result = real_->Close();
    return owner_.TripError() ? owner_.error() : result;
  }

 private:
  // A short transfer moves half of the bytes and reports no error, as a full disk does.
  template <typename Transfer>
  int Fail(size_t size, size_t* done, Transfer transfer) {
    if (owner_.fault() == FaultyFiles::Fault::Error) {
      *done = 0;
      // The real file is not touched: no byte moves and its position stays.
      return owner_.error();
    }
    // Rounds down: 5 bytes become 2, and 1 becomes 0. The real call sets the count and the result.
    return transfer(size / 2);
  }

  // Declared before real_, which the first constructor reads from it; empty where a replacement
  // owns the file.
  std::unique_ptr<RecordFile> owned_;
  RecordFile* real_;
  FaultyFiles& owner_;
};

class FaultyReplacement : public Replacement {
 public:
  FaultyReplacement(std::unique_ptr<Replacement> real, FaultyFiles& owner)
      : real_(std::move(real)), file_(real_->file(), owner), owner_(owner) {}

  RecordFile& file() override { return file_; }
  // On a failure the real commit is not run, so the target is not replaced.
  int Commit() override { return owner_.TripError() ? owner_.error() : real_->Commit(); }
  int Unconfirmed() const override { return real_->Unconfirmed(); }
  void Discard() override {
    owner_.Trip();  // a discard cannot fail; it only counts
    real_->Discard();
  }

 private:
  // Must stay above file_, which is built on a reference to this object's file.
  std::unique_ptr<Replacement> real_;
  FaultyRecordFile file_;
  FaultyFiles& owner_;
};

}  // namespace

int FaultyFiles::Wrap(int result, std::unique_ptr<RecordFile>* file) {
  // Only a success is wrapped; after an error the pointer stays as the real layer left it.
  if (result == 0) *file = std::make_unique<FaultyRecordFile>(std::move(*file), *this);
  return result;
}

bool FaultyFiles::Exists(const std::string& name) {
  Trip();  // an existence test cannot fail; it only counts
  return real_.Exists(name);
}

int FaultyFiles::Open(const std::string& name, OpenMode mode, std::unique_ptr<RecordFile>* file) {
  if (TripError()) return error_;
  return Wrap(real_.Open(name, mode, file), file);
}

int FaultyFiles::CreateReplacement(const std::string& target,
                                   std::unique_ptr<Replacement>* replacement) {
  if (TripError()) return error_;
  const int result = real_.CreateReplacement(target, replacement);
  if (result == 0)
    *replacement = std::make_unique<FaultyReplacement>(std::move(*replacement), *this);
  return result;
}

int FaultyFiles::Remove(const std::string& name) {
  Trip();
  return real_.Remove(name);
}

int FaultyFiles::Rename(const std::string& from, const std::string& to) {
  if (TripError()) return error_;
  return real_.Rename(from, to);
}

}  // namespace telvora
