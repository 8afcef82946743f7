// The parts of an entry a contact gives (Contact::given), compared with an entry of the
// book and set into it: how an import tells a contact the book has already from a changed
// one, and how --replace changes only what the file holds.
#pragma once

#include <string>
#include <vector>

#include "interchange/contact.h"
#include "store/entry.h"

namespace telvora {

// One part: its fields, from `first` to `last` in the entry's order (a number is three).
struct EntryPart {
  const char* what;  // as a report names it: "street", "home number"
  Field first, last;
};

// The parts `contact` gives, `made` being its entry (EntryFromContact): the notes also where
// a number none of this book's was kept in them. The name is no part: it is the same.
std::vector<EntryPart> PartsGiven(const Contact& contact, const Entry& made);

// The parts whose values differ between `book` and `file`, each told with the file's value:
// "home number differs (407-555-9999 in the file)", "street differs (\"2 Oak Ave\" in the
// file)", "notes differ (none in the file)".
std::vector<std::string> PartsDiffering(const Entry& book, const Entry& file,
                                        const std::vector<EntryPart>& parts);

// Sets each part's fields of `entry` to those of `from`; the other fields stay.
void SetParts(Entry& entry, const Entry& from, const std::vector<EntryPart>& parts);

}  // namespace telvora
