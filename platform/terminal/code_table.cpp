/*
 * Builds terminal control strings on first use and hands out references to the kept copies. Both
 * caches store strings in containers that never move their elements, so only the indexes pointing
 * at them are resized or rebuilt. NumberCode reaches its slow path here after its inline look-up
 * misses, while PlaceCode probes a hash table that grows before an insertion could fill it past
 * half. LeastExpansion stands apart, scanning a capability without expanding it.
 */
#include "platform/terminal/code_table.h"

namespace telvora {

const std::string& NumberCode::Make(int number) {
  if (number < 0 || number >= kIndexed) {
    // Numbers outside the index come here on every call, so the string is built only when the
    // entry is new.
    const auto [at, fresh] = other_.try_emplace(number);
    if (fresh) at->second = make_(number);
    return at->second;
  }
  const auto slot = static_cast<size_t>(number);
  if (slot >= index_.size()) index_.resize(slot + 1, nullptr);
  index_[slot] = &made_.emplace_back(make_(number));
  return *index_[slot];
}

size_t PlaceCode::HomeOf(uint64_t key, size_t mask) {
  // The low bits of the product depend on the column alone; the shift brings down bits that the
  // row also affects.
  return (key * 0x9E3779B97F4A7C15ULL) >> 40 & mask;
}

const std::string& PlaceCode::operator()(int row, int column) {
  const uint64_t key =
      (static_cast<uint64_t>(static_cast<uint32_t>(row)) << 32 | static_cast<uint32_t>(column)) + 1;
  // Growing comes first because it changes the mask and moves slots. With 64 slots, 32 strings
  // fit; the next new one needs 128. The free slots also end the probe.
  if (slots_.size() < 2 * (made_.size() + 1)) Grow();
  const size_t mask = slots_.size() - 1;
  for (size_t at = HomeOf(key, mask);; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.key == key) return *slot.code;
    if (slot.key == 0) {
      slot = {key, &made_.emplace_back(make_(row, column))};
      return *slot.code;
    }
  }
}

void PlaceCode::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.key == 0) continue;
    size_t at = HomeOf(slot.key, mask);
    while (slots_[at].key != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

// For "ESC [ %i %p1 %d ; %p2 %d H" without the spaces, four plain characters and two digits give
// 6.
size_t LeastExpansion(std::string_view capability) {
  if (capability.find("$<") != std::string_view::npos) return 0;
  size_t least = 0;
  for (size_t at = 0; at < capability.size(); ++at) {
    if (capability[at] != '%') {
      ++least;
      continue;
    }
    if (++at == capability.size()) return 0;
    const char c = capability[at];
    if (c == '%') {
      ++least;
    } else if (c == 'p' || c == 'P' || c == 'g') {
      ++at;  // the parameter's number or the variable's letter
    } else if (c == '\'') {
      at += 2;  // a character and its closing quote
    } else if (c == '{') {
      at = capability.find('}', at);
      if (at == std::string_view::npos) return 0;
    } else if (std::string_view("i+-*/m&|^=<>AO!~l").find(c) != std::string_view::npos) {
      // arithmetic and the like: nothing written
    } else {
      // A number printed, with its flags and width: at least one digit; a precision may
      // print none. Anything else (%c, %s, %?) cannot be told.
      size_t end = at;
      if (end < capability.size() && capability[end] == ':') ++end;
      while (end < capability.size() &&
             std::string_view("-+# 0123456789").find(capability[end]) != std::string_view::npos)
        ++end;
      if (end >= capability.size() ||
          std::string_view("doxX").find(capability[end]) == std::string_view::npos)
        return 0;
      ++least;
      at = end;
    }
  }
  return least;
}

}  // namespace telvora
