// Border characters of the window frame styles.
#pragma once

#include <cstdint>

namespace telvora {

struct FrameChars {
  uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};

// Styles 0 to 4 are the plain frames, 5 to 9 the same with a shadow; any other style
// draws its own number as every border character.
FrameChars FrameFor(int style);
bool HasShadow(int style);

}  // namespace telvora
