/*
 * Sorts a command's words into operands, flags and options with a value, in one pass that keeps
 * their order. Apart from help, the options it accepts come from the caller's lists. A misuse ends
 * the pass and leaves what was read before it.
 */
#include "cli/command_words.h"

#include <algorithm>

namespace telvora {
namespace {

bool Knows(const std::vector<std::string_view>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

CommandWords ReadCommandWords(const std::vector<std::string>& words, const CommandOptions& known) {
  CommandWords read;
  bool options_end = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (options_end || word.size() < 2 || word[0] != '-') {
      read.words.push_back({"", word});
      continue;
    }
    if (word == "--") {
      options_end = true;
      continue;
    }
    if (word == "-h" || word == "--help") {
      read.help = true;
      continue;
    }
    if (Knows(known.flags, word)) {
      read.words.push_back({word, ""});
      continue;
    }
    // "--name=VALUE", "-xVALUE", or the name alone with its value in the next word.
    const bool long_option = word[1] == '-';
    // For "--format=csv" this is 8, the place of the '='; for "-oFILE" it is 2, where the value
    // starts. A long option without '=' gives npos, which fails the size test below.
    const size_t name_end = long_option ? word.find('=') : 2;
    const std::string name = word.substr(0, name_end);
    if (!Knows(known.valued, name)) {
      read.error = "unknown option " + word.substr(0, word.find('='));
      break;
    }
    if (name_end < word.size()) {
      read.words.push_back({name, word.substr(long_option ? name_end + 1 : name_end)});
    } else if (i + 1 < words.size()) {
      read.words.push_back({name, words[++i]});
    } else {
      read.error = "option " + name + " needs a value";
      break;
    }
  }
  return read;
}

}  // namespace telvora
