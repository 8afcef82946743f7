// The book's entries as text for other address books: vCard 3.0 (RFC 2426) and CSV
// (RFC 4180), both UTF-8 with CRLF line ends. Pure functions: entries in, text out.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "store/entry.h"

namespace telvora {

// A text value of a vCard property: backslash, comma, semicolon and line ends escaped.
std::string EscapeVCardText(std::string_view utf8);
// One content line (without its line end) folded so that no line exceeds 75 octets, CRLF
// between the parts and a blank at the start of each continuation; a UTF-8 sequence is
// never cut. Ends with CRLF.
std::string FoldVCardLine(std::string_view line);

// The family and given names of a name: "Family, Given" as written, any other name split
// at its last blank (a name of one word is all family name).
struct NameParts {
  std::string family;
  std::string given;
};
NameParts SplitName(std::string_view name);

// "(407) 555-0100"; "" for a number with no digit in any part.
std::string PhoneNumberText(const Entry& entry, bool work);

// Of each entry, its place among the entries of its name before it: 0 for the first of a
// name, 1 for the second, ...
std::vector<int> NamePlaces(const std::vector<Entry>& entries);

// The entry's UID: "telvora-" and the FNV-1a 64-bit hash of its name's bytes in 16 hex
// digits, then "-2", "-3" ... for the second, third ... entry of that name (`place` 1, 2
// ...), so that each entry has one of its own that stays the same for as long as the names
// do, and the first keeps the UID that a name alone gave.
std::string VCardUid(const Entry& entry, int place = 0);

// The place that gives `uid` as the UID of `entry` (VCardUid(entry, place) == uid): 0 for
// "telvora-<hash>", 1 for "telvora-<hash>-2" ...; -1 for any other UID (another name's
// hash, another program's, a suffix this program never writes such as "-1" or "-02").
int VCardUidPlace(const Entry& entry, std::string_view uid);

// "20261223T225100Z"
std::string VCardTimestamp(std::time_t when);

// One card; `rev` is the REV value (VCardTimestamp), `place` the entry's among those of its
// name (NamePlaces).
std::string VCardOf(const Entry& entry, const std::string& rev, int place = 0);
// The cards of `entries`, in their order, each with its place among them.
std::string VCardsOf(const std::vector<Entry>& entries, std::time_t now);

// A CSV field, quoted where it holds a comma, a quote, a line end or an outer blank.
std::string CsvField(std::string_view utf8);
// The header row and one row per entry.
std::string CsvOf(const std::vector<Entry>& entries);

}  // namespace telvora
