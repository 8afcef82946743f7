// A length-prefixed text in place: one length byte, then `capacity` character bytes of
// which the first `length` are the value. Setting a value writes only the length and the
// characters it needs; the rest of the bytes (the tail) stay as they were.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace telvora {

// Reads the value; the bytes are not changed through it.
class TextFieldView {
 public:
  TextFieldView(const uint8_t* bytes, int capacity) : bytes_(bytes), capacity_(capacity) {}

  int capacity() const { return capacity_; }
  // A length byte above the capacity (a damaged file) counts as the capacity.
  int length() const { return std::min<int>(bytes_[0], capacity_); }
  bool empty() const { return length() == 0; }
  std::string value() const {
    return std::string(reinterpret_cast<const char*>(bytes_ + 1), length());
  }

 private:
  const uint8_t* bytes_;
  int capacity_;
};

class TextField : public TextFieldView {
 public:
  TextField(uint8_t* bytes, int capacity) : TextFieldView(bytes, capacity), bytes_(bytes) {}

  void set(std::string_view text) {
    const int n = std::min<int>(static_cast<int>(text.size()), capacity());
    bytes_[0] = static_cast<uint8_t>(n);
    std::memcpy(bytes_ + 1, text.data(), n);
  }
  void clear() { bytes_[0] = 0; }

 private:
  uint8_t* bytes_;
};

}  // namespace telvora
