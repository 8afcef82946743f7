/*
 * Trimming narrows a view of the caller's text without a copy, so its result is valid no longer
 * than that text; the other functions return strings of their own.
 */
#include "interchange/text_parts.h"

namespace telvora {

std::string_view TrimBlanks(std::string_view text, std::string_view blanks) {
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

std::string Trimmed(std::string_view text) {
  return std::string(TrimBlanks(text));
}

std::string OneLine(std::string_view text) {
  std::string out;
  size_t start = 0;
  // A CRLF gives an empty part between its two characters, which is dropped like a blank line.
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = TrimBlanks(text.substr(start, end - start));
    if (!part.empty()) {
      if (!out.empty()) out += ", ";
      out += part;
    }
    start = end + 1;
  }
  return out;
}

std::string Joined(const std::vector<std::string>& parts, std::string_view between) {
  std::string out;
  for (const std::string& part : parts) {
    // Parts are not trimmed here, so one of blanks alone is still joined.
    if (part.empty()) continue;
    if (!out.empty()) out += between;
    out += part;
  }
  return out;
}

}  // namespace telvora
