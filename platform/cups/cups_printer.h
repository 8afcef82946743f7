// The printer stream to the user's default CUPS destination: one job per print run, in the
// form the destination takes. A raw queue gets the code page 437 bytes as they are; any
// other queue (a driver, a driverless printer, a PDF queue) gets the same text as UTF-8
// text/plain, which CUPS's filters render for the printer.
//
// Every call to the scheduler has a time limit, and gives up early once the program is to
// end. libcups is loaded only when the first job starts, so a run that never prints does
// not pay for it (it pulls in some thirty shared libraries).
#pragma once

#include <cups/cups.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "screen/printer.h"

namespace telvora {

// The libcups calls the printer makes, with the library's own signatures.
struct CupsCalls {
  decltype(&::cupsGetNamedDest) GetNamedDest;
  decltype(&::cupsFreeDests) FreeDests;
  decltype(&::cupsCreateJob) CreateJob;
  decltype(&::cupsStartDocument) StartDocument;
  decltype(&::cupsWriteRequestData) WriteRequestData;
  decltype(&::cupsFinishDocument) FinishDocument;
  decltype(&::cupsCancelJob2) CancelJob2;
  decltype(&::cupsLastError) LastError;
  decltype(&::cupsSetPasswordCB2) SetPasswordCB2;
  decltype(&::cupsServer) Server;
  decltype(&::ippPort) Port;
  decltype(&::cupsEncryption) Encryption;
  decltype(&::httpConnect2) Connect;
  decltype(&::httpSetTimeout) SetTimeout;
  decltype(&::httpClose) Close;
};

// The calls from the system's libcups.so.2, loaded on first use; nullptr when it is missing.
const CupsCalls* SystemCups();

// How long the printer waits for the scheduler.
struct CupsLimits {
  int connect_ms = 3000;  // to reach the scheduler
  // One try at reaching it: short, so that the program can end between tries.
  int connect_step_ms = 500;
  int request_ms = 3000;  // for each call on it (a look-up, a request, a write)
  int poll_ms = 100;      // how often a wait looks whether the program is to end
};

class CupsPrinter : public Printer {
 public:
  // True once the program is to end (a hang-up, termination, the break key).
  using Interrupted = std::function<bool()>;

  // `calls` replaces the system library (for tests); nullptr loads it when needed.
  explicit CupsPrinter(const CupsCalls* calls = nullptr, CupsLimits limits = CupsLimits())
      : calls_(calls), limits_(limits) {}
  // A job still open is finished, so that what was handed over gets printed; after a call
  // that gave up, it is dropped instead.
  ~CupsPrinter() override;
  CupsPrinter(const CupsPrinter&) = delete;
  CupsPrinter& operator=(const CupsPrinter&) = delete;

  // From now on every wait on the scheduler ends early once `interrupted` holds, and the
  // call returns kPrintInterrupted. It must stay callable as long as the printer.
  void SetInterrupted(Interrupted interrupted) { interrupted_ = std::move(interrupted); }

  void Write(std::string_view bytes) override { line_ += bytes; }
  // Starts the run's job with its first line, then hands each complete line over.
  int EndLine() override;
  // Finishes the job, if one was started.
  int FinishRun() override;
  // A job of byte 12 and CR LF to a raw queue; nothing to a queue that takes text.
  int FeedPage() override;
  PrinterTrouble LastTrouble() const override { return trouble_; }

 private:
  enum class Form { Raw, Text };
  // Why the last call on the scheduler gave up, if it did.
  enum class GaveUp { No, TimeLimit, Interrupted };

  // Reaches the scheduler and looks up the default destination and its form.
  int OpenDestination();
  // Creates the job on the destination and starts its one document.
  int BeginJob();
  // Sends one line of the job in its form.
  int Send(std::string_view line);
  // The job cancelled where the scheduler still answers, then the connection closed.
  void Abandon();
  // The connection and the destination let go.
  void CloseJob();
  // Starts the time limit of one call on the scheduler.
  void StartCall(int limit_ms);
  // Whether the program is to end; once true, it stays true.
  bool Ending();
  // Whether the call under way is to give up: the program is to end, or its time is up.
  bool ShouldGiveUp();
  // The error number of a call that failed: why it gave up, if it did, else `otherwise`;
  // the trouble it met is kept for LastTrouble.
  int Failure(int otherwise, PrinterTrouble why);
  // libcups's timeout callback: 1 to wait on, 0 to give up.
  static int KeepWaiting(http_t* http, void* printer);

  const CupsCalls* calls_;
  CupsLimits limits_;
  Interrupted interrupted_;
  std::string line_;
  http_t* http_ = nullptr;
  cups_dest_t* dest_ = nullptr;
  Form form_ = Form::Raw;
  int job_id_ = 0;
  bool broken_ = false;  // a line was refused; the job cannot be finished
  GaveUp gave_up_ = GaveUp::No;
  PrinterTrouble trouble_ = PrinterTrouble::Unknown;
  std::chrono::steady_clock::time_point deadline_;
};

}  // namespace telvora
