/*
 * Turns label words into kind flags, then picks numbers in two passes. The first pass notes the
 * index of the first number of each wanted kind, and the home and work fields are set from those
 * indexes. The second lists what is left, and must come after, as it compares each number with the
 * two fields.
 */
#include "interchange/number_choice.h"

#include "interchange/text_parts.h"

namespace telvora {
namespace {

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only `text` is lowered, so `part` must be given in small letters.
bool HasText(std::string_view text, std::string_view part) {
  for (size_t at = 0; at + part.size() <= text.size(); ++at) {
    bool same = true;
    for (size_t i = 0; same && i < part.size(); ++i) same = Lower(text[at + i]) == part[i];
    if (same) return true;
  }
  return false;
}

bool NotATelephone(const NumberKinds& k) {
  return k.fax || k.pager || k.other;
}

bool Untyped(const NumberKinds& k) {
  return !k.home && !k.work && !k.mobile && !NotATelephone(k);
}

std::string KindWords(const NumberKinds& k) {
  std::vector<std::string> words;
  for (const auto& [set, word] : {std::pair{k.home, "home"},
                                  {k.work, "work"},
                                  {k.mobile, "mobile"},
                                  {k.fax, "fax"},
                                  {k.pager, "pager"},
                                  {k.other, "other"}}) {
    if (set) words.emplace_back(word);
  }
  return words.empty() ? "no type" : Joined(words, " ");
}

}  // namespace

NumberKinds KindsOfLabel(std::string_view label) {
  NumberKinds k;
  // Each kind is tested on its own, so "Work Fax" sets both fax and work.
  k.fax = HasText(label, "fax");
  k.pager = HasText(label, "pager");
  k.work = HasText(label, "work") || HasText(label, "office") || HasText(label, "business");
  k.home = HasText(label, "home");
  k.mobile = HasText(label, "mobile") || HasText(label, "cell") || HasText(label, "iphone");
  // "Other" alone, as phones name it ("_$!<Other>!$_"): not "Mother".
  std::string_view word = TrimBlanks(label, " \t_$!<>*");
  // With the length fixed at five the search can only match the whole word: "Other Fax" has nine
  // characters and sets fax alone.
  k.other = word.size() == 5 && HasText(word, "other");
  return k;
}

void ChooseNumbers(const std::vector<TypedNumber>& numbers, Contact* contact) {
  constexpr size_t kNone = static_cast<size_t>(-1);
  size_t home = kNone, untyped = kNone, mobile = kNone, work = kNone;
  for (size_t i = 0; i < numbers.size(); ++i) {
    const NumberKinds& k = numbers[i].kinds;
    // The fax test comes before the work test, so a work fax never fills the work place.
    if (TrimBlanks(numbers[i].written).empty() || NotATelephone(k)) continue;
    if (k.home && home == kNone) home = i;
    if (Untyped(k) && untyped == kNone) untyped = i;
    if (k.mobile && mobile == kNone) mobile = i;
    if (k.work && work == kNone) work = i;
  }
  if (home == kNone) home = untyped != kNone ? untyped : mobile;
  // An index still at kNone empties the field, whatever the contact held before.
  contact->home_phone = home != kNone ? Trimmed(numbers[home].written) : "";
  contact->work_phone = work != kNone ? Trimmed(numbers[work].written) : "";
  // Copies are matched by their trimmed text, so "555-0101" is still listed where "555 0101" was
  // taken.
  for (size_t i = 0; i < numbers.size(); ++i) {
    const std::string written = Trimmed(numbers[i].written);
    // A number written twice is not lost where one of its copies is taken.
    if (written.empty() || i == home || i == work || written == contact->home_phone ||
        written == contact->work_phone) {
      continue;
    }
    contact->numbers_left_out.push_back(written + " (" + KindWords(numbers[i].kinds) + ")");
  }
}

}  // namespace telvora
