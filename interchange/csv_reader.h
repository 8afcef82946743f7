// CSV (RFC 4180: quoted fields, doubled quotes, line ends inside quotes, CRLF or LF) with a
// header row whose column names say what each column holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interchange/contact.h"

namespace telvora {

// The rows of `text`, each a list of fields (UTF-8 as written; a UTF-8 byte-order mark at
// the start is dropped). `remarks` gets "LINE: ..." for an unterminated quote.
std::vector<std::vector<std::string>> ReadCsvRows(std::string_view text,
                                                  std::vector<std::string>* remarks);

// The contacts of a CSV file: this program's own column names (name, street, city, state,
// zip, home_phone, work_phone, notes) and the common ones (Name / Full Name or First Name +
// Last Name, Street / Address, City, State / Region, Zip / Postal Code, Home Phone,
// Work Phone / Business Phone, Notes), matched without regard to case, blanks or '_'.
// Other columns are named once in a remark. `source` prefixes each origin ("FILE:ROW's LINE").
ContactsRead ContactsFromCsv(std::string_view text, const std::string& source);

}  // namespace telvora
