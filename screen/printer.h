// The printer stream. Lines are handed over whole; each result is 0, the run-time error
// number of the failure (152 not ready, 160 write fault, 162 general failure), or
// kPrintInterrupted.
#pragma once

#include <string_view>

namespace telvora {

// A call gave up waiting on the printer because the program is to end (a hang-up, a
// termination or the break key).
constexpr int kPrintInterrupted = -1;

class Printer {
 public:
  virtual ~Printer() = default;
  // Appends bytes to the line being built; nothing reaches the device yet.
  virtual void Write(std::string_view bytes) = 0;
  // Closes the line with CR LF and hands it to the device.
  virtual int EndLine() = 0;
  // Ends one print run (a whole book, or one card) so that its pages come out now.
  virtual int FinishRun() = 0;
  // After a run has ended: a form feed of its own (byte 12 and CR LF) to a printer that
  // takes the bytes as they are; nothing to one whose runs end their last page anyway.
  virtual int FeedPage() = 0;
};

}  // namespace telvora
