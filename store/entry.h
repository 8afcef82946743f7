// One book entry: 152 bytes, twelve length-prefixed text fields at fixed offsets.
// The same bytes are the record format of the data file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "screen/text_field.h"

namespace telvora {

constexpr int kEntrySize = 152;

enum class Field {
  Name,
  Street,
  City,
  State,
  Zip,
  PhoneArea,
  PhoneExchange,
  PhoneLine,
  WorkArea,
  WorkExchange,
  WorkLine,
  Notes
};

struct FieldLayout {
  int offset;
  int capacity;
};

constexpr std::array<FieldLayout, 12> kFieldLayout = {{
    {0, 25},
    {26, 25},
    {52, 25},
    {78, 15},
    {94, 5},
    {100, 3},
    {104, 3},
    {108, 4},
    {113, 3},
    {117, 3},
    {121, 4},
    {126, 25},
}};

struct Entry {
  std::array<uint8_t, kEntrySize> bytes{};

  TextField field(Field f) {
    const FieldLayout& layout = kFieldLayout[static_cast<int>(f)];
    return TextField(bytes.data() + layout.offset, layout.capacity);
  }
  TextFieldView field(Field f) const {
    const FieldLayout& layout = kFieldLayout[static_cast<int>(f)];
    return TextFieldView(bytes.data() + layout.offset, layout.capacity);
  }
  // The whole record is copied as it stands, tails included.
  bool free() const { return field(Field::Name).empty(); }
  // Byte for byte, the tails too: two entries are equal when their records are.
  bool operator==(const Entry&) const = default;
};

static_assert(sizeof(Entry) == kEntrySize);

// How the card and the printed card show an entry's address line and numbers: the city,
// ", ", the state, two blanks and the zip; a number as area, exchange and line joined by
// hyphens (an entry without a number gives two hyphens alone).
std::string AddressLineText(const Entry& entry);
std::string HomePhoneText(const Entry& entry);
std::string WorkPhoneText(const Entry& entry);

}  // namespace telvora
