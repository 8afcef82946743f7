// A contact made into a book entry: text converted to code page 437 (cp437_text.h: romanised
// where a character has no code page 437 form), each field cut to its capacity, the numbers
// read as the Enter command reads them.
#pragma once

#include <string>
#include <vector>

#include "interchange/contact.h"
#include "store/entry.h"

namespace telvora {

struct EntryFromContactResult {
  Entry entry;
  // One line per value converted, cut or moved, for the report, with what was stored:
  // "name converted to \"Lódz Ann\"", "name romanised to \"Wang Xiao Ming\"",
  // "street cut to 25 characters: \"...\"", "city romanised to \"Dong Jing\"",
  // "name converted to \"? Ann\" (no code page 437 form: 😀)",
  // "+44 20 7946 0958: not a North American number, kept in the notes".
  std::vector<std::string> changes;
  // True where the name is the Latin reading of one in another script (王小明 is
  // "Wang Xiao Ming"): the card's own name is not the book's.
  bool name_romanised = false;
  // Where a text wanted romanising but ICU could not be loaded: why, for the report to say
  // once; else empty.
  std::string romaniser_missing;
};

// A number of the North American plan (ReadPlanNumber) fills area, exchange and line, its
// extension going to the notes as "x123"; any other number is kept, as written, in the
// notes. Either goes at the start of the notes where it fits whole beside the contact's own
// notes, home first, one blank between the parts; what does not fit is left out. Each is
// reported ("+45 20 12 34 56: not a North American number, kept in the notes", "407-555-0100
// x12: extension x12 left out: no room"), and so are the contact's numbers_left_out. No
// default city or state.
EntryFromContactResult EntryFromContact(const Contact& contact);

}  // namespace telvora
