#include "interchange/romaniser.h"

#include <unicode/utypes.h>

namespace telvora {
namespace {

// A run grows this much at most in the transform (one Han character gives a syllable of up
// to six letters and a blank); past it the transform is tried once more with what ICU says
// it needs.
constexpr int32_t kGrowth = 8;

std::u16string Utf16Of(std::u32string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char32_t ch : text) {
    if (ch < 0x10000) {
      out += static_cast<char16_t>(ch);
    } else {
      out += static_cast<char16_t>(0xD800 + ((ch - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF));
    }
  }
  return out;
}

std::u32string Utf32Of(std::u16string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      out += 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else {
      out += unit;  // a lone surrogate, which the transforms never make, is kept as it is
    }
  }
  return out;
}

}  // namespace

Romaniser::Romaniser(const IcuCalls& icu) : icu_(icu) {
  // Russian and Greek by ICU's rules for them (BGN/PCGN and UN), which read Ж, Я, Ю as
  // "Zh", "Ya", "Yu" and modern Greek as it is spoken: Any-Latin alone gives scholarly
  // forms (Ž, Â, Û) that come out plain as "Z", "A", "U" ("Aroslav" for Ярослав).
  static constexpr char16_t kTransform[] =
      u"Russian-Latin/BGN; Greek-Latin/UNGEGN; Any-Latin; Latin-ASCII";
  UParseError where{};
  UErrorCode status = U_ZERO_ERROR;
  transliterator_ =
      icu_.open_transliterator(kTransform, -1, UTRANS_FORWARD, nullptr, 0, &where, &status);
  if (U_FAILURE(status)) {
    if (transliterator_ != nullptr) icu_.close_transliterator(transliterator_);
    transliterator_ = nullptr;
    why_ = "ICU cannot open its romanising transforms (error " +
           std::to_string(static_cast<int>(status)) + ")";
  }
}

Romaniser::~Romaniser() {
  if (transliterator_ != nullptr) icu_.close_transliterator(transliterator_);
}

std::u32string Romaniser::Composed(std::u32string_view text) const {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = icu_.nfc_instance(&status);
  if (U_FAILURE(status)) return std::u32string(text);
  const std::u16string in = Utf16Of(text);
  // Unicode keeps normalisation form C within three times the text's length (a few
  // characters, such as U+0958, are decomposed by it).
  std::u16string out(in.size() * 3, u'\0');
  const int32_t length = icu_.normalize(nfc, in.data(), static_cast<int32_t>(in.size()), out.data(),
                                        static_cast<int32_t>(out.size()), &status);
  if (U_FAILURE(status)) return std::u32string(text);
  out.resize(static_cast<size_t>(length));
  return Utf32Of(out);
}

std::optional<std::u32string> Romaniser::Romanised(std::u32string_view run) const {
  if (transliterator_ == nullptr) return std::nullopt;
  const std::u16string in = Utf16Of(run);
  int32_t capacity = static_cast<int32_t>(in.size()) * kGrowth + 16;
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::u16string text = in;
    text.resize(static_cast<size_t>(capacity));
    int32_t length = static_cast<int32_t>(in.size());
    int32_t limit = length;
    UErrorCode status = U_ZERO_ERROR;
    icu_.transliterate(transliterator_, text.data(), &length, capacity, 0, &limit, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && length > capacity) {
      capacity = length;
      continue;
    }
    if (U_FAILURE(status)) return std::nullopt;
    text.resize(static_cast<size_t>(length));
    return Utf32Of(text);
  }
  return std::nullopt;
}

bool Romaniser::Caseless(std::u32string_view run) const {
  for (const char32_t ch : run) {
    if (icu_.has_binary_property(static_cast<UChar32>(ch), UCHAR_CASED)) return false;
  }
  return true;
}

bool Romaniser::OfAnotherScript(std::u32string_view run) const {
  for (const char32_t ch : run) {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = icu_.script(static_cast<UChar32>(ch), &status);
    if (U_SUCCESS(status) && script != USCRIPT_LATIN && script != USCRIPT_COMMON &&
        script != USCRIPT_INHERITED) {
      return true;
    }
  }
  return false;
}

bool Romaniser::Droppable(char32_t ch) const {
  switch (icu_.char_type(static_cast<UChar32>(ch))) {
    case U_MODIFIER_LETTER:
    case U_MODIFIER_SYMBOL:
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
      return true;
    default:
      return false;
  }
}

}  // namespace telvora
