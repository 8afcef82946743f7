/*
 * Turns a mouse press into queued keys: Press matches it against the current table and fills
 * typed_, which NextKey empties from the front. Nested ClickOffers must end in reverse order of
 * creation, since each holds the table it replaced.
 */
#include "screen/click_areas.h"

#include <utility>

namespace telvora {

bool ClickAreas::Press(const InputEvent& press) {
  typed_.clear();
  if (press.code == kRightButton) {
    if (table_.cancel) typed_.push_back(*table_.cancel);
    return !typed_.empty();
  }
  // Both end columns count as inside, and where areas overlap the one added first wins.
  for (const Area& area : table_.areas) {
    if (press.row == area.row && press.column >= area.first_column &&
        press.column <= area.last_column) {
      typed_ = area.keys;
      break;
    }
  }
  return !typed_.empty();
}

std::optional<InputEvent> ClickAreas::NextKey() {
  if (typed_.empty()) return std::nullopt;
  const InputEvent key = typed_.front();
  typed_.erase(typed_.begin());
  return key;
}

ClickOffer::ClickOffer(ClickAreas& clicks) : clicks_(clicks), before_(std::move(clicks.table_)) {
  // Moving from the old table leaves its cancel key set, so a fresh table must replace it.
  clicks_.table_ = ClickAreas::Table{};
  clicks_.table_.offered = true;
  clicks_.typed_.clear();
}

ClickOffer::~ClickOffer() {
  clicks_.table_ = std::move(before_);
  clicks_.typed_.clear();
}

ClickOffer& ClickOffer::Add(int row, int first_column, int last_column,
                            std::vector<InputEvent> keys) {
  // Keeps the first keys: of seven, the last two are dropped.
  if (keys.size() > ClickAreas::kMaxKeys) keys.resize(ClickAreas::kMaxKeys);
  clicks_.table_.areas.push_back({row, first_column, last_column, std::move(keys)});
  return *this;
}

ClickOffer& ClickOffer::CancelWith(InputEvent key) {
  clicks_.table_.cancel = key;
  return *this;
}

}  // namespace telvora
