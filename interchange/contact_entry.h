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
  // One line per value converted, cut or moved, for the report, with what was stored:
  // "name converted to \"Lódz Ann\"", "street cut to 25 characters: \"...\"",
  // "city converted to \"??\" (no code page 437 form: 東京)",
  // "home number \"+44 20 7946 0958\" kept in the notes".
  std::vector<std::string> changes;
};

// A ten-digit number (or eleven starting with 1) fills area, exchange and line; seven digits
// take the area code 407; only the digits are counted. Any other number is kept, as written,
// at the start of the notes where it fits whole: "HOME WORK NOTES", one blank between the
// parts, the notes then cut to the field (and that reported). No default city or state.
EntryFromContactResult EntryFromContact(const Contact& contact);

}  // namespace telvora
