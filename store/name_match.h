// The name search's rule, shared by the match list and the command-line tools.
#pragma once

#include <string_view>

namespace telvora {

// True where `name` holds `text` anywhere, each letter of code page 437 that has a capital
// and a small form matching both: a to z, Ç ç, Ü ü, É é, Ä ä, Å å, Æ æ, Ö ö, Ñ ñ, Σ σ, Φ φ
// (the letters without a capital in the code page, á say, only themselves; the sort
// order is another matter). Both are code page 437; an empty text is in every name.
bool NameContains(std::string_view name, std::string_view text);

}  // namespace telvora
