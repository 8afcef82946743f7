// The printer stream. Lines are handed over whole; each result is 0, the run-time error
// number of the failure (152 not ready, 160 write fault, 162 general failure), or
// kPrintInterrupted.
#pragma once

#include <cstdint>
#include <string_view>

namespace telvora {

// A call gave up waiting on the printer because the program is to end (a hang-up, a
// termination or the break key).
constexpr int kPrintInterrupted = -1;

// What the last failed call met, beyond its error number: the user is told it in words.
enum class PrinterTrouble : uint8_t {
  Unknown,       // only the error number is known
  NoLibrary,     // the print library is not installed
  NoServer,      // the print server cannot be reached
  NoQueue,       // no print queue is set up, or none is the default
  NotAccepting,  // the queue does not accept jobs
  Busy,          // the print server is busy or shutting down
  NoAnswer,      // the print server did not answer in time
  Refused,       // the print server refused the job
  Broken,        // the job broke off while it was sent or finished
};

class Printer {
 public:
  virtual ~Printer() = default;
  // Appends bytes to the line being built; nothing reaches the device yet.
  virtual void Write(std::string_view bytes) = 0;
  // Closes the line with CR LF and hands it to the device.
  virtual int EndLine() = 0;
  // Ends one print run (a whole book, or one card) so that its pages come out now. After a
  // call of the run has failed, it drops the run instead: nothing of it is printed.
  virtual int FinishRun() = 0;
  // After a run has ended: a form feed of its own (byte 12 and CR LF) to a printer that
  // takes the bytes as they are; nothing to one whose runs end their last page anyway.
  virtual int FeedPage() = 0;
  // What the last call that failed met.
  virtual PrinterTrouble LastTrouble() const { return PrinterTrouble::Unknown; }
};

}  // namespace telvora
