// A printer for tests: the bytes handed to the device are captured, and a line or the end
// of a run can be made to fail, once.
#pragma once

#include <string>
#include <string_view>

#include "screen/error_numbers.h"
#include "screen/printer.h"

namespace telvora {

class ScriptedPrinter : public Printer {
 public:
  void Write(std::string_view text) override { line_ += text; }
  int EndLine() override;
  int FinishRun() override;
  // Hands over a form feed line, as a raw printer's job of its own.
  int FeedPage() override;
  PrinterTrouble LastTrouble() const override { return trouble; }

  std::string bytes;     // everything handed to the device
  int runs = 0;          // print runs finished
  int lines = 0;         // lines handed over
  int fail_at_line = 0;  // when > 0, the line with this number fails with fail_code
  int fail_code = kDeviceWriteFault;
  // The result of the next FinishRun; the ones after it succeed.
  int finish_code = 0;
  PrinterTrouble trouble = PrinterTrouble::Unknown;  // what a failure met

 private:
  std::string line_;
};

}  // namespace telvora
