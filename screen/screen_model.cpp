/*
 * Shifts the row-major cells one row towards the front, leaving the cursor where it is.
 */
#include "screen/screen_model.h"

#include <algorithm>

namespace telvora {

void ScreenModel::ScrollUp(uint8_t attr) {
  std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), Cell{' ', attr});
}

}  // namespace telvora
