/*
 * Builds names for temporary files and recognises them again, with the marker and suffix length
 * shared by both directions.
 */
#include "platform/posix/temp_names.h"

#include <cstdint>
#include <random>
#include <string_view>

namespace telvora {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kMarker = ".telvora-";
constexpr size_t kSuffixLength = 6;

// Has to accept each character of kAlphabet, or names made here would not be recognised.
bool IsTempSuffix(std::string_view suffix) {
  if (suffix.size() != kSuffixLength) return false;
  for (const char c : suffix) {
    if (!(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z') && !(c >= '0' && c <= '9')) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string NewTempNameOf(const std::string& file_name) {
  // Seeded afresh each time: a name is made once per save, and no state is kept between.
  std::random_device device;
  std::mt19937_64 random{(static_cast<uint64_t>(device()) << 32) | device()};
  // The array's size counts the closing null: 63 - 2 gives 61, the index of the last digit.
  std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 2);
  std::string name = "." + file_name + std::string(kMarker);
  for (size_t i = 0; i < kSuffixLength; ++i) name += kAlphabet[pick(random)];
  return name;
}

bool IsTempNameOf(const std::string& name, const std::string& file_name) {
  const std::string_view text(name);
  // For "a.txt" the head is 1 + 5 + 9 = 15 characters, so a match has 21.
  const size_t head = 1 + file_name.size() + kMarker.size();
  // The length is tested first, so that no substr below can start past the end and throw.
  return text.size() == head + kSuffixLength && text.starts_with('.') &&
         text.substr(1, file_name.size()) == file_name &&
         text.substr(1 + file_name.size(), kMarker.size()) == kMarker &&
         IsTempSuffix(text.substr(head));
}

}  // namespace telvora
