// Printed output: the six-line card of one entry, the form feed question, and a print run
// whose printer faults are told in a window (print_fault.h) while the program goes on.
#pragma once

#include <string_view>

#include "finding/print_fault.h"
#include "shell/program.h"

namespace telvora {

// One print run of `cards` cards: `print_cards`, then AskFormFeed. A printer fault ends the
// run, its job dropped, and shows in a window what failed and what to do until a key is
// pressed; the result is false then. The break key or a hang-up while the printer waits
// ends the program.
bool PrintRun(Program& p, int cards, void (*print_cards)(Program&));

// Prints the card of the entry in slot CurrentSlot.
void PrintEntry(Program& p);
// Ends the print run, then asks "Do you want a Form Feed ?" and sends one on Y or y.
void AskFormFeed(Program& p);

// One printed line: `text` and the line end. A failure throws PrintFault (the break key or
// hang-up stop when the printer gave up for it). `line_number` goes into the fault's
// reference (1 to 6 for the card lines, 0 for a form feed).
void PrintLine(Program& p, std::string_view text, int line_number);
// Byte 12 and a line end.
void PrintFormFeed(Program& p);

}  // namespace telvora
