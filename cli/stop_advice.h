// The words under a run-time error's stop line: what failed and what to do about it, for a
// user without a manual at hand. The stop line itself stays as it is.
#pragma once

#include <optional>
#include <string>

namespace telvora {

struct StopPlaces {
  std::string book_dir;        // absolute
  std::string installed_help;  // the help file installed with the program; may be empty
  bool own_help = false;       // the book's directory holds a phone.hlp of its own
};

// "Runtime error 100 at 0102:0001." taken apart.
struct StopLineParts {
  int number;
  unsigned site;
  unsigned detail;
};
std::optional<StopLineParts> ParseStopLine(const std::string& stop_line);

// What the error number of a run-time error's stop line means ("the disk is full"); "" for
// any other line.
std::string StopCause(const std::string& stop_line);

// One plain line (no line end) for the stop line of a run-time error; "" for any other
// stop (the break key, a signal) and for none.
std::string StopAdvice(const std::string& stop_line, const StopPlaces& places);

}  // namespace telvora
