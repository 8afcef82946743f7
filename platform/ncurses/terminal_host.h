// The real host: the user's terminal through ncursesw (keyboard, mouse, screen), the
// real clock and the terminal's bell, files in the working directory and the printer.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "screen/host.h"

namespace telvora {

class TerminalHost : public Host {
 public:
  // Takes over the terminal, or gives nullptr and a one-line reason when there is none
  // that can be used. Touches no file.
  static std::unique_ptr<TerminalHost> Open(ScreenModel& screen, Printer& printer,
                                            std::string* error);
  // Leaves the terminal as the user had it; `final_line` (a stop's line) stays visible.
  virtual void Close(std::string_view final_line) = 0;
  // After Close: more text under the final line. Like the program's own output, it does
  // not hold the program up on a terminal that takes no output once a hang-up has come.
  virtual void WriteAfterClose(std::string_view text) = 0;
};

}  // namespace telvora
