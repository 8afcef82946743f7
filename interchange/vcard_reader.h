// vCard 2.1, 3.0 and 4.0 as phones and mail programs write them: unfolded, decoded to UTF-8
// (QUOTED-PRINTABLE and CHARSET= of 2.1), each property kept whole so that a card can be
// written back with the properties this book does not hold left as they were.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interchange/contact.h"

namespace telvora {

struct VCardParameter {
  std::string name;                 // upper case: "TYPE"; a 2.1 bare "HOME" is TYPE=HOME
  std::vector<std::string> values;  // "TYPE=HOME,VOICE" and "TYPE=home;TYPE=voice" alike
};

struct VCardProperty {
  std::string group;  // "item1" of "item1.TEL", else ""
  std::string name;   // upper case: "TEL"
  std::vector<VCardParameter> parameters;
  // The value in UTF-8 after unfolding, QUOTED-PRINTABLE and CHARSET; backslash escapes are
  // still in place (N and ADR are split on unescaped ';' by SplitVCardValue).
  std::string value;
  // The content line as the file had it, unfolded, without its line end: written back as it
  // was where the property is not one this book holds.
  std::string line;

  // True when a TYPE value (any case, either style) is `type` ("home", "work", "cell").
  bool HasType(std::string_view type) const;
};

struct VCard {
  std::string version;                    // "2.1", "3.0", "4.0"; "" where the card names none
  std::vector<VCardProperty> properties;  // BEGIN, VERSION and END excluded
  int line = 0;                           // of BEGIN:VCARD, from 1

  // The first property named `name` (upper case), or nullptr.
  const VCardProperty* Find(std::string_view name) const;
};

struct VCardsRead {
  std::vector<VCard> cards;
  std::vector<std::string> remarks;  // "LINE: ..." for what could not be used
};

// Every card of `text` (a file of many; anything outside BEGIN:VCARD ... END:VCARD is
// ignored). Never throws on bad input: a broken card is a remark.
VCardsRead ReadVCards(std::string_view text);

// A text value with its escapes undone (\n, \N, \, \; \\).
std::string UnescapeVCardValue(std::string_view value);
// A structured value (N, ADR) split at unescaped ';', each part unescaped.
std::vector<std::string> SplitVCardValue(std::string_view value);

// The parts this book holds: the name from FN (else N as "Given Family"), the first home
// address (else the first), the home number from the first TEL typed home, untyped or cell,
// the work number from the first typed work, the NOTE. `source` prefixes each origin and
// remark ("FILE").
ContactsRead ContactsFromVCards(std::string_view text, const std::string& source);

}  // namespace telvora
