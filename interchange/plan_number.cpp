#include "interchange/plan_number.h"

#include "interchange/text_parts.h"

namespace telvora {
namespace {

// The area code a seven-digit number takes, as the Enter command gives it.
constexpr const char* kDefaultAreaCode = "407";

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsNoCase(std::string_view text, std::string_view start) {
  if (text.size() < start.size()) return false;
  for (size_t i = 0; i < start.size(); ++i) {
    if (Lower(text[i]) != start[i]) return false;
  }
  return true;
}

// The digits of an extension that is all of `rest` (after its marker): blanks, '.', ':'
// or '#' before them, blanks after; "" where `rest` is anything else.
std::string ExtensionDigits(std::string_view rest) {
  rest = TrimBlanks(rest, " \t.:#");
  if (rest.empty()) return "";
  for (const char c : rest) {
    if (!IsDigit(c)) return "";
  }
  return std::string(rest);
}

// Splits "407 555 0100 ext. 22" into the number and the extension's digits at the first
// marker the rest of the text is an extension after; `*number` stays whole where none is.
std::string TakeExtension(std::string_view* number) {
  static constexpr std::string_view kMarkers[] = {";ext=", "extension", "ext.", "ext", "x"};
  const std::string_view text = *number;
  for (size_t at = 1; at < text.size(); ++at) {
    // A marker follows a digit, a blank, ')' or ';' (of ";ext="), never a letter.
    const char before = text[at - 1];
    if (!IsDigit(before) && before != ' ' && before != '\t' && before != ')' && text[at] != ';') {
      continue;
    }
    for (const std::string_view marker : kMarkers) {
      if (!StartsNoCase(text.substr(at), marker)) continue;
      std::string digits = ExtensionDigits(text.substr(at + marker.size()));
      if (digits.empty()) continue;
      *number = TrimBlanks(text.substr(0, at), " \t,;");
      return digits;
    }
  }
  return "";
}

// The length of a separator allowed between digits at the start of `text` (blanks, '-',
// '.', '/', parentheses, a no-break space, the hyphens and dashes U+2010 to U+2013); 0 for
// anything else.
size_t SeparatorAt(std::string_view text) {
  const char c = text[0];
  if (c == ' ' || c == '\t' || c == '-' || c == '.' || c == '/' || c == '(' || c == ')') return 1;
  if (text.starts_with("\xC2\xA0")) return 2;
  if (text.size() >= 3 && text.starts_with("\xE2\x80") && text[2] >= '\x90' && text[2] <= '\x93') {
    return 3;
  }
  return 0;
}

// The digits of `number`, with whether it starts with '+'; false where anything but digits
// and separators is in it.
bool DigitsOf(std::string_view number, std::string* digits, bool* plus) {
  *plus = !number.empty() && number[0] == '+';
  if (*plus) number.remove_prefix(1);
  while (!number.empty()) {
    if (IsDigit(number[0])) {
      *digits += number[0];
      number.remove_prefix(1);
      continue;
    }
    const size_t separator = SeparatorAt(number);
    if (separator == 0) return false;
    number.remove_prefix(separator);
  }
  return !digits->empty();
}

// The ten digits of the plan in `digits` after its international or trunk prefix, or ""
// where it has another country code or the wrong count.
std::string PlanDigits(const std::string& digits, bool plus) {
  auto after = [&digits](std::string_view prefix) -> std::string {
    if (!digits.starts_with(prefix) || digits.size() != prefix.size() + 10) return "";
    return digits.substr(prefix.size());
  };
  if (plus) return after("1");
  if (digits.starts_with("00")) return after("001");
  if (digits.starts_with("011")) return after("0111");
  if (digits.size() == 11) return after("1");
  return digits.size() == 10 ? digits : "";
}

bool StartsTwoToNine(std::string_view digits) {
  return !digits.empty() && digits[0] >= '2' && digits[0] <= '9';
}

}  // namespace

PlanNumber ReadPlanNumber(std::string_view written) {
  PlanNumber number;
  written = TrimBlanks(written, " \t\r\n");
  number.written = std::string(written);
  std::string_view rest = written;
  if (StartsNoCase(rest, "tel:")) rest = TrimBlanks(rest.substr(4));
  const std::string extension = TakeExtension(&rest);
  std::string digits;
  bool plus = false;
  if (!DigitsOf(rest, &digits, &plus)) return number;
  if (!plus && digits.size() == 7) {
    if (!StartsTwoToNine(digits)) return number;
    number.area = kDefaultAreaCode;
    number.exchange = digits.substr(0, 3);
    number.line = digits.substr(3);
  } else {
    const std::string plan = PlanDigits(digits, plus);
    if (plan.empty() || !StartsTwoToNine(plan) || !StartsTwoToNine(plan.substr(3))) return number;
    number.area = plan.substr(0, 3);
    number.exchange = plan.substr(3, 3);
    number.line = plan.substr(6);
  }
  number.valid = true;
  number.extension = extension;
  return number;
}

}  // namespace telvora
