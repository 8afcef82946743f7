// The printer stream. Lines are handed over whole; each result is 0 or the run-time
// error number of the failure (152 not ready, 160 write fault, 162 general failure).
#pragma once

#include <string_view>

namespace telvora {

class Printer {
 public:
  virtual ~Printer() = default;
  // Appends bytes to the line being built; nothing reaches the device yet.
  virtual void Write(std::string_view bytes) = 0;
  // Closes the line with CR LF and hands it to the device.
  virtual int EndLine() = 0;
  // Ends one print run (a whole book, or one card) so that its pages come out now.
  virtual int FinishRun() = 0;
};

}  // namespace telvora
