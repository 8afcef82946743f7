#include "finding/print_fault.h"

#include <algorithm>
#include <string_view>

namespace telvora {
namespace {

// The window: columns 6 to 75, its text from column 9, 64 characters wide.
constexpr int kLeft = 6, kRight = 75, kTextColumn = 9, kTextWidth = 64;
constexpr int kForeground = 15, kBackground = 4;
constexpr int kFrameStyle = 9;  // shadowed, like the questions' windows

// What failed and what to do, for the trouble the printer met. A '~' is a blank at which no
// line breaks, so that a command stays whole.
const char* TroubleWords(PrinterTrouble trouble) {
  switch (trouble) {
    case PrinterTrouble::NoLibrary:
      return "The printer is not ready: the CUPS library (package libcups2) is not installed. "
             "Install it, set up a print queue, and print again.";
    case PrinterTrouble::NoServer:
      return "The printer is not ready: no print server is running (CUPS, package cups). "
             "Start or install it, set up a print queue with lpadmin or the desktop's printer "
             "settings, and print again.";
    case PrinterTrouble::NoQueue:
      return "The printer is not ready: no print queue is set up, or the default one "
             "(lpoptions~-d, LPDEST or PRINTER) does not exist. Set one up with lpadmin or the "
             "desktop's printer settings, make it the default with lpoptions~-d~QUEUE, and "
             "print again.";
    case PrinterTrouble::NotAccepting:
      return "The printer is not ready: its queue does not accept jobs. Let it take them with "
             "cupsaccept~QUEUE (lpstat~-p shows the queues), and print again.";
    case PrinterTrouble::Busy:
      return "The printer is not ready: the print server is busy or shutting down. Wait a "
             "moment, then print again.";
    case PrinterTrouble::NoAnswer:
      return "The printer is not ready: the print server did not answer in time. See its "
             "state with lpstat~-t, then print again.";
    case PrinterTrouble::Refused:
      return "The print server refused the job (you may not be allowed to print there). See "
             "the state of the queues with lpstat~-t, then print again.";
    case PrinterTrouble::Broken:
      return "The printer stopped taking the job part-way: the queue was removed or the print "
             "server stopped. Check the queue with lpstat~-p, then print again.";
    case PrinterTrouble::Unknown:
      break;
  }
  return nullptr;
}

// The words for an error number alone, where the printer could tell no more.
const char* NumberWords(int number) {
  switch (number) {
    case kNotReady:
      return "The printer is not ready: no print queue is set up, none is the default, or the "
             "print server is not running. Set up a queue, make it the default with "
             "lpoptions~-d~QUEUE, and print again.";
    case kDeviceWriteFault:
      return TroubleWords(PrinterTrouble::Broken);
    default:
      return "Printing failed. Check the queue with lpstat~-p, then print again.";
  }
}

// `text` in lines of at most `width` characters, broken at blanks ('~' a blank that holds).
std::vector<std::string> Wrapped(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  std::string line;
  while (!text.empty()) {
    const size_t end = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(line);
  for (std::string& held : lines) std::replace(held.begin(), held.end(), '~', ' ');
  return lines;
}

std::string CardsSent(int sent, int cards, const PrintFault& fault) {
  std::string text =
      "Cards sent to the printer: " + std::to_string(sent) + " of " + std::to_string(cards);
  // Only a form feed after the run can fail once every card has gone.
  if (sent == cards && cards > 0 && fault.site == ErrorSite::PrintLine) {
    text += "; the form feed was not";
  }
  return text + ".";
}

}  // namespace

std::vector<std::string> PrintFaultLines(const PrintFault& fault, int sent, int cards) {
  const char* words = TroubleWords(fault.trouble);
  std::vector<std::string> lines = Wrapped(words ? words : NumberWords(fault.number), kTextWidth);
  lines.push_back("");
  lines.push_back(CardsSent(sent, cards, fault));
  lines.push_back("For reference: error " + ErrorReference(fault.number, fault.site, fault.detail) +
                  ".");
  return lines;
}

void ShowPrintFault(Program& p, const PrintFault& fault, int sent, int cards) {
  const std::vector<std::string> lines = PrintFaultLines(fault, sent, cards);
  // The frame, a blank row, the lines, a blank row, the key's row and the frame.
  const int height = static_cast<int>(lines.size()) + 5;
  const int top = (kRows - height) / 2 + 1;
  const int bottom = top + height - 1;
  Toolkit& tk = p.toolkit;
  tk.PushWindow(kLeft, top, kRight, bottom, kForeground, kBackground, kFrameStyle);
  int row = top + 2;
  for (const std::string& line : lines)
    tk.PutText(kTextColumn, row++, kForeground, kBackground, line);
  tk.PutCentered(bottom - 1, 14, kBackground, "Press Any Key to Continue");
  p.LastKey = p.console.ReadKey();
  tk.PopWindow();
}

}  // namespace telvora
