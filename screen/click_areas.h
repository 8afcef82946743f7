// The places on the screen where a mouse click stands for keys. While a screen waits for a
// key it offers them through a ClickOffer: a left click inside an area types that area's
// keys (those that do the same from the keyboard), the right button the screen's cancel key
// where it has one, and any other click does nothing. Where no screen offers anything (an
// input field, the help screen), a click reaches the reader as it is.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <vector>

#include "screen/input_event.h"

namespace telvora {

class ClickAreas {
 public:
  // The longest run of keys one click types: Esc, a number of three digits and Enter.
  static constexpr size_t kMaxKeys = 5;

  // Whether a screen offers clicks now: then every press is taken here.
  bool Offered() const { return table_.offered; }
  // Takes a press at its position (from 1; a press without one is nowhere): its keys wait
  // for NextKey. False where the press stands for nothing.
  bool Press(const InputEvent& press);
  // The next key of the press last taken, while any is left.
  std::optional<InputEvent> NextKey();

 private:
  friend class ClickOffer;
  struct Area {
    int row, first_column, last_column;
    std::vector<InputEvent> keys;
  };
  struct Table {
    bool offered = false;
    std::vector<Area> areas;
    std::optional<InputEvent> cancel;
  };

  Table table_;
  std::vector<InputEvent> typed_;  // the keys of the last press, the next one first
};

// What one screen offers for the wait that follows; at its end what was offered before
// comes back (mostly nothing), and keys of a click not read yet are dropped.
class ClickOffer {
 public:
  explicit ClickOffer(ClickAreas& clicks);
  ~ClickOffer();
  ClickOffer(const ClickOffer&) = delete;
  ClickOffer& operator=(const ClickOffer&) = delete;

  // A left click from `first_column` to `last_column` of `row` types `keys` (at most
  // ClickAreas::kMaxKeys).
  ClickOffer& Add(int row, int first_column, int last_column, std::vector<InputEvent> keys);
  ClickOffer& Add(int row, int first_column, int last_column, InputEvent key) {
    return Add(row, first_column, last_column, std::vector<InputEvent>{key});
  }
  // The right button types `key`.
  ClickOffer& CancelWith(InputEvent key);

 private:
  ClickAreas& clicks_;
  ClickAreas::Table before_;
};

}  // namespace telvora
