// Whether the terminal really carries out the control strings that terminfo claims for it
// and whose absence would spoil the screen: one it ignores leaves the cursor short, and
// every relative move after it carries the error on. Terminfo cannot tell emulators under
// one TERM apart (rxvt-unicode as xterm-256color ignores `rep`), so the terminal is asked:
// each string is carried out where the first screen will overwrite it, and the terminal is
// asked where its cursor went. Pure: the codes and the answers are given.
//
// Proved: `rep` (the repeat), `hpa` and `vpa` (the absolute column and row). Not proved:
// the VT100's own moves (cup, cuf, cub, cuu, cud, cr, el), which every terminal that
// answers the question has; and `ech`, which moves no cursor, so no answer could show it.
#pragma once

#include <string>
#include <vector>

#include "platform/terminal/position_answers.h"
#include "platform/terminal/screen_writer.h"

namespace telvora {

// The codes the terminal has shown that it carries out.
struct ProvenCodes {
  bool repeat = false;
  bool column = false;
  bool row = false;
};

class CodesProbe {
 public:
  // The questions about the codes in `codes` that need proof, asked with `ask` (terminfo's
  // u7, ESC [ 6 n) on a window of `rows` x `columns`. None where there is no `ask`, or the
  // window is too small to ask in.
  CodesProbe(const TerminalCodes& codes, const std::string& ask, int rows, int columns);

  // The bytes to send: blanks in the terminal's default colours, moves and the questions;
  // empty where there is nothing to ask.
  const std::string& question() const { return question_; }
  int questions() const { return static_cast<int>(checks_.size()); }
  // What the answers (in the order of the questions; fewer where some never came) show.
  ProvenCodes Judge(const std::vector<CursorPosition>& answers) const;

 private:
  enum class Code { Repeat, Column, Row };
  struct Check {
    Code code;
    CursorPosition expected;
  };
  std::vector<Check> checks_;
  std::string question_;
};

// `codes` without the proved kinds of code that the terminal has not shown it carries out.
TerminalCodes WithoutUnproven(TerminalCodes codes, const ProvenCodes& proven);

}  // namespace telvora
