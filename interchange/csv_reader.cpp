#include "interchange/csv_reader.h"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>

#include "interchange/number_choice.h"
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
  Number,  // a telephone number of the column's kinds
  Notes
};

// The three kinds of address columns, in the order they are taken: a row's address comes
// from the first kind it has anything in.
enum AddressKind { kHomeAddress, kAddress, kWorkAddress, kAddressKinds };

struct ColumnRole {
  Role role;
  AddressKind kind = kAddress;
  NumberKinds number = {};
};

// A column of telephone numbers: of the kinds its name says, or those its row's type
// column names (Google's "Phone 1 - Type" or "- Label" beside "Phone 1 - Value", whose
// values may be several, joined by " ::: ").
struct NumberColumn {
  int value = -1;
  int type = -1;
  NumberKinds kinds = {};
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
  std::vector<NumberColumn> numbers;  // in the order of the columns
  int notes = -1;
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

    auto numbers = [&k](std::initializer_list<const char*> keys, NumberKinds kinds) {
      for (const char* key : keys) k.emplace(key, ColumnRole{Role::Number, kAddress, kinds});
    };
    numbers({"phone", "telephone", "phonenumber", "primaryphone"}, {});
    numbers({"homephone", "homephone2"}, {.home = true});
    numbers({"mobilephone", "mobile", "mobilenumber", "cellphone", "cell"}, {.mobile = true});
    numbers({"workphone", "businessphone", "businessphone2", "officephone", "companymainphone"},
            {.work = true});
    numbers({"fax", "faxnumber"}, {.fax = true});
    numbers({"homefax"}, {.home = true, .fax = true});
    numbers({"workfax", "businessfax"}, {.work = true, .fax = true});
    numbers({"pager", "pagernumber"}, {.pager = true});
    numbers({"otherphone", "otherfax", "carphone", "radiophone", "callback", "isdn", "telex",
             "tty/tddphone", "assistant'sphone"},
            {.other = true});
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
    case Role::Number:
      c->numbers.push_back({.value = column, .kinds = r.number});
      return true;
    case Role::Notes:
      return Take(&c->notes, column);
  }
  return false;
}

class RowFields {
 public:
  RowFields(const std::vector<std::string>& fields, const std::vector<size_t>& quoted)
      : fields_(fields), quoted_(quoted) {}
  // The field of `column`: what was inside quotes as written, the blanks outside them
  // removed; "" for no column or a short row.
  std::string operator()(int column) const {
    if (column < 0 || static_cast<size_t>(column) >= fields_.size()) return {};
    const size_t at = static_cast<size_t>(column);
    const std::string& field = fields_[at];
    const size_t quoted = at < quoted_.size() ? quoted_[at] : CsvRowReader::kUnquoted;
    if (quoted == CsvRowReader::kUnquoted) return std::string(TrimBlanks(field));
    const std::string_view after = std::string_view(field).substr(quoted);
    return field.substr(0, quoted) +
           std::string(after.substr(0, after.find_last_not_of(" \t") + 1));
  }
  // The same with the blanks around it removed, for a part of a value joined with others.
  std::string Part(int column) const { return Trimmed((*this)(column)); }

 private:
  const std::vector<std::string>& fields_;
  const std::vector<size_t>& quoted_;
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
  // A number column whose row names its kind may give either number; one named by its
  // header gives the number its kind is taken for.
  given.home_phone = given.work_phone = false;
  for (const NumberColumn& n : c.numbers) {
    const NumberKinds& k = n.kinds;
    const bool never = k.fax || k.pager || k.other;
    given.home_phone |= n.type >= 0 || (!never && (k.home || k.mobile || !k.work));
    given.work_phone |= n.type >= 0 || (!never && k.work);
  }
  given.notes = c.notes >= 0;
  return given;
}

// The numbers of a row, in the order of their columns; a Google list split at " ::: ".
std::vector<TypedNumber> NumbersOfRow(const Columns& c, const RowFields& field) {
  constexpr std::string_view kListSeparator = " ::: ";
  std::vector<TypedNumber> numbers;
  for (const NumberColumn& column : c.numbers) {
    const NumberKinds kinds = column.type >= 0 ? KindsOfLabel(field(column.type)) : column.kinds;
    const std::string value = field(column.value);
    std::string_view rest = value;
    for (;;) {
      const size_t end = column.type >= 0 ? rest.find(kListSeparator) : std::string_view::npos;
      numbers.push_back({std::string(rest.substr(0, end)), kinds});
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + kListSeparator.size());
    }
  }
  return numbers;
}

