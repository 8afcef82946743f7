#include "interchange/csv_reader.h"

#include <array>
#include <unordered_map>

#include "interchange/text_parts.h"
#include "interchange/utf8_text.h"

namespace telvora {
namespace {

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

}  // namespace

// Which column holds what: -1 where none does.
struct CsvColumns {
  int name = -1, first = -1, middle = -1, last = -1;
  struct Address {
    int street = -1, city = -1, state = -1, zip = -1;
    std::vector<int> more_street;
  };
  std::array<Address, kAddressKinds> address;
  int home_phone = -1, mobile_phone = -1, work_phone = -1, notes = -1;
};

namespace {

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

using Columns = CsvColumns;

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

// The parts a file with these columns gives, whatever a row holds in them.
Contact::Given GivenBy(const Columns& c) {
  Contact::Given given;
  given.street = given.city = given.state = given.zip = false;
  for (const Columns::Address& a : c.address) {
    given.street |= a.street >= 0 || !a.more_street.empty();
    given.city |= a.city >= 0;
    given.state |= a.state >= 0;
    given.zip |= a.zip >= 0;
  }
  given.home_phone = c.home_phone >= 0 || c.mobile_phone >= 0;
  given.work_phone = c.work_phone >= 0;
  given.notes = c.notes >= 0;
  return given;
}

Contact ContactOfRow(const Columns& c, const RowFields& field) {
  Contact contact;
  contact.given = GivenBy(c);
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

CsvRowReader::CsvRowReader(TakeRow take_row, TakeRemark take_remark)
    : take_row_(std::move(take_row)), take_remark_(std::move(take_remark)) {}

void CsvRowReader::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    // Lines are counted at each '\r' and at each '\n' that does not follow one: after a
    // whole line end, as ever so many as it ends.
    const bool counted = c == '\r' || (c == '\n' && !after_cr_);
    after_cr_ = c == '\r';
    Char(c);
    if (counted) ++line_;
  }
}

void CsvRowReader::Char(char c) {
  switch (state_) {
    case State::RowStart:
      if (c == '\r' || c == '\n') break;  // an empty line is no row
      row_line_ = line_;
      state_ = State::FieldStart;
      [[fallthrough]];
    case State::FieldStart:
      if (c == '"') {
        quote_line_ = line_;
        state_ = State::Quoted;
        break;
      }
      state_ = State::Unquoted;
      [[fallthrough]];
    case State::Unquoted:  // also what follows a closing quote, as written
      if (c == ',') {
        EndField();
        state_ = State::FieldStart;
      } else if (c == '\r' || c == '\n') {
        EndRow();
      } else {
        field_ += c;
        ++held_;
      }
      break;
    case State::Quoted:
      if (c == '"') {
        state_ = State::QuoteInQuoted;
      } else {
        field_ += c;
        ++held_;
      }
      break;
    case State::QuoteInQuoted:
      if (c == '"') {  // a doubled quote
        field_ += c;
        ++held_;
        state_ = State::Quoted;
        break;
      }
      state_ = State::Unquoted;  // the quote before closed the field
      Char(c);
      return;
  }
}

void CsvRowReader::Finish() {
  switch (state_) {
    case State::RowStart:
      return;
    case State::Quoted:
      take_remark_(std::to_string(quote_line_) + ": a quoted field not closed");
      break;
    default:
      break;
  }
  EndRow();
}

void CsvRowReader::EndField() {
  fields_.push_back(std::move(field_));
  field_.clear();
}

void CsvRowReader::EndRow() {
  EndField();
  std::vector<std::string> fields = std::move(fields_);
  fields_.clear();
  held_ = 0;
  state_ = State::RowStart;
  take_row_(std::move(fields), row_line_);
}

std::vector<std::vector<std::string>> ReadCsvRows(std::string_view text,
                                                  std::vector<std::string>* remarks) {
  std::vector<std::vector<std::string>> rows;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  CsvRowReader reader([&rows](std::vector<std::string> fields, int) { rows.push_back(fields); },
                      [remarks](std::string remark) {
                        if (remarks) remarks->push_back(std::move(remark));
                      });
  reader.Feed(text);
  reader.Finish();
  return rows;
}

CsvContacts::CsvContacts(std::string source, ContactSink& sink)
    : source_(std::move(source)),
      sink_(sink),
      reader_([this](std::vector<std::string> fields, int line) { Row(fields, line); },
              [this](std::string remark) { sink_.Remark(source_ + ":" + remark); }) {}

CsvContacts::~CsvContacts() = default;

void CsvContacts::Header(const std::vector<std::string>& header, int line) {
  header_size_ = header.size();
  columns_ = std::make_unique<Columns>();
  std::string ignored;
  for (size_t i = 0; i < header.size(); ++i) {
    const auto known = KnownColumns().find(ColumnKey(header[i]));
    if (known != KnownColumns().end() &&
        Assign(columns_.get(), known->second, static_cast<int>(i))) {
      knows_columns_ = true;
      continue;
    }
    const std::string shown = ShownText(TrimBlanks(header[i]));
    if (shown.empty()) continue;
    if (!ignored.empty()) ignored += ", ";
    ignored += shown;
  }
  if (!knows_columns_) {
    sink_.Remark(source_ + ":" + std::to_string(line) +
                 ": no column of the first row is one this book reads (is it a header row?)");
    return;
  }
  if (!ignored.empty()) sink_.Remark(source_ + ": columns ignored: " + ignored);
}

void CsvContacts::Row(const std::vector<std::string>& fields, int line) {
  if (!had_header_) {
    had_header_ = true;
    Header(fields, line);
    return;
  }
  if (!knows_columns_) return;
  const std::string origin = source_ + ":" + std::to_string(line);
  bool longer = false;
  for (size_t i = header_size_; i < fields.size(); ++i) longer |= !IsBlank(fields[i]);
  if (longer && longer_rows_++ == 0) first_longer_ = line;

  bool all_blank = true;
  for (size_t i = 0; i < fields.size() && i < header_size_; ++i) {
    all_blank = all_blank && IsBlank(fields[i]);
  }
  if (all_blank) return;
  ++rows_;

  Contact contact = ContactOfRow(*columns_, RowFields(fields));
  bool replaced = false;
  for (std::string* f : {&contact.name, &contact.street, &contact.city, &contact.state,
                         &contact.zip, &contact.home_phone, &contact.work_phone, &contact.notes}) {
    bool here = false;
    *f = ValidUtf8(*f, &here);
    replaced |= here;
  }
  if (replaced) sink_.Remark(origin + ": bytes that are not UTF-8 replaced by U+FFFD");
  if (contact.name.empty()) {
    sink_.Remark(origin + ": a row without a name");
    return;
  }
  contact.origin = origin;
  sink_.Take(std::move(contact));
}

void CsvContacts::Finish() {
  reader_.Finish();
  if (!had_header_) {
    sink_.Remark(source_ + ": no header row");
    return;
  }
  if (longer_rows_ > 0) {
    sink_.Remark(source_ + ":" + std::to_string(first_longer_) + ": " +
                 std::to_string(longer_rows_) + (longer_rows_ == 1 ? " row has" : " rows have") +
                 " more fields than the header; the extra ones ignored");
  }
}

ContactsRead ContactsFromCsv(std::string_view text, const std::string& source) {
  ContactsKept kept;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  CsvContacts contacts(source, kept);
  contacts.Feed(text);
  contacts.Finish();
  return std::move(kept.read);
}

}  // namespace telvora
