/*
 * Cuts chunks into lines, keeping only the unfinished line between calls; a CR that ends a chunk
 * holds its line back until the next byte or the end of the text settles its ending.
 */
#include "interchange/text_lines.h"

namespace telvora {

void LineSplitter::Feed(std::string_view bytes, const Take& take) {
  size_t at = 0;
  if (after_cr_ && !bytes.empty()) {
    after_cr_ = false;
    const bool lf = bytes[0] == '\n';
    take(partial_, lf ? "\r\n" : "\r");
    partial_.clear();
    at = lf ? 1 : 0;
  }
  while (at < bytes.size()) {
    const size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string_view::npos) {
      partial_.append(bytes.substr(at));
      return;
    }
    if (bytes[end] == '\r' && end + 1 == bytes.size()) {
      // Whether "\r\n" ends this line is told by the next chunk.
      partial_.append(bytes.substr(at, end - at));
      after_cr_ = true;
      return;
    }
    // Reading one past a CR is in range, since a CR that ends the chunk has returned above.
    const size_t end_size = bytes[end] == '\r' && bytes[end + 1] == '\n' ? 2 : 1;
    if (partial_.empty()) {
      take(bytes.substr(at, end - at), bytes.substr(end, end_size));
    } else {
      partial_.append(bytes.substr(at, end - at));
      take(partial_, bytes.substr(end, end_size));
      partial_.clear();
    }
    at = end + end_size;
  }
}

void LineSplitter::Finish(const Take& take) {
  // Tested first, since a final lone CR ends a line even where that line is empty.
  if (after_cr_) {
    take(partial_, "\r");
  } else if (!partial_.empty()) {
    take(partial_, "");
  }
  partial_.clear();
  after_cr_ = false;
}

}  // namespace telvora
