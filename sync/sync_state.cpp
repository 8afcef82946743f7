/*
 * Turns the records of a sync into text and back, and hashes bytes so that a change shows.
 * SyncStateText escapes the free-form fields, joins them with tabs and closes with a count;
 * ParseSyncState splits at the same separators, unescapes, and checks each record before keeping
 * it. Both rely on one order of fields, so a change to one needs the same change in the other.
 * Reading is all or nothing: at the first fault the records gathered so far are dropped.
 */
#include "sync/sync_state.h"

#include <cstdint>
#include <cstdio>
#include <set>

namespace telvora {
namespace {

constexpr std::string_view kHeading = "telvora-sync 2";
constexpr std::string_view kFirstHeading = "telvora-sync 1";  // five fields
constexpr std::string_view kClosing = "end ";
constexpr size_t kFieldCount = 7, kFirstFieldCount = 5;
// More than a book's entries could ever be of one name.
constexpr size_t kMostPlaceDigits = 3;

// Blank, tab and line feed lie outside this range, so an encoded field can never hold a separator;
// '%' is left out because it starts an escape.
bool KeptAsIs(uint8_t ch) {
  return ch > 0x20 && ch < 0x7f && ch != '%';
}

std::string Encoded(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    // Unsigned, since a byte from 0x80 up may be a negative char, and the shift below would then
    // index before kHex.
    const auto ch = static_cast<uint8_t>(c);
    if (KeptAsIs(ch)) {
      out += c;
    } else {
      out += '%';
      out += kHex[ch >> 4];
      out += kHex[ch & 0xf];
    }
  }
  return out;
}

int HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

bool Decoded(std::string_view text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    const auto ch = static_cast<uint8_t>(text[i]);
    if (ch == '%') {
      // Both digits must be there: "%4" is refused, as 0 + 2 >= 2, while "%41" passes, as 2 < 3.
      if (i + 2 >= text.size()) return false;
      const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return false;
      *out += static_cast<char>(high * 16 + low);
      i += 2;
    } else if (KeptAsIs(ch)) {
      *out += static_cast<char>(ch);
    } else {
      return false;
    }
  }
  return true;
}

bool IsDigest(std::string_view text) {
  if (text.size() != 16) return false;
  for (const char ch : text) {
    if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) return false;
  }
  return true;
}

// A place: decimal digits, no more than a book's entries could need, no leading zero.
bool ReadPlace(std::string_view text, int* place) {
  // Three digits hold a place to 999 at most, so the sum below cannot overflow; refusing "01"
  // leaves each place one spelling.
  if (text.empty() || text.size() > kMostPlaceDigits || (text.size() > 1 && text[0] == '0')) {
    return false;
  }
  *place = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return false;
    *place = *place * 10 + (ch - '0');
  }
  return true;
}

// A file name of the vdir itself: no directory part, not hidden, a card's extension.
bool IsCardFileName(std::string_view name) {
  return name.size() > 4 && name.substr(name.size() - 4) == ".vcf" && name[0] != '.' &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// Empty parts are kept: "a\t" gives "a" and "", so an empty UID or last digest still counts as a
// field. Even empty text gives one part, so the result always has a first element.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

}  // namespace

std::string DigestOf(std::string_view bytes) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (const char ch : bytes) {
    // XOR before multiply is the FNV-1a order, and the product is meant to wrap at 64 bits. With
    // any other arithmetic, digests already stored would no longer match unchanged entries and
    // files.
    hash ^= static_cast<uint8_t>(ch);
    hash *= 0x100000001b3u;
  }
  // Sixteen digits and the closing NUL; the zero padding keeps the length that IsDigest demands.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

std::string SyncStateText(const std::vector<SyncRecord>& records) {
  std::string text(kHeading);
  text += '\n';
  for (const SyncRecord& record : records) {
    text += Encoded(record.uid) + '\t' + Encoded(record.file) + '\t' + Encoded(record.name) + '\t' +
            std::to_string(record.place) + '\t' + record.entry_digest + '\t' + record.file_digest +
            '\t' + record.nameless_digest + '\n';
  }
  text += std::string(kClosing) + std::to_string(records.size()) + '\n';
  return text;
}

bool ParseSyncState(std::string_view text, std::vector<SyncRecord>* records, std::string* error) {
  records->clear();
  auto damaged = [&](size_t line, const std::string& what) {
    *error = "line " + std::to_string(line) + ": " + what;
    records->clear();
    return false;
  };
  if (text.empty() || text.back() != '\n') return damaged(1, "the file is cut short");
  // With the last line feed left on, SplitAt would give an empty line after the closing one, and
  // the count would not be found in last place.
  text.remove_suffix(1);
  const std::vector<std::string_view> lines = SplitAt(text, '\n');
  const bool first_version = lines[0] == kFirstHeading;
  if (lines[0] != kHeading && !first_version) {
    return damaged(1, "not a sync state of this program");
  }
  const size_t field_count = first_version ? kFirstFieldCount : kFieldCount;
  std::set<std::string> uids, files;
  std::set<std::pair<std::string, int>> entries;
  for (size_t i = 1; i < lines.size(); ++i) {
    const size_t number = i + 1;
    const std::string_view line = lines[i];
    if (i + 1 == lines.size()) {
      // The prefix is compared first, so the second substr never starts past the end of a short
      // line.
      if (line.substr(0, kClosing.size()) != kClosing ||
          line.substr(kClosing.size()) != std::to_string(records->size())) {
        return damaged(number, "the closing count is missing or wrong (the file is cut short)");
      }
      *error = "";
      return true;
    }
    const std::vector<std::string_view> fields = SplitAt(line, '\t');
    if (fields.size() != field_count) {
      return damaged(number, first_version ? "not five fields" : "not seven fields");
    }
    SyncRecord record;
    if (!Decoded(fields[0], &record.uid) || !Decoded(fields[1], &record.file) ||
        !Decoded(fields[2], &record.name)) {
      return damaged(number, "a field that is not written as this program writes it");
    }
    size_t next = 3;
    // For a first-version line the && stops before next++, so the two digests come from fields 3
    // and 4; otherwise the place is field 3 and the digests are 4, 5 and 6.
    if (!first_version && !ReadPlace(fields[next++], &record.place)) {
      return damaged(number, "a place that is not a number");
    }
    record.entry_digest = fields[next++];
    record.file_digest = fields[next++];
    if (!first_version) record.nameless_digest = fields[next];
    // Checked on the decoded name, since an escaped "%2f" becomes a '/' only then.
    if (!IsCardFileName(record.file)) return damaged(number, "not a card's file name");
    if (record.name.empty()) return damaged(number, "an entry without a name");
    // (A record kept from a state of the first version knows no digest without the name.)
    if (!IsDigest(record.entry_digest) || !IsDigest(record.file_digest) ||
        (!record.nameless_digest.empty() && !IsDigest(record.nameless_digest))) {
      return damaged(number, "a digest that is not 16 hex digits");
    }
    if (!record.uid.empty() && !uids.insert(record.uid).second) {
      return damaged(number, "a UID listed twice");
    }
    if (!files.insert(record.file).second) return damaged(number, "a file listed twice");
    // First-version records all keep place 0, so among them a repeated name alone is refused.
    if (!entries.emplace(record.name, record.place).second) {
      return damaged(number, "an entry listed twice");
    }
    records->push_back(std::move(record));
  }
  return damaged(lines.size(), "the closing count is missing (the file is cut short)");
}

}  // namespace telvora
