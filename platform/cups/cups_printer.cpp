#include "platform/cups/cups_printer.h"

#include <dlfcn.h>
#include <signal.h>

#include <ctime>

#include "screen/error_numbers.h"

namespace telvora {
namespace {

constexpr const char* kJobTitle = "telvora";
constexpr const char* kDocumentName = "cards";

template <typename Function>
bool Resolve(void* library, const char* name, Function* function) {
  void* symbol = dlsym(library, name);
  *function = reinterpret_cast<Function>(symbol);
  return symbol != nullptr;
}

// Never ask for a password: a prompt on the terminal would tear the screen apart.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) {
  return nullptr;
}

bool Successful(ipp_status_t status) {
  return status < 0x0100;
}

// Why a job could not start: the destination is missing, refusing or unreachable (not
// ready), or something else went wrong.
int StartError(ipp_status_t status) {
  switch (status) {
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_BUSY:
      return kNotReady;
    default:
      return kGeneralFailure;
  }
}

// A scheduler that goes away while a document is sent must not kill the program with
// SIGPIPE: the signal is held back during each call and a pending one is discarded.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    sigprocmask(SIG_BLOCK, &pipe_, &saved_);
  }
  ~SigpipeHeld() {
    sigset_t pending;
    sigpending(&pending);
    if (!was_pending_ && sigismember(&pending, SIGPIPE) == 1) {
      const timespec no_wait{0, 0};
      sigtimedwait(&pipe_, nullptr, &no_wait);
    }
    sigprocmask(SIG_SETMASK, &saved_, nullptr);
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

 private:
  sigset_t pipe_;
  sigset_t saved_;
  bool was_pending_ = false;
};

}  // namespace

const CupsCalls* SystemCups() {
  static const CupsCalls* const loaded = []() -> const CupsCalls* {
    void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static CupsCalls calls;
    const bool complete = Resolve(library, "cupsGetNamedDest", &calls.GetNamedDest) &&
                          Resolve(library, "cupsFreeDests", &calls.FreeDests) &&
                          Resolve(library, "cupsCreateJob", &calls.CreateJob) &&
                          Resolve(library, "cupsStartDocument", &calls.StartDocument) &&
                          Resolve(library, "cupsWriteRequestData", &calls.WriteRequestData) &&
                          Resolve(library, "cupsFinishDocument", &calls.FinishDocument) &&
                          Resolve(library, "cupsCancelJob2", &calls.CancelJob2) &&
                          Resolve(library, "cupsLastError", &calls.LastError) &&
                          Resolve(library, "cupsSetPasswordCB2", &calls.SetPasswordCB2);
    if (!complete) {
      dlclose(library);
      return nullptr;
    }
    // The library stays loaded until the process ends.
    return &calls;
  }();
  return loaded;
}

CupsPrinter::~CupsPrinter() {
  if (job_id_ == 0) return;
  SigpipeHeld held;
  const bool finished =
      !broken_ && Successful(calls_->FinishDocument(CUPS_HTTP_DEFAULT, dest_->name));
  if (!finished) calls_->CancelJob2(CUPS_HTTP_DEFAULT, dest_->name, job_id_, 0);
  CloseJob();
}

int CupsPrinter::StartJob() {
  if (calls_ == nullptr) calls_ = SystemCups();
  if (calls_ == nullptr) return kNotReady;
  SigpipeHeld held;
  calls_->SetPasswordCB2(NoPassword, nullptr);
  // The user's default: LPDEST, PRINTER, lpoptions, then the server's default.
  dest_ = calls_->GetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (dest_ == nullptr) return kNotReady;
  job_id_ = calls_->CreateJob(CUPS_HTTP_DEFAULT, dest_->name, kJobTitle, dest_->num_options,
                              dest_->options);
  if (job_id_ == 0) {
    const int error = StartError(calls_->LastError());
    CloseJob();
    return error;
  }
  if (calls_->StartDocument(CUPS_HTTP_DEFAULT, dest_->name, job_id_, kDocumentName, CUPS_FORMAT_RAW,
                            1) != HTTP_STATUS_CONTINUE) {
    const int error = StartError(calls_->LastError());
    calls_->CancelJob2(CUPS_HTTP_DEFAULT, dest_->name, job_id_, 0);
    CloseJob();
    return error;
  }
  broken_ = false;
  return 0;
}

void CupsPrinter::CloseJob() {
  if (dest_ != nullptr) calls_->FreeDests(1, dest_);
  dest_ = nullptr;
  job_id_ = 0;
}

int CupsPrinter::EndLine() {
  std::string line;
  line.swap(line_);
  line += "\r\n";
  if (broken_) return kDeviceWriteFault;
  if (job_id_ == 0) {
    const int error = StartJob();
    if (error != 0) return error;
  }
  SigpipeHeld held;
  if (calls_->WriteRequestData(CUPS_HTTP_DEFAULT, line.data(), line.size()) !=
      HTTP_STATUS_CONTINUE) {
    broken_ = true;
    return kDeviceWriteFault;
  }
  return 0;
}

int CupsPrinter::FinishRun() {
  if (job_id_ == 0) {
    broken_ = false;
    return 0;
  }
  SigpipeHeld held;
  int result = 0;
  if (broken_) {
    calls_->CancelJob2(CUPS_HTTP_DEFAULT, dest_->name, job_id_, 0);
    result = kDeviceWriteFault;
  } else if (!Successful(calls_->FinishDocument(CUPS_HTTP_DEFAULT, dest_->name))) {
    result = kDeviceWriteFault;
  }
  broken_ = false;
  CloseJob();
  return result;
}

}  // namespace telvora
