// A terminal's control strings with numbers in them, as the screen writer weighs them again
// and again: each made once for its numbers and kept, so that weighing one way to move
// against another costs a look-up and a length, not a call that builds a string.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace telvora {

// A code with one number (a count, a column, a colour). The strings it gives stay where
// they are for as long as it lives, so that several of them can be held at once.
class NumberCode {
 public:
  NumberCode() = default;
  explicit NumberCode(std::function<std::string(int)> make) : make_(std::move(make)) {}

  explicit operator bool() const { return static_cast<bool>(make_); }
  const std::string& operator()(int number) {
    const auto slot = static_cast<size_t>(number);
    if (number >= 0 && slot < index_.size() && index_[slot] != nullptr) return *index_[slot];
    return Make(number);
  }

 private:
  const std::string& Make(int number);

  // Numbers from 0 below this are found by index, the others by hashing.
  static constexpr int kIndexed = 1024;

  std::function<std::string(int)> make_;
  std::deque<std::string> made_;           // the strings by index, where they stay
  std::vector<const std::string*> index_;  // by number; null: not made yet
  std::unordered_map<int, std::string> other_;
};

// A code with a row and a column, as the absolute movement.
class PlaceCode {
 public:
  PlaceCode() = default;
  explicit PlaceCode(std::function<std::string(int row, int column)> make)
      : make_(std::move(make)) {}

  explicit operator bool() const { return static_cast<bool>(make_); }
  const std::string& operator()(int row, int column);

 private:
  // The strings made, found by an open hash of their places: a look-up for every jump
  // the writer weighs.
  struct Slot {
    uint64_t key = 0;  // the place plus one; 0: empty
    const std::string* code = nullptr;
  };
  void Grow();
  // Where a key's search starts in a table of `mask` + 1 slots.
  static size_t HomeOf(uint64_t key, size_t mask);

  std::function<std::string(int, int)> make_;
  std::deque<std::string> made_;
  std::vector<Slot> slots_;  // a power of two, at most half full
};

// The fewest bytes a terminfo string with numbers ever expands to, by what it writes
// whatever its numbers: its plain characters and one digit for each number it prints; 0
// where that cannot be told (conditionals, strings, characters made of numbers, padding).
size_t LeastExpansion(std::string_view capability);

}  // namespace telvora
