// A contact made into a book entry: text converted to code page 437 by iconv (with
// transliteration where a character has no code page 437 form), each field cut to its
// capacity, the numbers read as the Enter command reads them.
#pragma once

#include <string>
#include <vector>

#include "interchange/contact.h"
#include "store/entry.h"

namespace telvora {

struct EntryFromContactResult {
  Entry entry;
  // One line per value converted, cut or moved, for the report:
  // "name converted: Łódź -> Lodz", "street cut to 25 characters",
  // "home number +44 20 7946 0958 kept in the notes".
  std::vector<std::string> changes;
};

// A ten-digit number (or eleven starting with 1) fills area, exchange and line; seven digits
// take the area code 407; any other number is kept, as written, at the start of the notes
// where it fits, and reported.
EntryFromContactResult EntryFromContact(const Contact& contact);

}  // namespace telvora
