#include "interchange/contact_entry.h"

#include <string_view>

#include "interchange/cp437_text.h"
#include "interchange/plan_number.h"
#include "interchange/text_parts.h"
#include "screen/cp437.h"

namespace telvora {
namespace {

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

// What a number leaves for the notes: the whole number where it is none of the plan's, else
// its extension as "x123"; and the report's words for it.
struct ForTheNotes {
  std::string text;  // code page 437
  std::string what;  // "+45 20 12 34 56: not a North American number"
};

// Fills the number's fields where it is a number of the plan; gives what goes to the notes.
ForTheNotes TakeNumber(Entry& entry, std::string_view written, NumberFields fields) {
  const PlanNumber number = ReadPlanNumber(written);
  if (number.written.empty()) return {};
  if (!number.valid) {
    return {Utf8ToCp437(number.written).text, number.written + ": not a North American number,"};
  }
  entry.field(fields.area).set(number.area);
  entry.field(fields.exchange).set(number.exchange);
  entry.field(fields.line).set(number.line);
  if (number.extension.empty()) return {};
  const std::string extension = "x" + number.extension;
  return {extension, number.written + ": extension " + extension};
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

  // What the numbers leave for the notes goes before the contact's own notes, home first,
  // one blank between the parts, where the notes have room for it whole beside them: the
  // contact's own text is never cut for it.
  Cp437Text notes = converted(contact.notes, Field::Notes);
  const size_t capacity = static_cast<size_t>(CapacityOf(Field::Notes));
  const size_t own = notes.text.size();
  std::string front;
  const struct {
    const std::string* written;
    NumberFields fields;
  } numbers[] = {
      {&contact.home_phone, {Field::PhoneArea, Field::PhoneExchange, Field::PhoneLine}},
      {&contact.work_phone, {Field::WorkArea, Field::WorkExchange, Field::WorkLine}},
  };
  for (const auto& number : numbers) {
    const ForTheNotes left = TakeNumber(entry, *number.written, number.fields);
    if (left.text.empty()) continue;
    const size_t needed =
        front.size() + (front.empty() ? 0 : 1) + left.text.size() + (own == 0 ? 0 : 1 + own);
    if (needed > capacity) {
      changes->push_back(left.what + " left out: no room");
      continue;
    }
    if (!front.empty()) front += ' ';
    front += left.text;
    changes->push_back(left.what + " kept in the notes");
  }
  if (!contact.numbers_left_out.empty()) {
    changes->push_back("numbers left out: " + Joined(contact.numbers_left_out, ", "));
  }

  const bool notes_changed = notes.changed;
  if (!front.empty()) notes.text = notes.text.empty() ? front : front + ' ' + notes.text;
  // A conversion is the notes' own; the cut is of what the field holds in the end.
  Cp437Text stored = notes;
  stored.changed = notes_changed;
  SetText(entry, Field::Notes, stored, "notes", changes);
  return result;
}

}  // namespace telvora
