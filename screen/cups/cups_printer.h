// The printer stream to the user's default CUPS destination: one raw job per print run.
#pragma once

#include <string>
#include <string_view>

#include "screen/printer.h"

namespace telvora {

class CupsPrinter : public Printer {
 public:
  CupsPrinter() = default;
  ~CupsPrinter() override;
  CupsPrinter(const CupsPrinter&) = delete;
  CupsPrinter& operator=(const CupsPrinter&) = delete;

  void Write(std::string_view bytes) override { line_ += bytes; }
  int EndLine() override;
  int FinishRun() override;

 private:
  std::string line_;
};

}  // namespace telvora
