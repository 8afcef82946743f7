// A telephone number as another address book writes it, read by the North American
// numbering plan and never guessed: area, exchange and line only where it is one.
#pragma once

#include <string>
#include <string_view>

namespace telvora {

struct PlanNumber {
  bool valid = false;  // a number of the plan: area, exchange and line are set
  std::string area, exchange, line;
  std::string extension;  // its digits ("123" of "x123", "ext. 123", ";ext=123"), or ""
  std::string written;    // as written, blanks around it removed
};

// Ten digits whose area and exchange start with 2 to 9, optionally led by 1, +1, 001 or
// 011 1, with blanks, '-', '.', '/' and parentheses between them; seven such digits (the
// exchange first) take the area code 407 as the Enter command gives it. A leading "tel:"
// and an extension at the end are taken off first. Anything else (another country code
// after +, 00 or 011; letters; too few or too many digits) is not valid.
PlanNumber ReadPlanNumber(std::string_view written);

}  // namespace telvora
