#include "platform/cups/cups_printer.h"

#include <dlfcn.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <ctime>

#include "screen/cp437.h"
#include "screen/error_numbers.h"

namespace telvora {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kJobTitle = "telvora";
constexpr const char* kDocumentName = "cards";
// What the scheduler calls a queue without a driver: it hands each job's bytes to the
// device unchanged.
constexpr std::string_view kRawModel = "Local Raw Printer";
// The line the program prints for a form feed.
constexpr std::string_view kFormFeedLine = "\f";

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
struct Refusal {
  int number;
  PrinterTrouble trouble;
};
Refusal StartRefusal(ipp_status_t status) {
  switch (status) {
    case IPP_STATUS_ERROR_NOT_FOUND:
      return {kNotReady, PrinterTrouble::NoQueue};
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
      return {kNotReady, PrinterTrouble::NotAccepting};
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_BUSY:
      return {kNotReady, PrinterTrouble::Busy};
    default:
      return {kGeneralFailure, PrinterTrouble::Refused};
  }
}

std::string_view OptionOf(const cups_dest_t& dest, std::string_view name) {
  for (int i = 0; i < dest.num_options; ++i) {
    if (name == dest.options[i].name) return dest.options[i].value;
  }
  return {};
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
                          Resolve(library, "cupsSetPasswordCB2", &calls.SetPasswordCB2) &&
                          Resolve(library, "cupsServer", &calls.Server) &&
                          Resolve(library, "ippPort", &calls.Port) &&
                          Resolve(library, "cupsEncryption", &calls.Encryption) &&
                          Resolve(library, "httpConnect2", &calls.Connect) &&
                          Resolve(library, "httpSetTimeout", &calls.SetTimeout) &&
                          Resolve(library, "httpClose", &calls.Close);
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
  if (http_ == nullptr) return;
  SigpipeHeld held;
  if (job_id_ != 0 && !broken_ && !Ending()) {
    StartCall(limits_.request_ms);
    if (Successful(calls_->FinishDocument(http_, dest_->name))) {
      CloseJob();
      return;
    }
  }
  Abandon();
}

bool CupsPrinter::Ending() {
  if (gave_up_ == GaveUp::Interrupted) return true;
  if (interrupted_ && interrupted_()) gave_up_ = GaveUp::Interrupted;
  return gave_up_ == GaveUp::Interrupted;
}

bool CupsPrinter::ShouldGiveUp() {
  if (Ending()) return true;
  if (Clock::now() >= deadline_) gave_up_ = GaveUp::TimeLimit;
  return gave_up_ != GaveUp::No;
}

int CupsPrinter::KeepWaiting(http_t*, void* printer) {
  return static_cast<CupsPrinter*>(printer)->ShouldGiveUp() ? 0 : 1;
}

void CupsPrinter::StartCall(int limit_ms) {
  if (gave_up_ == GaveUp::TimeLimit) gave_up_ = GaveUp::No;
  deadline_ = Clock::now() + milliseconds(limit_ms);
}

int CupsPrinter::Failure(int otherwise, PrinterTrouble why) {
  switch (gave_up_) {
    case GaveUp::Interrupted:
      return kPrintInterrupted;
    case GaveUp::TimeLimit:
      trouble_ = PrinterTrouble::NoAnswer;
      return kNotReady;
    case GaveUp::No:
      break;
  }
  trouble_ = why;
  return otherwise;
}

int CupsPrinter::OpenDestination() {
  if (calls_ == nullptr) calls_ = SystemCups();
  if (calls_ == nullptr) return Failure(kNotReady, PrinterTrouble::NoLibrary);
  calls_->SetPasswordCB2(NoPassword, nullptr);
  // The scheduler the user's client set-up names: CUPS_SERVER, client.conf, else the local one.
  const std::string server = calls_->Server();
  const int port = calls_->Port();
  const http_encryption_t encryption = calls_->Encryption();
  StartCall(limits_.connect_ms);
  while (http_ == nullptr) {
    if (ShouldGiveUp()) return Failure(kNotReady, PrinterTrouble::NoServer);
    const auto left = std::chrono::duration_cast<milliseconds>(deadline_ - Clock::now());
    const int step_ms =
        static_cast<int>(std::clamp<long long>(left.count(), 1, limits_.connect_step_ms));
    const auto tried = Clock::now();
    int cancel = 0;
    http_ =
        calls_->Connect(server.c_str(), port, nullptr, AF_UNSPEC, encryption, 1, step_ms, &cancel);
    // Refused or unreachable at once: another try would fare no better.
    if (http_ == nullptr && Clock::now() - tried < milliseconds(step_ms)) {
      return Failure(kNotReady, PrinterTrouble::NoServer);
    }
  }
  calls_->SetTimeout(http_, limits_.poll_ms / 1000.0, KeepWaiting, this);
  // The user's default: LPDEST, PRINTER, lpoptions, then the server's default.
  StartCall(limits_.request_ms);
  dest_ = calls_->GetNamedDest(http_, nullptr, nullptr);
  if (dest_ == nullptr) {
    const int error = Failure(kNotReady, PrinterTrouble::NoQueue);
    CloseJob();
    return error;
  }
  form_ = OptionOf(*dest_, "printer-make-and-model") == kRawModel ? Form::Raw : Form::Text;
  return 0;
}

int CupsPrinter::BeginJob() {
  StartCall(limits_.request_ms);
  job_id_ = calls_->CreateJob(http_, dest_->name, kJobTitle, dest_->num_options, dest_->options);
  if (job_id_ == 0) {
    const Refusal refusal = StartRefusal(calls_->LastError());
    const int error = Failure(refusal.number, refusal.trouble);
    CloseJob();
    return error;
  }
  StartCall(limits_.request_ms);
  const char* format = form_ == Form::Raw ? CUPS_FORMAT_RAW : CUPS_FORMAT_TEXT;
  if (calls_->StartDocument(http_, dest_->name, job_id_, kDocumentName, format, 1) !=
      HTTP_STATUS_CONTINUE) {
    const Refusal refusal = StartRefusal(calls_->LastError());
    const int error = Failure(refusal.number, refusal.trouble);
    Abandon();
    return error;
  }
  broken_ = false;
  return 0;
}

int CupsPrinter::Send(std::string_view line) {
  std::string bytes;
  if (form_ == Form::Raw) {
    bytes.assign(line);
    bytes += "\r\n";
  } else if (line == kFormFeedLine) {
    // A new page; a line end after it would leave the page's first line empty.
    bytes.assign(line);
  } else {
    bytes = Cp437ToUtf8(line);
    bytes += '\n';
  }
  StartCall(limits_.request_ms);
  if (calls_->WriteRequestData(http_, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE) {
    broken_ = true;
    const int error = Failure(kDeviceWriteFault, PrinterTrouble::Broken);
    if (gave_up_ != GaveUp::No) Abandon();  // the rest of the run is refused all the same
    return error;
  }
  return 0;
}

void CupsPrinter::Abandon() {
  // After a call that gave up, the connection may be in the middle of a request: it is
  // closed, and the scheduler drops the unfinished job.
  if (job_id_ != 0 && gave_up_ == GaveUp::No) {
    StartCall(limits_.request_ms);
    calls_->CancelJob2(http_, dest_->name, job_id_, 0);
  }
  CloseJob();
}

void CupsPrinter::CloseJob() {
  if (dest_ != nullptr) calls_->FreeDests(1, dest_);
  dest_ = nullptr;
  if (http_ != nullptr) calls_->Close(http_);
  http_ = nullptr;
  job_id_ = 0;
}

int CupsPrinter::EndLine() {
  std::string line;
  line.swap(line_);
  SigpipeHeld held;
  if (Ending()) return kPrintInterrupted;
  if (broken_) return kDeviceWriteFault;
  if (job_id_ == 0) {
    if (const int error = OpenDestination()) return error;
    if (const int error = BeginJob()) return error;
  }
  return Send(line);
}

int CupsPrinter::FinishRun() {
  if (job_id_ == 0) {
    broken_ = false;
    return 0;
  }
  SigpipeHeld held;
  int result = 0;
  if (broken_) {
    result = Failure(kDeviceWriteFault, PrinterTrouble::Broken);
    Abandon();
  } else if (Ending()) {
    result = kPrintInterrupted;
    Abandon();
  } else {
    StartCall(limits_.request_ms);
    const bool finished = Successful(calls_->FinishDocument(http_, dest_->name));
    if (!finished) result = Failure(kDeviceWriteFault, PrinterTrouble::Broken);
    CloseJob();
  }
  broken_ = false;
  return result;
}

int CupsPrinter::FeedPage() {
  SigpipeHeld held;
  if (Ending()) return kPrintInterrupted;
  if (job_id_ != 0) return Send(kFormFeedLine);  // a run still open takes it as a line
  if (const int error = OpenDestination()) return error;
  if (form_ == Form::Text) {
    CloseJob();
    return 0;
  }
  if (const int error = BeginJob()) return error;
  if (const int error = Send(kFormFeedLine)) return error;
  return FinishRun();
}

}  // namespace telvora
