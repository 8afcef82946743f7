// Text snapshots of the screen model for tests and golden files.
#pragma once

#include <string>

#include "screen/screen_model.h"

namespace telvora {

// One row's characters as UTF-8.
std::string RowText(const ScreenModel& screen, int row);
// The characters of `length` cells from column,row as UTF-8.
std::string TextAt(const ScreenModel& screen, int column, int row, int length);
// The whole screen: 25 rows of text, then 25 rows of colour letters with their legend
// ("a 1/2" = blue on green), then the cursor.
std::string DumpScreen(const ScreenModel& screen);

}  // namespace telvora
