/*
 * Gathers a line's bytes, which EndLine discards, returning 152.
 */
#include "screen/cups/cups_printer.h"

namespace telvora {

CupsPrinter::~CupsPrinter() = default;

int CupsPrinter::EndLine() {
  line_.clear();
  return 152;
}

int CupsPrinter::FinishRun() {
  return 0;
}

}  // namespace telvora
