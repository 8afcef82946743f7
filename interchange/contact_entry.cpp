#include "interchange/contact_entry.h"

#include <string_view>

#include "interchange/cp437_text.h"
#include "interchange/text_parts.h"
#include "screen/cp437.h"

namespace telvora {
namespace {

// The area code a seven-digit number takes, as the Enter command gives it.
constexpr const char* kDefaultAreaCode = "407";

int CapacityOf(Field field) {
  return kFieldLayout[static_cast<int>(field)].capacity;
}

std::string Quoted(std::string_view cp437) {
  return "\"" + Cp437ToUtf8(cp437) + "\"";
}

// The report of a value that was converted, cut or both; nothing for one that was not.
void Report(const char* what, const Cp437Text& converted, bool cut, int capacity,
            const std::string& stored, std::vector<std::string>* changes) {
  if (!converted.changed && !cut) return;
  std::string line = what;
  const char* how = converted.romanised ? " romanised" : " converted";
  if (converted.changed) line += how + std::string(cut ? " and" : " to");
  if (cut) line += " cut to " + std::to_string(capacity) + " characters:";
  line += " " + Quoted(stored);
  if (!converted.unmapped.empty()) line += " (no code page 437 form: " + converted.unmapped + ")";
  changes->push_back(std::move(line));
}

// Sets `field` to the converted text cut to its capacity, as the Enter command stores a
// typed value (length byte and characters; the rest of a fresh record stays zero).
void SetText(Entry& entry, Field field, const Cp437Text& converted, const char* what,
             std::vector<std::string>* changes) {
  const int capacity = CapacityOf(field);
  const bool cut = static_cast<int>(converted.text.size()) > capacity;
  const std::string stored = converted.text.substr(0, static_cast<size_t>(capacity));
  entry.field(field).set(stored);
  Report(what, converted, cut, capacity, stored, changes);
}

struct NumberFields {
  Field area, exchange, line;
};

// Fills the number's fields where its digits make a number of this book; else gives the
// number as written (trimmed, code page 437) for the notes.
std::string TakeNumber(Entry& entry, std::string_view written, NumberFields fields) {
  written = TrimBlanks(written, " \t\r\n");
  if (written.empty()) return "";
  std::string digits;
  for (const char ch : written) {
    if (ch >= '0' && ch <= '9') digits += ch;
  }
  if (digits.size() == 11 && digits[0] == '1') digits.erase(0, 1);
  if (digits.size() == 10 || digits.size() == 7) {
    const bool local = digits.size() == 7;
    entry.field(fields.area).set(local ? kDefaultAreaCode : digits.substr(0, 3));
    const std::string rest = local ? digits : digits.substr(3);
    entry.field(fields.exchange).set(rest.substr(0, 3));
    entry.field(fields.line).set(rest.substr(3, 4));
    return "";
  }
  return Utf8ToCp437(written).text;
}

}  // namespace

EntryFromContactResult EntryFromContact(const Contact& contact) {
  EntryFromContactResult result;
  Entry& entry = result.entry;
  std::vector<std::string>* changes = &result.changes;

  // Each text converted; why ICU could not romanise, the first time it was wanted, kept.
  const auto converted = [&result](const std::string& utf8, Field field) {
    Cp437Text text =
        Utf8ToCp437(utf8, Romanising::WhereLoaded, static_cast<size_t>(CapacityOf(field)));
    if (result.romaniser_missing.empty()) result.romaniser_missing = text.romaniser_missing;
    return text;
  };
  const Cp437Text name = converted(contact.name, Field::Name);
  result.name_romanised = name.romanised;
  SetText(entry, Field::Name, name, "name", changes);
  SetText(entry, Field::Street, converted(contact.street, Field::Street), "street", changes);
  SetText(entry, Field::City, converted(contact.city, Field::City), "city", changes);
  SetText(entry, Field::State, converted(contact.state, Field::State), "state", changes);
  SetText(entry, Field::Zip, converted(contact.zip, Field::Zip), "zip", changes);

  // A number that is none of this book's goes at the start of the notes, the home number
  // first, each with one blank after it, where the notes have room for the whole number.
  const int capacity = CapacityOf(Field::Notes);
  std::string front;
  const struct {
    const std::string* written;
    NumberFields fields;
    const char* what;
  } numbers[] = {
      {&contact.home_phone,
       {Field::PhoneArea, Field::PhoneExchange, Field::PhoneLine},
       "home number"},
      {&contact.work_phone, {Field::WorkArea, Field::WorkExchange, Field::WorkLine}, "work number"},
  };
  for (const auto& number : numbers) {
    const std::string odd = TakeNumber(entry, *number.written, number.fields);
    if (odd.empty()) continue;
    const size_t needed = front.size() + (front.empty() ? 0 : 1) + odd.size();
    const std::string shown = Quoted(odd);
    if (needed > static_cast<size_t>(capacity)) {
      changes->push_back(std::string(number.what) + " " + shown +
                         " not kept: no room for it in the notes");
      continue;
    }
    if (!front.empty()) front += ' ';
    front += odd;
    changes->push_back(std::string(number.what) + " " + shown + " kept in the notes");
  }

  Cp437Text notes = converted(contact.notes, Field::Notes);
  const bool notes_changed = notes.changed;
  if (!front.empty()) notes.text = notes.text.empty() ? front : front + ' ' + notes.text;
  // A conversion is the notes' own; the cut is of what the field holds in the end.
  Cp437Text stored = notes;
  stored.changed = notes_changed;
  SetText(entry, Field::Notes, stored, "notes", changes);
  return result;
}

}  // namespace telvora
