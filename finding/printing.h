// Printed output: the six-line card of one entry and the form feed question.
#pragma once

#include <string_view>

#include "shell/program.h"

namespace telvora {

// Prints the card of the entry in slot CurrentSlot.
void PrintEntry(Program& p);
// Asks "Do you want a Form Feed ?", sends one on Y or y, and ends the print run.
void AskFormFeed(Program& p);

// One printed line: `text`, the line end, and the run-time error stop on a failure.
// `line_number` goes into the error line (1 to 6 for the card lines, 0 for a form feed).
void PrintLine(Program& p, std::string_view text, int line_number);
// Byte 12 and a line end.
void PrintFormFeed(Program& p);

}  // namespace telvora