Contact ContactOfRow(const Columns& c, const RowFields& field) {
  Contact contact;
  contact.given = GivenBy(c);
  contact.name = field(c.name);
  if (TrimBlanks(contact.name).empty()) {
    contact.name = Joined({field.Part(c.first), field.Part(c.middle), field.Part(c.last)}, " ");
  }
  for (const Columns::Address& a : c.address) {
    std::string street = field(a.street);
    for (int more : a.more_street) street = Joined({Trimmed(street), field.Part(more)}, ", ");
    const std::string city = field(a.city), state = field(a.state), zip = field(a.zip);
    if (IsBlank(street) && IsBlank(city) && IsBlank(state) && IsBlank(zip)) continue;
    // A street of lines on one; else as written.
    contact.street = street.find_first_of("\r\n") == std::string::npos ? street : OneLine(street);
    contact.city = city;
    contact.state = state;
    contact.zip = zip;
    break;
  }
  ChooseNumbers(NumbersOfRow(c, field), &contact);
  contact.notes = field(c.notes);
  return contact;
}

// Google's "Phone 1 - Type", "- Label" and "- Value" columns by their key ("phone1type"):
// the pair's number, and whether it is the value's column; 0 for another column.
int PhonePairColumn(std::string_view key, bool* value) {
  if (!key.starts_with("phone")) return 0;
  key.remove_prefix(5);
  int number = 0;
  size_t digits = 0;
  while (digits < key.size() && digits < 4 && key[digits] >= '0' && key[digits] <= '9') {
    number = number * 10 + (key[digits++] - '0');
  }
  key.remove_prefix(digits);
  if (digits == 0 || number == 0 || (key != "type" && key != "label" && key != "value")) return 0;
  *value = key == "value";
  return number;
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
        field_quoted_ = 0;
        state_ = State::Quoted;
        break;
      }
      state_ = State::Unquoted;
      [[fallthrough]];
    case State::Unquoted:  // also what follows a closing quote, as written
      if (c == separator_) {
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
      field_quoted_ = field_.size();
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
      field_quoted_ = field_.size();
      break;
    case State::QuoteInQuoted:
      field_quoted_ = field_.size();
      break;
    default:
      break;
  }
  EndRow();
}

void CsvRowReader::EndField() {
  fields_.push_back(std::move(field_));
  field_.clear();
  quoted_.push_back(field_quoted_);
  field_quoted_ = kUnquoted;
}

void CsvRowReader::EndRow() {
  EndField();
  std::vector<std::string> fields = std::move(fields_);
  fields_.clear();
  row_quoted_ = std::move(quoted_);
  quoted_.clear();
  held_ = 0;
  state_ = State::RowStart;
  take_row_(std::move(fields), row_line_);
}

char CsvSeparatorOf(std::string_view line, size_t* skipped) {
  *skipped = 0;
  if (line.size() == 5 && line.starts_with("sep=")) {
    *skipped = line.size();  // its line end stays, and the lines are counted as they were
    return line[4];
  }
  char separator = ',';
  size_t most = 0;
  for (const char candidate : {',', ';', '\t'}) {
    const size_t count = static_cast<size_t>(std::count(line.begin(), line.end(), candidate));
    if (count > most) {
      most = count;
      separator = candidate;
    }
  }
  return separator;
}

std::vector<std::vector<std::string>> ReadCsvRows(std::string_view text,
                                                  std::vector<std::string>* remarks,
                                                  char separator) {
  std::vector<std::vector<std::string>> rows;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  CsvRowReader reader([&rows](std::vector<std::string> fields, int) { rows.push_back(fields); },
                      [remarks](std::string remark) {
                        if (remarks) remarks->push_back(std::move(remark));
                      });
  reader.SetSeparator(separator);
  reader.Feed(text);
  reader.Finish();
  return rows;
}

size_t CsvFirstLineEnd(std::string_view text) {
  bool quoted = false;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '"') quoted = !quoted;
    if (!quoted && (text[at] == '\r' || text[at] == '\n')) return at;
  }
  return text.size();
}

CsvContacts::CsvContacts(std::string source, ContactSink& sink)
    : source_(std::move(source)),
      sink_(sink),
      reader_([this](std::vector<std::string> fields, int line) { Row(fields, line); },
              [this](std::string remark) { sink_.Remark(source_ + ":" + remark); }) {}

