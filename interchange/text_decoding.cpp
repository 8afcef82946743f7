#include "interchange/text_decoding.h"

#include <cerrno>

#include "interchange/utf8_text.h"

namespace telvora {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the UTF-8 sequence `lead` starts; 1 for a byte that starts none.
size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

}  // namespace

ToUtf8::ToUtf8(const char* charset, size_t unit) : cd_(iconv_open("UTF-8", charset)), unit_(unit) {}

ToUtf8::~ToUtf8() {
  if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
}

void ToUtf8::Feed(std::string_view bytes, std::string* out) {
  held_.append(bytes);
  if (cd_ == reinterpret_cast<iconv_t>(-1)) {  // no such converter: nothing is text
    replaced_ = replaced_ || !held_.empty();
    for (size_t i = 0; i + unit_ <= held_.size(); i += unit_) out->append(kReplacement);
    held_.erase(0, held_.size() - held_.size() % unit_);
    return;
  }
  char* in = held_.data();
  size_t in_left = held_.size();
  char buffer[4096];
  while (in_left > 0) {
    char* to = buffer;
    size_t to_left = sizeof buffer;
    const size_t done = iconv(cd_, &in, &in_left, &to, &to_left);
    out->append(buffer, static_cast<size_t>(to - buffer));
    if (done != static_cast<size_t>(-1) || errno == E2BIG) continue;
    if (errno == EINVAL) break;  // a character cut at the end: kept for the next bytes
    // EILSEQ: no character; one code unit (or what is left) replaced.
    const size_t skipped = in_left < unit_ ? in_left : unit_;
    in += skipped;
    in_left -= skipped;
    out->append(kReplacement);
    replaced_ = true;
  }
  held_.erase(0, held_.size() - in_left);
}

void ToUtf8::Finish(std::string* out) {
  if (held_.empty()) return;
  held_.clear();
  out->append(kReplacement);
  replaced_ = true;
}

void Utf8OrWindows1252::Feed(std::string_view bytes, std::string* out) {
  if (choice_ == Choice::Utf8) return out->append(bytes), void();
  if (choice_ == Choice::Windows1252) return cp1252_.Feed(bytes, out);
  while (!bytes.empty() && choice_ == Choice::Undecided) {
    if (start_.empty()) {
      // ASCII passes as it is, in runs.
      size_t ascii = 0;
      while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
      out->append(bytes.substr(0, ascii));
      bytes.remove_prefix(ascii);
      if (bytes.empty()) return;
    }
    const unsigned char next = static_cast<unsigned char>(bytes[0]);
    start_ += bytes[0];
    bytes.remove_prefix(1);
    // Whole, or cut short by a byte that continues no sequence.
    const bool broken = start_.size() > 1 && (next < 0x80 || next > 0xBF);
    if (broken || start_.size() == SequenceLength(static_cast<unsigned char>(start_[0]))) {
      Decide(out);
    }
  }
  if (!bytes.empty()) Feed(bytes, out);
}

void Utf8OrWindows1252::Decide(std::string* out) {
  choice_ = IsValidUtf8(start_) ? Choice::Utf8 : Choice::Windows1252;
  std::string start = std::move(start_);
  start_.clear();
  Feed(start, out);
}

void Utf8OrWindows1252::Finish(std::string* out) {
  if (!start_.empty()) Decide(out);  // a character cut by the end is no UTF-8
  if (choice_ == Choice::Windows1252) cp1252_.Finish(out);
}

}  // namespace telvora
