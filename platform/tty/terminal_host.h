// The real host: the user's terminal through terminfo (keyboard, mouse, screen), the
// real clock and the terminal's bell, files in the book's directory and the printer.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/terminal/cell_look.h"
#include "screen/host.h"

namespace telvora {

class TerminalHost : public Host {
 public:
  // Takes over the terminal, or gives nullptr and a one-line reason when there is none
  // that can be used. Touches no file. File names are taken relative to `directory`;
  // `colours` as the user chose them.
  static std::unique_ptr<TerminalHost> Open(ScreenModel& screen, Printer& printer,
                                            const std::string& directory, ColourChoice colours,
                                            std::string* error);
  // Leaves the terminal as the user had it; `final_line` (a stop's line) stays visible.
  virtual void Close(std::string_view final_line) = 0;
  // Whether the program is to end: a hang-up or termination has arrived, or the break key
  // has been typed. Takes the input that has come, without waiting. For calls that wait on
  // something other than the terminal (the printer), so that they can give up.
  virtual bool EndWanted() = 0;
  // After Close: more text under the final line. Like the program's own output, it does
  // not hold the program up on a terminal that takes no output once a hang-up has come.
  virtual void WriteAfterClose(std::string_view text) = 0;
};

}  // namespace telvora
