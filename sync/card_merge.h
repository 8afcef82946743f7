// The book's version of a contact written over the card a vdir holds for it: only what the
// book holds (FN and N, the address used, the numbers used for home and work, NOTE) is
// rewritten, and only where the book's value differs from the card's; REV is then renewed.
// Every other line of the file (UID, EMAIL, PHOTO, further numbers, BDAY, X- properties,
// groups and their labels) is kept byte for byte.
#pragma once

#include <string>
#include <string_view>

#include "store/entry.h"

namespace telvora {

// `card`: the file's bytes (its first vCard is merged; anything else is kept). `rev`: the
// new REV value (VCardTimestamp). Where the book's fields equal the card's as the book
// would hold them (EntryFromContact), `card` comes back unchanged: a name the book holds in
// another form keeps the card's FN and N. Where the file holds no card at all, a new one
// (VCardOf) is given.
std::string MergeEntryIntoCard(std::string_view card, const Entry& entry, const std::string& rev);

// The first card's UID, unescaped; "" where it has none.
std::string CardUid(std::string_view card);

}  // namespace telvora
