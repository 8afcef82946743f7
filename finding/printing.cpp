#include "finding/printing.h"

#include <optional>
#include <string>

#include "screen/program_stop.h"
#include "shell/prompts.h"

namespace telvora {
namespace {

constexpr std::string_view kIndent = "                    ";  // columns 1 to 20
constexpr std::string_view kFormFeed = "\f";

std::string Value(const Entry& entry, Field field) {
  return entry.field(field).value();
}

// A printer call that gave up because the program is to end: the break key or the
// hang-up that ended its wait is among the events that have come, and ends the program as
// it does at a key read.
[[noreturn]] void StopAsInterrupted(Program& p) {
  while (std::optional<InputEvent> event = p.host.NextEvent(0)) {
    if (event->kind == EventKind::Character && event->code == kCtrlC) throw BreakStop();
    if (event->kind == EventKind::Hangup) break;
  }
  throw HangupStop();
}

void CheckPrinterResult(Program& p, int result, ErrorSite site, int line_number) {
  if (result == kPrintInterrupted) StopAsInterrupted(p);
  if (result != 0) throw PrintFault{result, site, line_number, p.host.Print().LastTrouble()};
}

// The run's job ends before the question, so that its pages come out while it waits.
void EndRun(Program& p) {
  CheckPrinterResult(p, p.host.Print().FinishRun(), ErrorSite::PrintFinish, 0);
}

void AskFormFeedAfterRun(Program& p) {
  p.console.ClearScreen();
  p.toolkit.PutCentered(12, 0, 2, "Do you want a Form Feed ?");
  ReadYesNo(p);
  p.console.ClearScreen();
  // The form feed counts as the line after the run.
  if (p.YesAnswer) CheckPrinterResult(p, p.host.Print().FeedPage(), ErrorSite::PrintLine, 0);
}

}  // namespace

void PrintLine(Program& p, std::string_view text, int line_number) {
  Printer& printer = p.host.Print();
  printer.Write(text);
  CheckPrinterResult(p, printer.EndLine(), ErrorSite::PrintLine, line_number);
}

void PrintFormFeed(Program& p) {
  PrintLine(p, kFormFeed, 0);
}

void PrintEntry(Program& p) {
  const Entry& e = p.CurrentEntry();
  const std::string indent(kIndent);
  PrintLine(p, "", 1);
  PrintLine(p, indent + "Name       " + Value(e, Field::Name), 2);
  PrintLine(p, indent + "Address    " + Value(e, Field::Street), 3);
  PrintLine(p, indent + "           " + AddressLineText(e), 4);
  PrintLine(p, indent + "Phone #    " + HomePhoneText(e) + "  Work: " + WorkPhoneText(e), 5);
  PrintLine(p, indent + "Notes      " + Value(e, Field::Notes), 6);
}

void AskFormFeed(Program& p) {
  EndRun(p);
  AskFormFeedAfterRun(p);
}

bool PrintRun(Program& p, int cards, void (*print_cards)(Program&)) {
  int sent = 0;
  try {
    print_cards(p);
    EndRun(p);
    sent = cards;
    AskFormFeedAfterRun(p);
    return true;
  } catch (const PrintFault& fault) {
    // What the failed run still holds is dropped; its own result tells nothing new.
    p.host.Print().FinishRun();
    ShowPrintFault(p, fault, sent, cards);
    return false;
  }
}

}  // namespace telvora
