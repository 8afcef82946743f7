/*
 * Matches a colour word exactly, case included, and tries the sources in order until one of them
 * holds a known word.
 */
#include "cli/colour_choice.h"

namespace telvora {

std::optional<ColourChoice> ColourChoiceNamed(std::string_view word) {
  if (word == "pc") return ColourChoice::Pc;
  if (word == "terminal") return ColourChoice::Terminal;
  if (word == "mono") return ColourChoice::Mono;
  return std::nullopt;
}

ColourChoice ChooseColours(std::string_view option, const char* telvora_colours,
                           const char* no_color) {
  // An empty option is no known word, so leaving out --colours leads on to the environment.
  if (const std::optional<ColourChoice> chosen = ColourChoiceNamed(option)) return *chosen;
  if (telvora_colours != nullptr) {
    if (const std::optional<ColourChoice> chosen = ColourChoiceNamed(telvora_colours)) {
      return *chosen;
    }
  }
  // NO_COLOR asks for no colours whatever its value.
  return no_color != nullptr ? ColourChoice::Mono : ColourChoice::Pc;
}

}  // namespace telvora
