/*
 * Gathers text into lines, captures the finished ones and fails on request.
 */
#include "platform/scripted/scripted_printer.h"

namespace telvora {

int ScriptedPrinter::EndLine() {
  line_ += "\r\n";
  ++lines;
  if (fail_at_line > 0 && lines == fail_at_line) {
    line_.clear();
    return fail_code;
  }
  bytes += line_;
  line_.clear();
  return 0;
}

int ScriptedPrinter::FeedPage() {
  line_ = "\f";
  // The form feed counts as a line, so fail_at_line can hit it.
  return EndLine();
}

int ScriptedPrinter::FinishRun() {
  ++runs;
  const int result = finish_code;
  finish_code = 0;
  return result;
}

}  // namespace telvora
