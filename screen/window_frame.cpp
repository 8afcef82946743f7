/*
 * Maps a style number to its border characters and tells which styles cast a shadow.
 */
#include "screen/window_frame.h"

namespace telvora {

FrameChars FrameFor(int style) {
  // Shadow styles share the plain frames: 9 becomes 4, while 176 passes unchanged to the default.
  switch (style >= 5 && style <= 9 ? style - 5 : style) {
    case 0:
      return {' ', ' ', ' ', ' ', ' ', ' '};
    case 1:
      return {218, 191, 192, 217, 196, 179};
    case 2:
      return {201, 187, 200, 188, 205, 186};
    case 3:
      return {214, 183, 211, 189, 196, 186};
    case 4:
      return {213, 184, 212, 190, 205, 179};
    default: {
      const auto ch = static_cast<uint8_t>(style);
      return {ch, ch, ch, ch, ch, ch};
    }
  }
}

bool HasShadow(int style) {
  return style >= 5 && style <= 9;
}

}  // namespace telvora
