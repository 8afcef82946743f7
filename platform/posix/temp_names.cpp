/*
 * Makes random suffixes for temporary file names and recognises names that carry one, both through
 * the same test, so a generated suffix is accepted later.
 */
#include "platform/posix/temp_names.h"

#include <random>

namespace telvora {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kSuffixLength = 6;

bool IsTempSuffix(const std::string& suffix) {
  if (suffix.size() != kSuffixLength) return false;
  bool upper = false, lower = false, digit = false;
  for (const char c : suffix) {
    upper |= c >= 'A' && c <= 'Z';
    lower |= c >= 'a' && c <= 'z';
    digit |= c >= '0' && c <= '9';
    if (!(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z') && !(c >= '0' && c <= '9')) {
      return false;
    }
  }
  return upper && lower && digit;
}

}  // namespace

std::string NewTempSuffix() {
  static std::mt19937_64 random{std::random_device{}()};
  // Both bounds are inclusive: the array holds 62 characters and a closing zero, so sizeof is 63
  // and the last index 61.
  std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 2);
  std::string suffix(kSuffixLength, ' ');
  do {
    for (char& c : suffix) c = kAlphabet[pick(random)];
  } while (!IsTempSuffix(suffix));
  return suffix;
}

bool IsTempNameOf(const std::string& name, const std::string& file_name) {
  // The length is compared first, which keeps the index and substr after it in range; for
  // phone.dat (9 characters) it must be 16.
  return name.size() == file_name.size() + 1 + kSuffixLength &&
         name.compare(0, file_name.size(), file_name) == 0 && name[file_name.size()] == '.' &&
         IsTempSuffix(name.substr(file_name.size() + 1));
}

}  // namespace telvora
