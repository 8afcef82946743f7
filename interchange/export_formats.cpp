/*
 * Turns book entries into vCard 3.0 or CSV text in UTF-8. Each field is converted from code page
 * 437 first; for a card its value is then escaped, joined with the property's own separators and
 * folded, in that order, while CSV only quotes it. A card's UID comes from the name and from the
 * entry's place among those of the same name, so the places are counted over the whole list before
 * any card is built.
 */
#include "interchange/export_formats.h"

#include <cstdio>
#include <map>

#include "screen/cp437.h"

namespace telvora {
namespace {

constexpr size_t kMaxLineOctets = 75;

std::string Utf8Of(const Entry& entry, Field field) {
  return Cp437ToUtf8(entry.field(field).value());
}

// Removes spaces only, not tabs or line ends. The result points into `text`, which must outlive
// it.
std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

}  // namespace

// Goes on each component before they are joined, or the semicolons between components would be
// escaped too. CRLF, a lone CR and a lone LF each become a backslash and an 'n', so no raw line
// end reaches FoldVCardLine.
std::string EscapeVCardText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char ch = utf8[i];
    switch (ch) {
      case '\\':
      case ',':
      case ';':
        out += '\\';
        out += ch;
        break;
      case '\r':
        if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
        out += "\\n";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

// The limit counts bytes without the CRLF, and the blank that opens a continuation uses one of
// them: 160 ASCII bytes become pieces of 75, 74 and 11. A line of exactly 75 stays whole.
std::string FoldVCardLine(std::string_view line) {
  std::string out;
  size_t at = 0;
  size_t room = kMaxLineOctets;  // the first line has no leading blank
  while (line.size() - at > room) {
    size_t cut = at + room;
    // Back off to the start of a character: never between a lead byte and its followers.
    while (cut > at && (static_cast<uint8_t>(line[cut]) & 0xC0) == 0x80) --cut;
    // Without this a run of 75 follower bytes would leave `at` where it is and the loop would
    // never end.
    if (cut == at) cut = at + room;  // not UTF-8 at all: cut where the room ends
    out.append(line.substr(at, cut - at));
    out += "\r\n ";
    at = cut;
    room = kMaxLineOctets - 1;
  }
  out.append(line.substr(at));
  out += "\r\n";
  return out;
}

// "Petrov, Ivan" gives {"Petrov", "Ivan"}; without a comma the last word is split off, so "Wang
// Xiao Ming" gives {"Ming", "Wang Xiao"}. A single word leaves the second part empty.
NameParts SplitName(std::string_view name) {
  name = Trim(name);
  if (const size_t comma = name.find(','); comma != std::string_view::npos) {
    return {std::string(Trim(name.substr(0, comma))), std::string(Trim(name.substr(comma + 1)))};
  }
  const size_t blank = name.rfind(' ');
  if (blank == std::string_view::npos) return {std::string(name), ""};
  return {std::string(Trim(name.substr(blank + 1))), std::string(Trim(name.substr(0, blank)))};
}

// Gives "" where all three parts are blank, which makes VCardOf leave out the TEL line. An empty
// part takes its punctuation with it: "(555) 123-4567" without its area is "123-4567".
std::string PhoneNumberText(const Entry& entry, bool work) {
  const std::string area = Utf8Of(entry, work ? Field::WorkArea : Field::PhoneArea);
  const std::string exchange = Utf8Of(entry, work ? Field::WorkExchange : Field::PhoneExchange);
  const std::string line = Utf8Of(entry, work ? Field::WorkLine : Field::PhoneLine);
  const bool any = !Trim(area).empty() || !Trim(exchange).empty() || !Trim(line).empty();
  if (!any) return "";
  std::string text;
  if (!area.empty()) text = "(" + area + ") ";
  text += exchange;
  if (!exchange.empty() && !line.empty()) text += '-';
  text += line;
  return text;
}

std::vector<int> NamePlaces(const std::vector<Entry>& entries) {
  std::map<std::string, int> seen;
  std::vector<int> places;
  places.reserve(entries.size());
  // The count is read before it is raised, so three entries with the same name bytes get 0, 1 and
  // 2, in list order.
  for (const Entry& entry : entries) places.push_back(seen[entry.field(Field::Name).value()]++);
  return places;
}

// Depends on the name and place alone: a new address keeps the UID, a new name changes it. Place 0
// has no suffix and place 1 ends in "-2".
std::string VCardUid(const Entry& entry, int place) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (const char ch : entry.field(Field::Name).value()) {
    // The cast keeps bytes from 0x80 up from being sign-extended where char is signed, which would
    // give another UID for the same name.
    hash ^= static_cast<uint8_t>(ch);
    hash *= 0x100000001b3u;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  std::string uid = std::string("telvora-") + hex;
  if (place > 0) uid += "-" + std::to_string(place + 1);
  return uid;
}

// The inverse of VCardUid for this entry's name: the place that `uid` stands for, or -1 where it
// is not one of that name's UIDs.
int VCardUidPlace(const Entry& entry, std::string_view uid) {
  const std::string first = VCardUid(entry);
  if (uid == first) return 0;
  if (!uid.starts_with(first + "-")) return -1;
  // Nine digits at most: no place of a book comes near, and the number cannot overflow.
  const std::string_view digits = uid.substr(first.size() + 1);
  if (digits.empty() || digits.size() > 9 ||
      digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return -1;
  }
  const int place = std::stoi(std::string(digits)) - 1;
  // Building the UID again refuses other spellings of a number: "-02" parses to place 1, whose UID
  // ends in "-2". A suffix "-1" gives place 0, which is written without one.
  return place > 0 && VCardUid(entry, place) == uid ? place : -1;
}

// In UTC, as the final Z says: time 0 gives "19700101T000000Z".
std::string VCardTimestamp(std::time_t when) {
  std::tm parts{};
  gmtime_r(&when, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

// FN and N are written even for an empty name, as vCard 3.0 requires both; address, numbers and
// notes only where there is something in them.
std::string VCardOf(const Entry& entry, const std::string& rev, int place) {
  std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
  const std::string name = Utf8Of(entry, Field::Name);
  const NameParts parts = SplitName(name);
  card += FoldVCardLine("FN:" + EscapeVCardText(Trim(name)));
  card += FoldVCardLine("N:" + EscapeVCardText(parts.family) + ";" + EscapeVCardText(parts.given) +
                        ";;;");
  const std::string street = Utf8Of(entry, Field::Street), city = Utf8Of(entry, Field::City),
                    state = Utf8Of(entry, Field::State), zip = Utf8Of(entry, Field::Zip);
  if (!(street + city + state + zip).empty()) {
    card +=
        FoldVCardLine("ADR;TYPE=HOME:;;" + EscapeVCardText(street) + ";" + EscapeVCardText(city) +
                      ";" + EscapeVCardText(state) + ";" + EscapeVCardText(zip) + ";");
  }
  if (const std::string home = PhoneNumberText(entry, false); !home.empty()) {
    card += FoldVCardLine("TEL;TYPE=HOME,VOICE:" + EscapeVCardText(home));
  }
  if (const std::string work = PhoneNumberText(entry, true); !work.empty()) {
    card += FoldVCardLine("TEL;TYPE=WORK,VOICE:" + EscapeVCardText(work));
  }
  if (const std::string notes = Utf8Of(entry, Field::Notes); !notes.empty()) {
    card += FoldVCardLine("NOTE:" + EscapeVCardText(notes));
  }
  card += FoldVCardLine("UID:" + VCardUid(entry, place));
  card += FoldVCardLine("REV:" + rev);
  card += "END:VCARD\r\n";
  return card;
}

std::string VCardsOf(const std::vector<Entry>& entries, std::time_t now) {
  const std::string rev = VCardTimestamp(now);
  const std::vector<int> places = NamePlaces(entries);
  std::string out;
  for (size_t i = 0; i < entries.size(); ++i) out += VCardOf(entries[i], rev, places[i]);
  return out;
}

std::string CsvField(std::string_view utf8) {
  // Blanks at either end need quotes too, since this program's CSV reader trims those outside
  // quotes and keeps those inside.
  const bool quoted = utf8.find_first_of(",\"\r\n") != std::string_view::npos ||
                      (!utf8.empty() && (utf8.front() == ' ' || utf8.back() == ' '));
  if (!quoted) return std::string(utf8);
  std::string out = "\"";
  for (const char ch : utf8) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
  return out;
}

std::string CsvOf(const std::vector<Entry>& entries) {
  std::string out = "name,street,city,state,zip,home_phone,work_phone,notes\r\n";
  for (const Entry& entry : entries) {
    // The order must match the header line above, whose names the CSV reader looks up when such a
    // file is read back.
    const std::string fields[] = {
        Utf8Of(entry, Field::Name),   Utf8Of(entry, Field::Street), Utf8Of(entry, Field::City),
        Utf8Of(entry, Field::State),  Utf8Of(entry, Field::Zip),    PhoneNumberText(entry, false),
        PhoneNumberText(entry, true), Utf8Of(entry, Field::Notes),
    };
    for (size_t i = 0; i < std::size(fields); ++i) {
      if (i > 0) out += ',';
      out += CsvField(fields[i]);
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace telvora
