#include "platform/terminal/code_table.h"

namespace telvora {

const std::string& NumberCode::Make(int number) {
  if (number < 0 || number >= kIndexed) {
    const auto [at, fresh] = other_.try_emplace(number);
    if (fresh) at->second = make_(number);
    return at->second;
  }
  const auto slot = static_cast<size_t>(number);
  if (slot >= index_.size()) index_.resize(slot + 1, nullptr);
  index_[slot] = &made_.emplace_back(make_(number));
  return *index_[slot];
}

const std::string& PlaceCode::operator()(int row, int column) {
  const uint64_t key =
      (static_cast<uint64_t>(static_cast<uint32_t>(row)) << 32 | static_cast<uint32_t>(column)) + 1;
  if (slots_.size() < 2 * (made_.size() + 1)) Grow();
  const size_t mask = slots_.size() - 1;
  for (size_t at = (key * 0x9E3779B97F4A7C15ULL) >> 40 & mask;; at = (at + 1) & mask) {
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
    size_t at = (slot.key * 0x9E3779B97F4A7C15ULL) >> 40 & mask;
    while (slots_[at].key != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

}  // namespace telvora
