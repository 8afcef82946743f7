/*
 * Tests, repairs and shortens UTF-8 text. One scanner serves both the test and the repair, so they
 * agree on what is well formed: a length of 0 stops the test, while the repair puts in a U+FFFD
 * and steps over the bad bytes. Text to be shown is repaired first, so that the later cut finds
 * whole characters.
 */
#include "interchange/utf8_text.h"

#include <cstdint>

namespace telvora {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed sequence at `at`, or 0; `bad` gets how many bytes the
// ill-formed part takes (at least 1).
size_t SequenceAt(std::string_view bytes, size_t at, size_t* bad) {
  const uint8_t lead = static_cast<uint8_t>(bytes[at]);
  *bad = 1;
  if (lead < 0x80) return 1;
  size_t length;
  uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  // For E2 82 41 the third byte fails with k at 2, so the first two bytes become one replacement
  // and 41 is read again as a letter.
  for (size_t k = 1; k < length; ++k) {
    if (at + k >= bytes.size()) {
      *bad = k;
      return 0;
    }
    const uint8_t b = static_cast<uint8_t>(bytes[at + k]);
    const uint8_t from = k == 1 ? low : 0x80;
    const uint8_t to = k == 1 ? high : 0xBF;
    if (b < from || b > to) {
      *bad = k;
      return 0;
    }
  }
  return length;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  size_t bad;
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = SequenceAt(bytes, at, &bad);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string ValidUtf8(std::string_view bytes, bool* replaced) {
  std::string out;
  out.reserve(bytes.size());
  bool any = false;
  size_t bad;
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = SequenceAt(bytes, at, &bad);
    if (length == 0) {
      out += kReplacement;
      any = true;
      at += bad;
    } else {
      out.append(bytes.substr(at, length));
      at += length;
    }
  }
  // Set to false too where nothing was replaced, so a caller's earlier result is overwritten.
  if (replaced) *replaced = any;
  return out;
}

std::string ShownText(std::string_view bytes, size_t max_bytes) {
  std::string out = ValidUtf8(bytes);
  for (char& c : out) {
    // Line ends and tabs become '?' as well; the bytes of longer characters are all 0x80 or above
    // and stay.
    if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) c = '?';
  }
  if (out.size() > max_bytes) {
    // Steps back to the start of a character: "abcéx" with a limit of 4 would split the é, so it
    // is cut to "abc". The dots are added beyond the limit.
    size_t cut = max_bytes;
    while (cut > 0 && (static_cast<uint8_t>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
    out += "...";
  }
  return out;
}

}  // namespace telvora
