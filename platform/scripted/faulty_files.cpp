#include "platform/scripted/faulty_files.h"

namespace telvora {
namespace {

class FaultyRecordFile : public RecordFile {
 public:
  FaultyRecordFile(std::unique_ptr<RecordFile> real, FaultyFiles& owner)
      : real_(std::move(real)), owner_(owner) {}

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
    return owner_.TripError() ? owner_.error() : real_->Seek(offset);
  }
  int Flush() override { return owner_.TripError() ? owner_.error() : real_->Flush(); }
  int Close() override {
    const int result = real_->Close();
    return owner_.TripError() ? owner_.error() : result;
  }

 private:
  // A short transfer moves half of the bytes and reports no error, as a full disk does.
  template <typename Transfer>
  int Fail(size_t size, size_t* done, Transfer transfer) {
    if (owner_.fault() == FaultyFiles::Fault::Error) {
      *done = 0;
      return owner_.error();
    }
    return transfer(size / 2);
  }

  std::unique_ptr<RecordFile> real_;
  FaultyFiles& owner_;
};

}  // namespace

int FaultyFiles::Wrap(int result, std::unique_ptr<RecordFile>* file) {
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

int FaultyFiles::CreateReplacement(const std::string& target, std::string* temp_name,
                                   std::unique_ptr<RecordFile>* file) {
  if (TripError()) return error_;
  return Wrap(real_.CreateReplacement(target, temp_name, file), file);
}

int FaultyFiles::CommitReplacement(const std::string& temp_name, const std::string& target) {
  if (TripError()) return error_;
  return real_.CommitReplacement(temp_name, target);
}

int FaultyFiles::Remove(const std::string& name) {
  Trip();
  return real_.Remove(name);
}

}  // namespace telvora
