#include "interchange/cp437_text.h"

#include <iconv.h>
#include <locale.h>

#include <cstdio>

#include "screen/cp437.h"

namespace telvora {
namespace {

// The converter, and the locale its transliteration is taken from, for the whole run.
class Converter {
 public:
  Converter() {
    locale_ = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    Use use(locale_);
    cd_ = ::iconv_open("CP437//TRANSLIT", "UTF-8");
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) ::iconv_close(cd_);
    if (locale_ != static_cast<locale_t>(nullptr)) ::freelocale(locale_);
  }

  // One character (its UTF-8 bytes) as code page 437 bytes; "" where iconv has no form.
  std::string Convert(std::string_view character) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return "";
    Use use(locale_);
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state
    char out[32];
    char* in_at = const_cast<char*>(character.data());
    size_t in_left = character.size();
    char* out_at = out;
    size_t out_left = sizeof out;
    if (::iconv(cd_, &in_at, &in_left, &out_at, &out_left) == static_cast<size_t>(-1)) return "";
    return std::string(out, static_cast<size_t>(out_at - out));
  }

 private:
  // The thread's locale for the length of a call, where C.UTF-8 could be had.
  class Use {
   public:
    explicit Use(locale_t locale)
        : previous_(locale != static_cast<locale_t>(nullptr) ? ::uselocale(locale)
                                                             : static_cast<locale_t>(nullptr)) {}
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    ~Use() {
      if (previous_ != static_cast<locale_t>(nullptr)) ::uselocale(previous_);
    }

   private:
    locale_t previous_;
  };

  locale_t locale_ = static_cast<locale_t>(nullptr);
  iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
};

void NoteUnmapped(std::string_view shown, std::string* unmapped) {
  if (unmapped->find(shown) == std::string::npos) unmapped->append(shown);
}

}  // namespace

Cp437Text Utf8ToCp437(std::string_view utf8) {
  static thread_local Converter converter;
  Cp437Text result;
  result.text.reserve(utf8.size());
  size_t at = 0;
  while (at < utf8.size()) {
    const Utf8Char ch = DecodeUtf8Char(utf8.substr(at));
    const std::string_view bytes = utf8.substr(at, ch.length);
    at += ch.length;
    if (ch.status != Utf8Char::Status::Valid) {
      // Not UTF-8: each byte of it is a '?'.
      for (const char byte : bytes) {
        char shown[8];
        std::snprintf(shown, sizeof shown, "\\x%02X", static_cast<unsigned>(byte) & 0xFFu);
        NoteUnmapped(shown, &result.unmapped);
        result.text += '?';
      }
      result.changed = true;
      continue;
    }
    const char32_t code = ch.code_point;
    if (code >= 0x20 && code < 0x7F) {
      result.text += static_cast<char>(code);
      continue;
    }
    if (code < 0x20 || code == 0x7F) {
      if (code == '\r' && at < utf8.size() && utf8[at] == '\n') ++at;
      result.text += ' ';
      result.changed = true;
      continue;
    }
    const std::string converted = converter.Convert(bytes);
    // iconv's own mark for a character it could not transliterate.
    if (converted.empty() || converted == "?") {
      NoteUnmapped(bytes, &result.unmapped);
      result.text += '?';
      result.changed = true;
      continue;
    }
    // An exact form is the character the screen shows for it; anything else is a
    // transliteration.
    if (converted.size() != 1 || Cp437ToUnicode(static_cast<uint8_t>(converted[0])) != code) {
      result.changed = true;
    }
    result.text += converted;
  }
  return result;
}

}  // namespace telvora
