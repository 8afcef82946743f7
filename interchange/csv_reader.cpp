#include "interchange/csv_reader.h"

#include <array>
#include <unordered_map>

#include "interchange/text_parts.h"
#include "interchange/utf8_text.h"

namespace telvora {
namespace {

struct CsvRow {
  std::vector<std::string> fields;
  int line = 0;  // of its first character, from 1
};

// Counts a line end at `at` ('\n', '\r' alone or the '\n' of "\r\n" not yet counted).
bool EndsLine(std::string_view text, size_t at) {
  return text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'));
}

std::vector<CsvRow> ReadRows(std::string_view text, std::vector<std::string>* remarks) {
  std::vector<CsvRow> rows;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const size_t n = text.size();
  size_t i = 0;
  int line = 1;
  while (i < n) {
    if (text[i] == '\r' || text[i] == '\n') {  // an empty line is no row
      if (EndsLine(text, i)) ++line;
      ++i;
      continue;
    }
    CsvRow row;
    row.line = line;
    for (;;) {
      std::string field;
      if (i < n && text[i] == '"') {
        const int opened = line;
        ++i;
        bool closed = false;
        while (i < n) {
          if (text[i] == '"') {
            if (i + 1 < n && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            closed = true;
            break;
          }
          if (EndsLine(text, i)) ++line;
          field += text[i++];
        }
        if (!closed && remarks) {
          remarks->push_back(std::to_string(opened) + ": a quoted field not closed");
        }
      }
      // Unquoted text, or what follows a closing quote, up to the field's end, as written.
      while (i < n && text[i] != ',' && text[i] != '\r' && text[i] != '\n') field += text[i++];
      row.fields.push_back(std::move(field));
      if (i < n && text[i] == ',') {
        ++i;
        continue;
      }
      break;
    }
    if (i < n) {  // the line end
      ++line;
      if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
      ++i;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// A column name as compared: lower case, without blanks, '_', '-' or a leading '#'.
std::string ColumnKey(std::string_view name) {
  std::string key;
  for (char c : name) {
    if (c == ' ' || c == '\t' || c == '_' || c == '-') continue;
    if (c == '#' && key.empty()) continue;
    key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return key;
}

enum class Role {
  Name,
  First,
  Middle,
  Last,
  Street,
  Street2,
  City,
  State,
  Zip,
  HomePhone,
  MobilePhone,
  WorkPhone,
  Notes
};

// The three kinds of address columns, in the order they are taken: a row's address comes
// from the first kind it has anything in.
enum AddressKind { kHomeAddress, kAddress, kWorkAddress, kAddressKinds };

struct ColumnRole {
  Role role;
  AddressKind kind = kAddress;
};

// The column names this reader knows: this program's own, abook's and the common mail
// programs' exports.
const std::unordered_map<std::string, ColumnRole>& KnownColumns() {
  static const std::unordered_map<std::string, ColumnRole> known = [] {
    std::unordered_map<std::string, ColumnRole> k;
    auto add = [&k](std::initializer_list<const char*> keys, Role role,
                    AddressKind kind = kAddress) {
      for (const char* key : keys) k.emplace(key, ColumnRole{role, kind});
    };
    add({"name", "fullname", "displayname"}, Role::Name);
    add({"firstname", "givenname", "first"}, Role::First);
    add({"middlename", "additionalname", "middle"}, Role::Middle);
    add({"lastname", "familyname", "surname", "last"}, Role::Last);

    add({"street", "address", "address1", "streetaddress", "addressline1", "address1street"},
        Role::Street);
    add({"street2", "address2", "addressline2", "address1extendedaddress"}, Role::Street2);
    add({"city", "town", "locality", "address1city"}, Role::City);
    add({"state", "region", "province", "stateprovince", "address1region"}, Role::State);
    add({"zip", "zipcode", "postalcode", "postcode", "address1postalcode"}, Role::Zip);

    add({"homestreet", "homeaddress", "homeaddress1"}, Role::Street, kHomeAddress);
    add({"homestreet2", "homestreet3", "homeaddress2"}, Role::Street2, kHomeAddress);
    add({"homecity"}, Role::City, kHomeAddress);
    add({"homestate", "homeregion", "homeprovince"}, Role::State, kHomeAddress);
    add({"homezip", "homezipcode", "homepostalcode", "homepostcode"}, Role::Zip, kHomeAddress);

    add({"workstreet", "workaddress", "businessstreet", "businessaddress"}, Role::Street,
        kWorkAddress);
    add({"workstreet2", "workaddress2", "businessstreet2", "businessstreet3"}, Role::Street2,
        kWorkAddress);
    add({"workcity", "businesscity"}, Role::City, kWorkAddress);
    add({"workstate", "businessstate", "workregion", "businessregion"}, Role::State, kWorkAddress);
    add({"workzip", "workzipcode", "workpostalcode", "businesszip", "businesspostalcode"},
        Role::Zip, kWorkAddress);

    add({"homephone", "phone", "telephone", "phonenumber"}, Role::HomePhone);
    add({"mobilephone", "mobile", "mobilenumber", "cellphone", "cell"}, Role::MobilePhone);
    add({"workphone", "businessphone", "officephone"}, Role::WorkPhone);
    add({"notes", "note"}, Role::Notes);
    return k;
  }();
  return known;
}

bool IsBlank(const std::string& text) {
  return TrimBlanks(text).empty();
}

// Which column holds what: -1 where none does.
struct Columns {
  int name = -1, first = -1, middle = -1, last = -1;
  struct Address {
    int street = -1, city = -1, state = -1, zip = -1;
    std::vector<int> more_street;
  };
  std::array<Address, kAddressKinds> address;
  int home_phone = -1, mobile_phone = -1, work_phone = -1, notes = -1;
};

// Sets `slot` to `column` where it is free; false where the role was taken already.
bool Take(int* slot, int column) {
  if (*slot >= 0) return false;
  *slot = column;
  return true;
}

bool Assign(Columns* c, const ColumnRole& r, int column) {
  Columns::Address& a = c->address[r.kind];
  switch (r.role) {
    case Role::Name:
      return Take(&c->name, column);
    case Role::First:
      return Take(&c->first, column);
    case Role::Middle:
      return Take(&c->middle, column);
    case Role::Last:
      return Take(&c->last, column);
    case Role::Street:
      return Take(&a.street, column);
    case Role::Street2:
      a.more_street.push_back(column);
      return true;
    case Role::City:
      return Take(&a.city, column);
    case Role::State:
      return Take(&a.state, column);
    case Role::Zip:
      return Take(&a.zip, column);
    case Role::HomePhone:
      return Take(&c->home_phone, column);
    case Role::MobilePhone:
      return Take(&c->mobile_phone, column);
    case Role::WorkPhone:
      return Take(&c->work_phone, column);
    case Role::Notes:
      return Take(&c->notes, column);
  }
  return false;
}

class RowFields {
 public:
  explicit RowFields(const std::vector<std::string>& fields) : fields_(fields) {}
  // The field of `column`, blanks around it removed; "" for no column or a short row.
  std::string operator()(int column) const {
    if (column < 0 || static_cast<size_t>(column) >= fields_.size()) return {};
    return std::string(TrimBlanks(fields_[column]));
  }

 private:
  const std::vector<std::string>& fields_;
};

Contact ContactOfRow(const Columns& c, const RowFields& field) {
  Contact contact;
  contact.name = field(c.name);
  if (contact.name.empty()) {
    contact.name = Joined({field(c.first), field(c.middle), field(c.last)}, " ");
  }
  for (const Columns::Address& a : c.address) {
    std::string street = field(a.street);
    for (int more : a.more_street) street = Joined({street, field(more)}, ", ");
    const std::string city = field(a.city), state = field(a.state), zip = field(a.zip);
    if (street.empty() && city.empty() && state.empty() && zip.empty()) continue;
    contact.street = OneLine(street);
    contact.city = city;
    contact.state = state;
    contact.zip = zip;
    break;
  }
  contact.home_phone = field(c.home_phone);
  if (contact.home_phone.empty()) contact.home_phone = field(c.mobile_phone);
  contact.work_phone = field(c.work_phone);
  contact.notes = field(c.notes);
  return contact;
}

}  // namespace

std::vector<std::vector<std::string>> ReadCsvRows(std::string_view text,
                                                  std::vector<std::string>* remarks) {
  std::vector<std::vector<std::string>> rows;
  for (CsvRow& row : ReadRows(text, remarks)) rows.push_back(std::move(row.fields));
  return rows;
}

ContactsRead ContactsFromCsv(std::string_view text, const std::string& source) {
  ContactsRead out;
  std::vector<std::string> read_remarks;
  const std::vector<CsvRow> rows = ReadRows(text, &read_remarks);
  for (const std::string& remark : read_remarks) out.remarks.push_back(source + ":" + remark);
  if (rows.empty()) {
    out.remarks.push_back(source + ": no header row");
    return out;
  }

  const std::vector<std::string>& header = rows[0].fields;
  Columns columns;
  bool any_known = false;
  std::string ignored;
  for (size_t i = 0; i < header.size(); ++i) {
    const auto known = KnownColumns().find(ColumnKey(header[i]));
    if (known != KnownColumns().end() && Assign(&columns, known->second, static_cast<int>(i))) {
      any_known = true;
      continue;
    }
    const std::string shown = ShownText(TrimBlanks(header[i]));
    if (shown.empty()) continue;
    if (!ignored.empty()) ignored += ", ";
    ignored += shown;
  }
  if (!any_known) {
    out.remarks.push_back(source + ":" + std::to_string(rows[0].line) +
                          ": no column of the first row is one this book reads (is it a "
                          "header row?)");
    return out;
  }
  if (!ignored.empty()) out.remarks.push_back(source + ": columns ignored: " + ignored);

  int longer_rows = 0, first_longer = 0;
  for (size_t r = 1; r < rows.size(); ++r) {
    const CsvRow& row = rows[r];
    const std::string origin = source + ":" + std::to_string(row.line);
    bool longer = false;
    for (size_t i = header.size(); i < row.fields.size(); ++i) longer |= !IsBlank(row.fields[i]);
    if (longer && longer_rows++ == 0) first_longer = row.line;

    bool all_blank = true;
    for (size_t i = 0; i < row.fields.size() && i < header.size(); ++i) {
      all_blank = all_blank && IsBlank(row.fields[i]);
    }
    if (all_blank) continue;

    Contact contact = ContactOfRow(columns, RowFields(row.fields));
    bool replaced = false;
    for (std::string* f :
         {&contact.name, &contact.street, &contact.city, &contact.state, &contact.zip,
          &contact.home_phone, &contact.work_phone, &contact.notes}) {
      bool here = false;
      *f = ValidUtf8(*f, &here);
      replaced |= here;
    }
    if (replaced) out.remarks.push_back(origin + ": bytes that are not UTF-8 replaced by U+FFFD");
    if (contact.name.empty()) {
      out.remarks.push_back(origin + ": a row without a name");
      continue;
    }
    contact.origin = origin;
    out.contacts.push_back(std::move(contact));
  }
  if (longer_rows > 0) {
    out.remarks.push_back(source + ":" + std::to_string(first_longer) + ": " +
                          std::to_string(longer_rows) +
                          (longer_rows == 1 ? " row has" : " rows have") +
                          " more fields than the header; the extra ones ignored");
  }
  return out;
}

}  // namespace telvora
