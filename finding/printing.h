// Printed output: the six-line card of one entry and the form feed question.
#pragma once

#include <string_view>

#include "shell/program.h"

namespace telvora {

// Prints the card of the entry in slot CurrentSlot.
void PrintEntry(Program& p);
// Ends the print run, then asks "Do you want a Form Feed ?" and sends one on Y or y.
void AskFormFeed(Program& p);

// One printed line: `text`, the line end, and the run-time error stop on a failure (the
// break key or hang-up stop when the printer gave up for it). `line_number` goes into the
// error line (1 to 6 for the card lines, 0 for a form feed).
void PrintLine(Program& p, std::string_view text, int line_number);
// Byte 12 and a line end.
void PrintFormFeed(Program& p);

}  // namespace telvora
