// Which of a contact's telephone numbers the book takes: one home and one work number, by
// what the card or the row says each number is for; the rest are named for the report.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interchange/contact.h"

namespace telvora {

// What a number is for. A number with none of these is untyped (or typed voice only).
struct NumberKinds {
  bool home = false, work = false, mobile = false, fax = false, pager = false, other = false;
};

struct TypedNumber {
  std::string written;
  NumberKinds kinds;
};

// The kinds a label names, as mail programs and phones write them ("Mobile", "Work Fax",
// "_$!<HomeFAX>!$_", "* Home", "iPhone", "Other"); none for a label of the user's own.
NumberKinds KindsOfLabel(std::string_view label);

// Sets the contact's home number to the first typed home, else the first untyped, else the
// first mobile; its work number to the first typed work; a fax, pager or other number is
// never taken. Every other number that is not blank is named in `numbers_left_out`, with
// its kinds: "555 0199 (work fax)", "555 0101 (no type)".
void ChooseNumbers(const std::vector<TypedNumber>& numbers, Contact* contact);

}  // namespace telvora
