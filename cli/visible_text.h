// Text from outside (a file, a file name, a card, the environment, the book) made safe to
// print on a terminal: nothing in it can move the cursor, ring the bell or start an escape
// sequence.
#pragma once

#include <string>
#include <string_view>

namespace telvora {

// `text` as UTF-8 with every control character as visible `\xNN` escapes of its bytes: C0
// (tab and line feed too), DEL and C1 (U+0080 to U+009F, two bytes each); so is every byte
// that is not part of valid UTF-8 (a raw 0x80 to 0x9F among them). All else is kept as it
// is.
std::string VisibleText(std::string_view text);

}  // namespace telvora
