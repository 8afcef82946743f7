// Text of other encodings made UTF-8 a chunk at a time, by the C library's iconv: UTF-16 as
// a byte-order mark says, and a CSV file's UTF-8 or Windows-1252 told from its bytes.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

namespace telvora {

class ToUtf8 {
 public:
  // `charset` as iconv names it ("UTF-16LE", "WINDOWS-1252"); `unit`: the bytes of one code
  // unit, skipped with a U+FFFD in their place where they make no character.
  ToUtf8(const char* charset, size_t unit);
  ~ToUtf8();
  ToUtf8(const ToUtf8&) = delete;
  ToUtf8& operator=(const ToUtf8&) = delete;

  // Appends the UTF-8 of `bytes` to `out`; a character cut at the end waits for the next.
  void Feed(std::string_view bytes, std::string* out);
  // The end of the text: a character left cut is a U+FFFD.
  void Finish(std::string* out);
  bool replaced() const { return replaced_; }  // something was replaced by U+FFFD
  size_t held() const { return held_.size(); }

 private:
  iconv_t cd_;
  size_t unit_;
  std::string held_;
  bool replaced_ = false;
};

// UTF-8 where the text is, else Windows-1252, told as the bytes come: all is ASCII (the
// same in both) up to the first byte past it, and the character that starts there decides
// for the rest of the text. Looks ahead by at most the three bytes of one character.
class Utf8OrWindows1252 {
 public:
  enum class Choice { Undecided, Utf8, Windows1252 };
  void Feed(std::string_view bytes, std::string* out);
  void Finish(std::string* out);
  Choice choice() const { return choice_; }
  bool replaced() const { return cp1252_.replaced(); }
  size_t held() const { return start_.size() + cp1252_.held(); }

 private:
  void Decide(std::string* out);

  Choice choice_ = Choice::Undecided;
  std::string start_;  // the bytes of the first character past ASCII, while it is cut
  ToUtf8 cp1252_{"WINDOWS-1252", 1};
};

}  // namespace telvora
