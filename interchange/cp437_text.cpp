#include "interchange/cp437_text.h"

#include <iconv.h>
#include <locale.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "interchange/romaniser.h"
#include "screen/cp437.h"

namespace telvora {
namespace {

// The converters, and the locale iconv's transliteration is taken from, for the whole run
// of a thread.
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

  // ICU's transform, opened the first time a text wants it; nullptr where it cannot be had,
  // with `why` set.
  Romaniser* romaniser(std::string* why) {
    if (!tried_) {
      tried_ = true;
      if (const IcuCalls* icu = LoadedIcu(&why_)) {
        romaniser_.emplace(*icu);
        if (!romaniser_->ready()) {
          why_ = romaniser_->why();
          romaniser_.reset();
        }
      }
    }
    *why = why_;
    return romaniser_ ? &*romaniser_ : nullptr;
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
  bool tried_ = false;
  std::optional<Romaniser> romaniser_;
  std::string why_;
};

void NoteUnmapped(std::string_view shown, std::string* unmapped) {
  if (unmapped->find(shown) == std::string::npos) unmapped->append(shown);
}

bool IsControl(char32_t ch) {
  return ch < 0x20 || ch == 0x7F;
}

// The code page 437 byte that is `ch` itself, where there is one that a field may hold: the
// glyphs of the control bytes (☺ for 1) are not taken for them.
std::optional<uint8_t> ExactForm(char32_t ch) {
  const std::optional<uint8_t> byte = UnicodeToCp437(ch);
  if (!byte || *byte < 0x20 || *byte == 0x7F) return std::nullopt;
  return byte;
}

bool IsGreek(char32_t ch) {
  return (ch >= 0x370 && ch < 0x400) || (ch >= 0x1F00 && ch < 0x2000);
}

bool Lacking(char32_t ch) {
  return !IsControl(ch) && !ExactForm(ch);
}

// Which characters go to the transform: those code page 437 lacks, and the Greek letters
// it has (α, π, Σ …) where the text holds Greek letters it lacks, so that a Greek name is
// romanised whole ("Ελένη Σ." is "Eleni S.").
std::vector<bool> ToRomanise(const std::u32string& chars) {
  std::vector<bool> wanted(chars.size());
  bool greek = false;
  for (size_t i = 0; i < chars.size(); ++i) {
    wanted[i] = Lacking(chars[i]);
    greek = greek || (wanted[i] && IsGreek(chars[i]));
  }
  for (size_t i = 0; greek && i < chars.size(); ++i) {
    if (IsGreek(chars[i])) wanted[i] = true;
  }
  return wanted;
}

// One character by iconv: its exact form or a transliteration; false where iconv has
// neither.
bool AppendByIconv(char32_t ch, const std::string& bytes, Converter& converter, Cp437Text* result) {
  const std::string converted = converter.Convert(bytes);
  // iconv's own mark for a character it could not transliterate.
  if (converted.empty() || converted == "?") return false;
  // An exact form is the character the screen shows for it; anything else is a
  // transliteration.
  if (converted.size() != 1 || Cp437ToUnicode(static_cast<uint8_t>(converted[0])) != ch) {
    result->changed = true;
  }
  result->text += converted;
  return true;
}

// One character by iconv, else a '?'.
void AppendTransliterated(char32_t ch, Converter& converter, Cp437Text* result) {
  std::string bytes;
  AppendUtf8(ch, &bytes);
  if (AppendByIconv(ch, bytes, converter, result)) return;
  NoteUnmapped(bytes, &result->unmapped);
  result->text += '?';
  result->changed = true;
}

bool IsWordByte(char ch) {
  const auto byte = static_cast<uint8_t>(ch);
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9') || byte == '\'' || byte >= 0x80;
}

// The small letter that starts each word of text[from..] made a capital.
void CapitaliseWords(std::string* text, size_t from) {
  for (size_t k = from; k < text->size(); ++k) {
    char& ch = (*text)[k];
    if (ch >= 'a' && ch <= 'z' && (k == 0 || !IsWordByte((*text)[k - 1]))) {
      ch = static_cast<char>(ch - 'a' + 'A');
    }
  }
}

// A run of characters through ICU's transform, what it leaves outside code page 437 then
// by iconv (or left out, where it stands for no letter).
void AppendRomanised(std::u32string_view run, const Romaniser& romaniser, Converter& converter,
                     Cp437Text* result) {
  const std::optional<std::u32string> latin = romaniser.Romanised(run);
  if (!latin) {
    for (const char32_t ch : run) AppendTransliterated(ch, converter, result);
    return;
  }
  result->changed = true;
  if (romaniser.OfAnotherScript(run)) result->romanised = true;
  const size_t start = result->text.size();
  for (const char32_t ch : *latin) {
    if (const std::optional<uint8_t> byte = ExactForm(ch)) {
      result->text += static_cast<char>(*byte);
      continue;
    }
    std::string bytes;
    AppendUtf8(ch, &bytes);
    if (AppendByIconv(ch, bytes, converter, result)) continue;
    NoteUnmapped(bytes, &result->unmapped);
    if (!romaniser.Droppable(ch)) result->text += '?';
  }
  if (romaniser.Caseless(run)) CapitaliseWords(&result->text, start);
}

// The most characters given to ICU's transform at once.
constexpr size_t kMostRun = 64;

// A stretch of valid UTF-8, decoded, until the text is longer than `enough`.
void AppendValid(std::u32string chars, Romanising romanising, size_t enough, Converter& converter,
                 Cp437Text* result) {
  Romaniser* romaniser = nullptr;
  bool lacking = false;
  for (const char32_t ch : chars) lacking = lacking || Lacking(ch);
  if (lacking && romanising == Romanising::WhereLoaded) {
    std::string why;
    romaniser = converter.romaniser(&why);
    if (romaniser == nullptr && result->romaniser_missing.empty()) result->romaniser_missing = why;
  }
  if (romaniser != nullptr) {
    std::u32string composed = romaniser->Composed(chars);
    if (composed != chars) result->changed = true;
    chars = std::move(composed);
  }
  const std::vector<bool> wanted =
      romaniser != nullptr ? ToRomanise(chars) : std::vector<bool>(chars.size(), false);
  size_t i = 0;
  while (i < chars.size() && result->text.size() <= enough) {
    const char32_t ch = chars[i];
    if (wanted[i]) {
      // A long run goes in pieces (its marks kept with their letter): ICU's time grows
      // with the square of the length of what it is given at once.
      size_t end = i;
      while (end < chars.size() && wanted[end] && end - i < kMostRun) ++end;
      while (end < chars.size() && wanted[end] && romaniser->Droppable(chars[end])) ++end;
      AppendRomanised(std::u32string_view(chars).substr(i, end - i), *romaniser, converter, result);
      i = end;
    } else if (IsControl(ch)) {
      ++i;
      if (ch == '\r' && i < chars.size() && chars[i] == '\n') ++i;
      result->text += ' ';
      result->changed = true;
    } else if (const std::optional<uint8_t> byte = ExactForm(ch)) {
      result->text += static_cast<char>(*byte);
      ++i;
    } else {
      AppendTransliterated(ch, converter, result);
      ++i;
    }
  }
}

}  // namespace

Cp437Text Utf8ToCp437(std::string_view utf8, Romanising romanising, size_t enough) {
  static thread_local Converter converter;
  Cp437Text result;
  result.text.reserve(std::min(utf8.size(), enough));
  size_t at = 0;
  while (at < utf8.size() && result.text.size() <= enough) {
    const Utf8Char first = DecodeUtf8Char(utf8.substr(at));
    if (first.status != Utf8Char::Status::Valid) {
      // Not UTF-8: each byte of it is a '?'.
      for (const char byte : utf8.substr(at, first.length)) {
        char shown[8];
        std::snprintf(shown, sizeof shown, "\\x%02X", static_cast<unsigned>(byte) & 0xFFu);
        NoteUnmapped(shown, &result.unmapped);
        result.text += '?';
      }
      result.changed = true;
      at += first.length;
      continue;
    }
    std::u32string chars;
    for (Utf8Char ch = first; ch.status == Utf8Char::Status::Valid;
         ch = DecodeUtf8Char(utf8.substr(at))) {
      chars += ch.code_point;
      at += ch.length;
      if (at == utf8.size()) break;
    }
    AppendValid(std::move(chars), romanising, enough, converter, &result);
  }
  return result;
}

}  // namespace telvora
