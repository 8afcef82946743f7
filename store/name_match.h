// The name search's rule, shared by the match list and the command-line tools.
#pragma once

#include <string_view>

namespace telvora {

// True where `name` holds `text` anywhere, letters a to z matching their capitals (every
// other character only itself: UpperCase). Both are code page 437; an empty text is in
// every name.
bool NameContains(std::string_view name, std::string_view text);

}  // namespace telvora
