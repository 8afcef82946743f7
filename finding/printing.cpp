#include "finding/printing.h"

#include <string>

#include "shell/prompts.h"
#include "store/run_error.h"

namespace telvora {
namespace {

constexpr std::string_view kIndent = "                    ";  // columns 1 to 20
constexpr std::string_view kFormFeed = "\f";

std::string Value(const Entry& entry, Field field) {
  return entry.field(field).value();
}

}  // namespace

void PrintLine(Program& p, std::string_view text, int line_number) {
  Printer& printer = p.host.Print();
  printer.Write(text);
  const int result = printer.EndLine();
  if (result != 0) RunTimeError(result, ErrorSite::PrintLine, line_number);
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
  p.console.ClearScreen();
  p.toolkit.PutCentered(12, 0, 2, "Do you want a Form Feed ?");
  ReadYesNo(p);
  p.console.ClearScreen();
  if (p.YesAnswer) PrintFormFeed(p);
  // The run ends here, so that its pages come out while the program goes on.
  const int result = p.host.Print().FinishRun();
  if (result != 0) RunTimeError(result, ErrorSite::PrintFinish, 0);
}

}  // namespace telvora
