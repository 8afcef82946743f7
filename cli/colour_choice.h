// The colours the full-screen program draws in, as the user chose them: --colours, else
// TELVORA_COLOURS, else none where NO_COLOR is set, else the PC's own.
#pragma once

#include <optional>
#include <string_view>

#include "platform/terminal/cell_look.h"

namespace telvora {

// "pc", "terminal" or "mono"; nothing for any other word.
std::optional<ColourChoice> ColourChoiceNamed(std::string_view word);

// `option`: the word of --colours (empty where not given, else one ColourChoiceNamed
// knows); the environment's TELVORA_COLOURS and NO_COLOR, nullptr where unset. A
// TELVORA_COLOURS of another word counts as unset.
ColourChoice ChooseColours(std::string_view option, const char* telvora_colours,
                           const char* no_color);

}  // namespace telvora
