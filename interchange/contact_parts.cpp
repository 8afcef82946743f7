/*
 * Ties each part of an entry, through one table, to the flag that says whether a contact gave it.
 * PartsGiven picks rows of that table, and PartsDiffering and SetParts walk the list they are
 * handed field by field, leaving other fields alone. Nothing is kept between calls.
 */
#include "interchange/contact_parts.h"

#include "screen/cp437.h"

namespace telvora {
namespace {

struct KnownPart {
  EntryPart part;
  bool Contact::Given::*given;
};

// The order here is the order in which differences are reported.
constexpr KnownPart kParts[] = {
    {{"street", Field::Street, Field::Street}, &Contact::Given::street},
    {{"city", Field::City, Field::City}, &Contact::Given::city},
    {{"state", Field::State, Field::State}, &Contact::Given::state},
    {{"zip", Field::Zip, Field::Zip}, &Contact::Given::zip},
    {{"home number", Field::PhoneArea, Field::PhoneLine}, &Contact::Given::home_phone},
    {{"work number", Field::WorkArea, Field::WorkLine}, &Contact::Given::work_phone},
    {{"notes", Field::Notes, Field::Notes}, &Contact::Given::notes},
};

bool IsNumber(const EntryPart& part) {
  return part.first != part.last;
}

// Counts through the enum's values, both ends included, so a number's fields must stay adjacent in
// Field: PhoneArea to PhoneLine gives three.
std::vector<Field> FieldsOf(const EntryPart& part) {
  std::vector<Field> fields;
  for (int f = static_cast<int>(part.first); f <= static_cast<int>(part.last); ++f) {
    fields.push_back(static_cast<Field>(f));
  }
  return fields;
}

// The part's value as the report shows it: a number as the card shows it, a text quoted,
// "none" for an empty one.
std::string Shown(const Entry& entry, const EntryPart& part) {
  // "none" needs every field empty; a number with only its area blank is still shown.
  bool empty = true;
  for (const Field field : FieldsOf(part)) empty = empty && entry.field(field).empty();
  if (empty) return "none";
  if (!IsNumber(part)) return "\"" + Cp437ToUtf8(entry.field(part.first).value()) + "\"";
  return Cp437ToUtf8(part.first == Field::PhoneArea ? HomePhoneText(entry) : WorkPhoneText(entry));
}

}  // namespace

std::vector<EntryPart> PartsGiven(const Contact& contact, const Entry& made) {
  std::vector<EntryPart> parts;
  for (const KnownPart& known : kParts) {
    // A contact giving only +45 20 12 34 56 has no notes of its own, yet `made` holds that number
    // there.
    const bool kept_number = known.part.first == Field::Notes && !made.field(Field::Notes).empty();
    if (contact.given.*known.given || kept_number) parts.push_back(known.part);
  }
  return parts;
}

std::vector<std::string> PartsDiffering(const Entry& book, const Entry& file,
                                        const std::vector<EntryPart>& parts) {
  std::vector<std::string> differing;
  for (const EntryPart& part : parts) {
    bool same = true;
    for (const Field field : FieldsOf(part)) {
      // Stored values are compared exactly, so a change of case alone counts.
      same = same && book.field(field).value() == file.field(field).value();
    }
    if (same) continue;
    const bool plural = part.first == Field::Notes;
    differing.push_back(std::string(part.what) + (plural ? " differ (" : " differs (") +
                        Shown(file, part) + " in the file)");
  }
  return differing;
}

void SetParts(Entry& entry, const Entry& from, const std::vector<EntryPart>& parts) {
  for (const EntryPart& part : parts) {
    // Empty values are set too, clearing what `entry` held.
    for (const Field field : FieldsOf(part)) entry.field(field).set(from.field(field).value());
  }
}

}  // namespace telvora
