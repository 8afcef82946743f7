// UTF-8 as other programs' files have it: checked, and made valid where it is not.
#pragma once

#include <string>
#include <string_view>

namespace telvora {

// True when `bytes` is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// `bytes` with every well-formed sequence kept as it is and each ill-formed part (the
// longest start of a sequence that could have been valid, else one byte) replaced by U+FFFD.
// `replaced`, where given, says whether anything was.
std::string ValidUtf8(std::string_view bytes, bool* replaced = nullptr);

// Text from a file made fit for a report line: valid UTF-8, control characters shown as '?',
// and at most `max_bytes` long (cut at the start of a character, "..." added).
std::string ShownText(std::string_view bytes, size_t max_bytes = 60);

}  // namespace telvora
