// A text's physical lines, given a chunk at a time, as the vCard and CSV readers count
// them: CRLF, LF and a lone CR each end one; the last line is one without its end too,
// where it is not empty.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace telvora {

class LineSplitter {
 public:
  // A line without its end, and its end: "\r\n", "\n", "\r", or "" for the last line of a
  // text that does not end in one. The line is only valid during the call.
  using Take = std::function<void(std::string_view line, std::string_view end)>;

  void Feed(std::string_view bytes, const Take& take);
  // The end of the text: the line not yet ended, if any.
  void Finish(const Take& take);
  // The bytes of the line not yet ended (a limit on them bounds a reader's memory).
  size_t held() const { return partial_.size(); }

 private:
  std::string partial_;
  bool after_cr_ = false;  // partial_ ended in '\r', and a '\n' may follow in the next chunk
};

}  // namespace telvora