CsvContacts::~CsvContacts() = default;

void CsvContacts::Feed(std::string_view bytes) {
  if (known_utf8_ || encoding_.choice() == Utf8OrWindows1252::Choice::Utf8) return Text(bytes);
  std::string text;
  encoding_.Feed(bytes, &text);
  TellEncoding();
  Text(text);
}

void CsvContacts::TellEncoding() {
  if (told_encoding_ || encoding_.choice() != Utf8OrWindows1252::Choice::Windows1252) return;
  told_encoding_ = true;
  sink_.Remark(source_ + ": read as Windows-1252");
}

// The separator is the one of comma, semicolon and tab found most often outside quotes in
// the first line (a comma where none is); a first line "sep=;", as spreadsheets write it,
// names it and is no row.
void CsvContacts::Text(std::string_view text) {
  if (separator_found_) return reader_.Feed(text);
  first_line_.append(text);
  for (; scanned_ < first_line_.size(); ++scanned_) {
    const char c = first_line_[scanned_];
    if (c == '"') quoted_ = !quoted_;
    if (!quoted_ && (c == '\r' || c == '\n')) return FindSeparator(scanned_);
  }
}

void CsvContacts::FindSeparator(size_t line_end) {
  separator_found_ = true;
  std::string text = std::move(first_line_);
  first_line_.clear();
  size_t skipped = 0;
  reader_.SetSeparator(CsvSeparatorOf(std::string_view(text).substr(0, line_end), &skipped));
  reader_.Feed(std::string_view(text).substr(skipped));
}

void CsvContacts::Header(const std::vector<std::string>& header, int line) {
  header_size_ = header.size();
  columns_ = std::make_unique<Columns>();
  std::map<int, NumberColumn> pairs;  // Google's number columns, by their pair's number
  std::string ignored;
  for (size_t i = 0; i < header.size(); ++i) {
    const int column = static_cast<int>(i);
    const std::string key = ColumnKey(header[i]);
    bool value = false;
    if (const int pair = PhonePairColumn(key, &value); pair > 0) {
      NumberColumn& number = pairs[pair];
      int& slot = value ? number.value : number.type;
      if (slot < 0) {
        slot = column;
        continue;
      }
    } else if (const auto known = KnownColumns().find(key);
               known != KnownColumns().end() && Assign(columns_.get(), known->second, column)) {
      knows_columns_ = true;
      continue;
    }
    const std::string shown = ShownText(TrimBlanks(header[i]));
    if (shown.empty()) continue;
    if (!ignored.empty()) ignored += ", ";
    ignored += shown;
  }
  for (const auto& [pair, number] : pairs) {
    if (number.value < 0) continue;
    columns_->numbers.push_back(number);
    knows_columns_ = true;
  }
  std::stable_sort(columns_->numbers.begin(), columns_->numbers.end(),
                   [](const NumberColumn& a, const NumberColumn& b) { return a.value < b.value; });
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

  Contact contact = ContactOfRow(*columns_, RowFields(fields, reader_.quoted()));
  bool replaced = false;
  for (std::string* f : {&contact.name, &contact.street, &contact.city, &contact.state,
                         &contact.zip, &contact.home_phone, &contact.work_phone, &contact.notes}) {
    bool here = false;
    *f = ValidUtf8(*f, &here);
    replaced |= here;
  }
  if (replaced) sink_.Remark(origin + ": bytes that are not UTF-8 replaced by U+FFFD");
  for (std::string& number : contact.numbers_left_out) {
    bool here = false;
    number = ValidUtf8(number, &here);
    replaced |= here;
  }
  if (TrimBlanks(contact.name).empty()) {
    sink_.Remark(origin + ": a row without a name");
    return;
  }
  contact.origin = origin;
  sink_.Take(std::move(contact));
}

void CsvContacts::Finish() {
  if (!known_utf8_) {
    std::string text;
    encoding_.Finish(&text);
    TellEncoding();
    Text(text);
  }
  if (!separator_found_) FindSeparator(first_line_.size());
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
  CsvContacts contacts(source, kept);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    text.remove_prefix(3);
    contacts.KnownUtf8();
  }
  contacts.Feed(text);
  contacts.Finish();
  return std::move(kept.read);
}

}  // namespace telvora
