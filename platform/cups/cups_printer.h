// The printer stream to the user's default CUPS destination: one raw job per print run.
// libcups is loaded only when the first job starts, so a run that never prints does not
// pay for it (it pulls in some thirty shared libraries).
#pragma once

#include <cups/cups.h>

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
};

// The calls from the system's libcups.so.2, loaded on first use; nullptr when it is missing.
const CupsCalls* SystemCups();

class CupsPrinter : public Printer {
 public:
  // `calls` replaces the system library (for tests); nullptr loads it when needed.
  explicit CupsPrinter(const CupsCalls* calls = nullptr) : calls_(calls) {}
  // A job still open is finished, so that what was handed over gets printed.
  ~CupsPrinter() override;
  CupsPrinter(const CupsPrinter&) = delete;
  CupsPrinter& operator=(const CupsPrinter&) = delete;

  void Write(std::string_view bytes) override { line_ += bytes; }
  // Starts the run's job with its first line, then hands each complete line over.
  int EndLine() override;
  // Finishes the job, if one was started.
  int FinishRun() override;

 private:
  int StartJob();
  void CloseJob();

  const CupsCalls* calls_;
  std::string line_;
  cups_dest_t* dest_ = nullptr;
  int job_id_ = 0;
  bool broken_ = false;  // a line was refused; the job cannot be finished
};

}  // namespace telvora
