// Text in the scripts code page 437 lacks made Latin letters by ICU's transliteration
// (Russian and Greek by their own rules, then "Any-Latin" and "Latin-ASCII"): 王小明 becomes
// "wang xiao ming", Ярослав "Yaroslav", Ł "L". The rules are ICU's, not a table of ours. One
// per thread: ICU's transliterator is not to be shared between threads.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "interchange/icu_calls.h"

namespace telvora {

class Romaniser {
 public:
  explicit Romaniser(const IcuCalls& icu);
  Romaniser(const Romaniser&) = delete;
  Romaniser& operator=(const Romaniser&) = delete;
  ~Romaniser();

  // False where ICU would not open the transform; why() then says why in one line.
  bool ready() const { return transliterator_ != nullptr; }
  const std::string& why() const { return why_; }

  // `text` in normalisation form C (an e and a combining acute accent become é); the text
  // as it is where ICU fails.
  std::u32string Composed(std::u32string_view text) const;
  // `run` through the transform; nullopt where ICU fails.
  std::optional<std::u32string> Romanised(std::u32string_view run) const;
  // True where no character of `run` has a capital or small form (Han, Hangul, Arabic),
  // so its romanised words are all small letters.
  bool Caseless(std::u32string_view run) const;
  // True where some letter of `run` is of a script other than Latin (and so its Latin form
  // is a reading, not the same letters made plain).
  bool OfAnotherScript(std::u32string_view run) const;
  // True for what a transform leaves that stands for no letter of its own and has no form
  // in code page 437: a modifier letter (the ʿ of Arabic's ʿayn), a modifier symbol or a
  // mark.
  bool Droppable(char32_t ch) const;

 private:
  const IcuCalls& icu_;
  UTransliterator* transliterator_ = nullptr;
  std::string why_;
};

}  // namespace telvora
