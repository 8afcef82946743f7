#include "interchange/vcard_reader.h"

#include <iconv.h>

#include <cerrno>
#include <optional>
#include <unordered_map>

#include "interchange/number_choice.h"
#include "interchange/text_lines.h"
#include "interchange/text_parts.h"
#include "interchange/utf8_text.h"

namespace telvora {
namespace {

constexpr size_t kNone = std::string_view::npos;

char UpperChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperChar(c);
  return out;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}

std::string LinePrefix(int line) {
  return std::to_string(line) + ": ";
}

// ---- Content lines: physical lines unfolded into one line per property.

enum class Encoding { Plain, QuotedPrintable, Base64 };

struct ContentLine {
  std::string text;
  int number = 0;  // of its first physical line
};

// The name and parameters of a content line, up to its first ':' outside double quotes
// (else its first ':'); kNone where it has none.
size_t ValueColon(std::string_view line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) return i;
  }
  return line.find(':');
}

// Splits at `separator` outside double quotes.
std::vector<std::string_view> SplitOutsideQuotes(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == separator && !quoted) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::string_view Unquoted(std::string_view value) {
  value = TrimBlanks(value);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

bool IsEncodingWord(std::string_view word) {
  return SameText(word, "QUOTED-PRINTABLE") || SameText(word, "BASE64") || SameText(word, "B") ||
         SameText(word, "8BIT") || SameText(word, "7BIT");
}

// Name, group and parameters of the part of a content line before its value.
void ParseHead(std::string_view head, VCardProperty* property) {
  const std::vector<std::string_view> tokens = SplitOutsideQuotes(head, ';');
  std::string_view name = TrimBlanks(tokens[0]);
  if (const size_t dot = name.rfind('.'); dot != kNone) {
    property->group = std::string(name.substr(0, dot));
    name = name.substr(dot + 1);
  }
  property->name = UpperCase(name);
  // Parameters of one name are merged: TYPE=home;TYPE=voice is TYPE=home,voice.
  std::unordered_map<std::string, size_t> index;
  auto parameter = [&](const std::string& parameter_name) -> VCardParameter& {
    auto [it, added] = index.try_emplace(parameter_name, property->parameters.size());
    if (added) property->parameters.push_back({parameter_name, {}});
    return property->parameters[it->second];
  };
  for (size_t t = 1; t < tokens.size(); ++t) {
    const std::string_view token = TrimBlanks(tokens[t]);
    if (token.empty()) continue;
    const size_t equals = token.find('=');
    if (equals == kNone) {
      // vCard 2.1's bare parameters: "HOME", "QUOTED-PRINTABLE".
      parameter(IsEncodingWord(token) ? "ENCODING" : "TYPE").values.emplace_back(token);
      continue;
    }
    const std::string parameter_name = UpperCase(TrimBlanks(token.substr(0, equals)));
    VCardParameter& p = parameter(parameter_name);
    for (std::string_view value : SplitOutsideQuotes(token.substr(equals + 1), ',')) {
      value = Unquoted(value);
      if (parameter_name == "TYPE") {
        // TYPE="home,voice" as vCard 4.0 writers quote it.
        for (std::string_view type : SplitOutsideQuotes(value, ',')) {
          type = TrimBlanks(type);
          if (!type.empty()) p.values.emplace_back(type);
        }
      } else {
        p.values.emplace_back(value);
      }
    }
  }
}

const VCardParameter* FindParameter(const VCardProperty& property, std::string_view name) {
  for (const VCardParameter& p : property.parameters) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

Encoding EncodingOf(const VCardProperty& property) {
  const VCardParameter* p = FindParameter(property, "ENCODING");
  if (!p) return Encoding::Plain;
  for (const std::string& value : p->values) {
    if (SameText(value, "QUOTED-PRINTABLE")) return Encoding::QuotedPrintable;
    if (SameText(value, "B") || SameText(value, "BASE64")) return Encoding::Base64;
  }
  return Encoding::Plain;
}

Encoding EncodingOfHead(std::string_view head) {
  VCardProperty property;
  ParseHead(head, &property);
  return EncodingOf(property);
}

bool IsCardLine(std::string_view line, std::string_view keyword) {
  const size_t colon = line.find(':');
  return colon != kNone && SameText(TrimBlanks(line.substr(0, colon)), keyword) &&
         SameText(TrimBlanks(line.substr(colon + 1)), "VCARD");
}

// Joins physical lines into content lines, one physical line at a time: one that starts
// with a blank or a tab continues the line before (its first character dropped); a
// quoted-printable value that ends in '=' goes on in the next line; and base64 data goes on
// in lines without ':' (as some phones write it, without the blank).
class ContentJoiner {
 public:
  // Takes the next physical line; true, with `done` set, where it ends the content line
  // before it (it then starts the next one).
  bool Add(std::string_view physical, int number, ContentLine* done) {
    if (!open_) {
      Start(physical, number);
      return false;
    }
    if (colon_ != kNone && !encoding_) {
      encoding_ = EncodingOfHead(std::string_view(current_.text).substr(0, colon_));
    }
    std::string& text = current_.text;
    // A quoted-printable soft line break takes the next line whole, blanks and all.
    const bool soft_break = encoding_ == Encoding::QuotedPrintable && !text.empty() &&
                            text.back() == '=' && !IsCardLine(physical, "END") &&
                            !IsCardLine(physical, "BEGIN");
    const bool folded = !physical.empty() && (physical[0] == ' ' || physical[0] == '\t');
    const bool more_data =
        encoding_ == Encoding::Base64 && !physical.empty() && physical.find(':') == kNone;
    if (soft_break) {
      text.pop_back();
      text.append(physical);
    } else if (folded) {
      text.append(physical.substr(1));
    } else if (more_data) {
      text.append(physical);
    } else {
      *done = std::move(current_);
      Start(physical, number);
      return true;
    }
    if (colon_ == kNone) {
      colon_ = text.find(':', searched_);
      searched_ = text.size();
    }
    return false;
  }

  // The last content line, where there is one.
  bool Finish(ContentLine* done) {
    if (!open_) return false;
    open_ = false;
    *done = std::move(current_);
    return true;
  }

  size_t held() const { return open_ ? current_.text.size() : 0; }
  int line() const { return current_.number; }

 private:
  void Start(std::string_view physical, int number) {
    current_.text.assign(physical);
    current_.number = number;
    colon_ = current_.text.find(':');
    searched_ = current_.text.size();  // where the search for ':' goes on from
    encoding_.reset();
    open_ = true;
  }

  bool open_ = false;
  ContentLine current_;
  size_t colon_ = kNone;
  size_t searched_ = 0;
  std::optional<Encoding> encoding_;
};

// ---- Values: quoted-printable and character sets.

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string DecodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
        HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];  // a stray '=' is kept as written
    }
  }
  return out;
}

bool IsUtf8Name(std::string_view charset) {
  return SameText(charset, "UTF-8") || SameText(charset, "UTF8");
}

// A name iconv may be given: letters, digits and the punctuation of character set names.
bool IsPlainCharsetName(std::string_view charset) {
  if (charset.empty() || charset.size() > 40) return false;
  for (char c : charset) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.' || c == ':' || c == '(' || c == ')';
    if (!ok) return false;
  }
  return true;
}

// `bytes` in `charset` as UTF-8 by the C library's iconv; nullopt for a character set it
// does not know or bytes that are not of it.
std::optional<std::string> ConvertToUtf8(std::string_view bytes, const std::string& charset) {
  if (!IsPlainCharsetName(charset)) return std::nullopt;
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string input(bytes);
  std::string out;
  char* in = input.data();
  size_t in_left = input.size();
  char buffer[4096];
  bool ok = true;
  for (;;) {
    char* to = buffer;
    size_t to_left = sizeof buffer;
    const size_t done = iconv(cd, &in, &in_left, &to, &to_left);
    out.append(buffer, to - buffer);
    if (done != static_cast<size_t>(-1)) {
      // All of it taken (iconv says so only then): end any shift state.
      to = buffer;
      to_left = sizeof buffer;
      iconv(cd, nullptr, nullptr, &to, &to_left);
      out.append(buffer, to - buffer);
      break;
    }
    if (errno == E2BIG) continue;  // the buffer is full: go on with an empty one
    ok = false;                    // EILSEQ, EINVAL: not of this character set
    break;
  }
  iconv_close(cd);
  if (!ok || !IsValidUtf8(out)) return std::nullopt;
  return out;
}

// The value of a parsed content line, decoded; a remark where something was replaced.
std::string DecodedValue(const VCardProperty& property, std::string_view raw, int line,
                         std::vector<std::string>* remarks) {
  const Encoding encoding = EncodingOf(property);
  if (encoding == Encoding::Base64) return std::string(raw);  // binary data, left as it is
  std::string bytes =
      encoding == Encoding::QuotedPrintable ? DecodeQuotedPrintable(raw) : std::string(raw);
  const VCardParameter* charset = FindParameter(property, "CHARSET");
  if (charset && !charset->values.empty() && !IsUtf8Name(charset->values.front())) {
    if (std::optional<std::string> converted = ConvertToUtf8(bytes, charset->values.front())) {
      return *converted;
    }
    bool replaced = false;
    std::string out = ValidUtf8(bytes, &replaced);
    remarks->push_back(LinePrefix(line) + ShownText(property.name) +
                       ": not text of the character set " + ShownText(charset->values.front()) +
                       (replaced ? "; kept as UTF-8, the rest U+FFFD" : "; kept as UTF-8"));
    return out;
  }
  bool replaced = false;
  std::string out = ValidUtf8(bytes, &replaced);
  if (replaced) {
    remarks->push_back(LinePrefix(line) + ShownText(property.name) +
                       ": bytes that are not UTF-8 replaced by U+FFFD");
  }
  return out;
}

// ---- Contacts.

std::string Part(const std::vector<std::string>& parts, size_t i) {
  return i < parts.size() ? Trimmed(parts[i]) : std::string();
}

// N is Family;Given;Additional;Prefixes;Suffixes: "Dr. John Quincy Public, Jr.".
std::string NameFromN(std::string_view value) {
  const std::vector<std::string> n = SplitVCardValue(value);
  std::string name = Joined({Part(n, 3), Part(n, 1), Part(n, 2), Part(n, 0)}, " ");
  const std::string suffix = Part(n, 4);
  if (!suffix.empty()) name = name.empty() ? suffix : name + ", " + suffix;
  return name;
}

// The X-ABLabel of each group of a card, by the group's name in upper case.
using GroupLabels = std::unordered_map<std::string, std::string>;

GroupLabels LabelsOf(const VCard& card) {
  GroupLabels labels;
  for (const VCardProperty& p : card.properties) {
    if (p.name == "X-ABLABEL" && !p.group.empty()) {
      labels.try_emplace(UpperCase(p.group), UnescapeVCardValue(p.value));
    }
  }
  return labels;
}

// What a number is for, from its TYPE values, or where it has none that says so, from the
// label of its group (item1.X-ABLabel) as mail programs write it. Types this reader does not
// know ("voice", "pref", "main", "text") place it nowhere: it is untyped.
NumberKinds KindsOf(const VCardProperty& tel, const GroupLabels& labels) {
  NumberKinds k;
  k.home = tel.HasType("home");
  k.work = tel.HasType("work");
  k.mobile = tel.HasType("cell") || tel.HasType("mobile") || tel.HasType("iphone");
  k.fax = tel.HasType("fax");
  k.pager = tel.HasType("pager");
  k.other = tel.HasType("other") || tel.HasType("x-other");
  const bool placed = k.home || k.work || k.mobile || k.fax || k.pager || k.other;
  if (!placed && !tel.group.empty()) {
    if (auto label = labels.find(UpperCase(tel.group)); label != labels.end()) {
      k = KindsOfLabel(label->second);
    }
  }
  return k;
}

std::string NumberOf(const VCardProperty& tel) {
  std::string_view value = TrimBlanks(tel.value);
  if (value.size() >= 4 && SameText(value.substr(0, 4), "tel:")) value = value.substr(4);
  return Trimmed(value);
}

Contact ContactOf(const VCard& card) {
  Contact c;
  if (const VCardProperty* fn = card.Find("FN")) c.name = Trimmed(UnescapeVCardValue(fn->value));
  if (c.name.empty()) {
    if (const VCardProperty* n = card.Find("N")) c.name = NameFromN(n->value);
  }

  const VCardProperty* address = nullptr;
  for (const VCardProperty& p : card.properties) {
    if (p.name != "ADR") continue;
    if (!address) address = &p;
    if (p.HasType("home")) {
      address = &p;
      break;
    }
  }
  c.given.street = c.given.city = c.given.state = c.given.zip = address != nullptr;
  if (address) {
    // PO box;extended address;street;locality;region;postal code;country
    const std::vector<std::string> adr = SplitVCardValue(address->value);
    c.street = OneLine(Joined({Part(adr, 2), Part(adr, 1)}, ", "));
    if (c.street.empty()) c.street = Part(adr, 0);
    c.city = Part(adr, 3);
    c.state = Part(adr, 4);
    c.zip = Part(adr, 5);
  }

  const GroupLabels labels = LabelsOf(card);
  std::vector<TypedNumber> numbers;
  for (const VCardProperty& p : card.properties) {
    if (p.name == "TEL") numbers.push_back({NumberOf(p), KindsOf(p, labels)});
  }
  ChooseNumbers(numbers, &c);
  // A TEL gives the number it is taken for.
  c.given.home_phone = !c.home_phone.empty();
  c.given.work_phone = !c.work_phone.empty();
  const VCardProperty* note = card.Find("NOTE");
  c.given.notes = note != nullptr;
  if (note) c.notes = UnescapeVCardValue(note->value);
  if (const VCardProperty* uid = card.Find("UID")) c.uid = UnescapeVCardValue(uid->value);

  // Binary values are kept as written; what a contact holds is always text.
  for (std::string* field :
       {&c.name, &c.street, &c.city, &c.state, &c.zip, &c.home_phone, &c.work_phone, &c.notes}) {
    if (!IsValidUtf8(*field)) *field = ValidUtf8(*field);
  }
  for (std::string& number : c.numbers_left_out) {
    if (!IsValidUtf8(number)) number = ValidUtf8(number);
  }
  return c;
}

// A whole text given to READER (a VCardReader or VCardContacts) a physical line at a time, a
// UTF-8 byte order mark at its start passed over, then its end.
template <typename Reader>
void ReadLines(std::string_view text, Reader& reader) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const LineSplitter::Take line = [&reader](std::string_view text, std::string_view) {
    reader.Line(text);
  };
  LineSplitter lines;
  lines.Feed(text, line);
  lines.Finish(line);
  reader.Finish();
}

}  // namespace

bool VCardProperty::HasType(std::string_view type) const {
  for (const VCardParameter& p : parameters) {
    if (p.name != "TYPE") continue;
    for (const std::string& value : p.values) {
      if (SameText(value, type)) return true;
    }
  }
  return false;
}

const VCardProperty* VCard::Find(std::string_view name) const {
  for (const VCardProperty& p : properties) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// The cards of content lines: what is outside BEGIN:VCARD ... END:VCARD is skipped, a card
// inside a card (2.1's AGENT) too.
struct VCardReader::State {
  State(TakeCard take_card, TakeRemark take_remark, int first_line)
      : take_card(std::move(take_card)),
        take_remark(std::move(take_remark)),
        next_line(first_line) {}

  void Remark(int line, const std::string& what) { take_remark(LinePrefix(line) + what); }

  void Finish(bool ended) {
    if (!ended) Remark(card->line, "a card without END:VCARD");
    VCard done = std::move(*card);
    card.reset();
    card_bytes = 0;
    nested = 0;
    after_agent = false;
    take_card(std::move(done));
  }

  void Start(int line) {
    card.emplace();
    card->line = line;
  }

  void Content(const ContentLine& content) {
    const std::string_view line = content.text;
    if (TrimBlanks(line).empty()) return;
    const bool begin = IsCardLine(line, "BEGIN");
    if (!card) {
      if (begin) Start(content.number);
      return;  // text outside cards
    }
    card_bytes += line.size();
    if (nested > 0) {
      if (begin) ++nested;
      if (IsCardLine(line, "END") && --nested == 0) {
        Remark(nested_line, "a card inside a card skipped");
      }
      return;
    }
    if (begin) {
      if (after_agent) {
        nested = 1;
        nested_line = content.number;
        return;
      }
      Finish(false);
      Start(content.number);
      return;
    }
    if (IsCardLine(line, "END")) {
      Finish(true);
      return;
    }
    Property(line, content.number);
  }

  void Property(std::string_view line, int number) {
    const size_t colon = ValueColon(line);
    if (colon == kNone) {
      Remark(number, "a line without ':' ignored");
      return;
    }
    VCardProperty property;
    ParseHead(line.substr(0, colon), &property);
    if (property.name.empty()) {
      Remark(number, "a line without a name ignored");
      return;
    }
    std::vector<std::string> remarks;
    property.value = DecodedValue(property, line.substr(colon + 1), number, &remarks);
    for (std::string& remark : remarks) take_remark(std::move(remark));
    after_agent = property.name == "AGENT";
    if (property.name == "VERSION") {
      card->version = Trimmed(property.value);
      return;
    }
    property.line = std::string(line);
    card->properties.push_back(std::move(property));
  }

  void End() {
    if (!card) return;
    if (nested > 0) Remark(nested_line, "a card inside a card skipped");
    Finish(false);
  }

  TakeCard take_card;
  TakeRemark take_remark;
  int next_line;
  ContentJoiner joiner;
  std::optional<VCard> card;
  size_t card_bytes = 0;  // of the content lines of `card` so far
  int nested = 0;         // depth within a card inside the card (2.1's AGENT)
  int nested_line = 0;
  bool after_agent = false;  // the last property was an AGENT, whose card may follow
};

VCardReader::VCardReader(TakeCard take_card, TakeRemark take_remark, int first_line)
    : state_(std::make_unique<State>(std::move(take_card), std::move(take_remark), first_line)) {}

VCardReader::~VCardReader() = default;

void VCardReader::Line(std::string_view line) {
  ContentLine content;
  if (state_->joiner.Add(line, state_->next_line++, &content)) state_->Content(content);
}

void VCardReader::Finish() {
  ContentLine content;
  if (state_->joiner.Finish(&content)) state_->Content(content);
  state_->End();
}

size_t VCardReader::held() const {
  return state_->card_bytes + state_->joiner.held();
}

int VCardReader::held_line() const {
  return state_->card ? state_->card->line : state_->joiner.line();
}

VCardsRead ReadVCards(std::string_view text) {
  VCardsRead out;
  VCardReader reader([&out](VCard card) { out.cards.push_back(std::move(card)); },
                     [&out](std::string remark) { out.remarks.push_back(std::move(remark)); });
  ReadLines(text, reader);
  return out;
}

std::string UnescapeVCardValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char next = value[i + 1];
    switch (next) {
      case 'n':
      case 'N':
        out += '\n';
        ++i;
        break;
      case ',':
      case ';':
      case '\\':
        out += next;
        ++i;
        break;
      default:
        out += '\\';  // not an escape: kept as written
    }
  }
  return out;
}

std::vector<std::string> SplitVCardValue(std::string_view value) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\') {
      ++i;  // the escaped character, whatever it is, does not split
    } else if (value[i] == ';') {
      parts.push_back(UnescapeVCardValue(value.substr(start, i - start)));
      start = i + 1;
    }
  }
  parts.push_back(UnescapeVCardValue(value.substr(std::min(start, value.size()))));
  return parts;
}

VCardContacts::VCardContacts(std::string source, ContactSink& sink, int first_line)
    : source_(std::move(source)),
      sink_(sink),
      reader_([this](VCard card) { Card(card); },
              [this](std::string remark) { sink_.Remark(source_ + ":" + remark); }, first_line) {}

void VCardContacts::Card(const VCard& card) {
  ++cards_;
  Contact contact = ContactOf(card);
  const std::string origin = source_ + ":" + std::to_string(card.line);
  if (contact.name.empty()) {
    sink_.Remark(origin + ": a card without a name");
    return;
  }
  contact.origin = origin;
  sink_.Take(std::move(contact));
}

ContactsRead ContactsFromVCards(std::string_view text, const std::string& source) {
  ContactsKept kept;
  VCardContacts contacts(source, kept);
  ReadLines(text, contacts);
  return std::move(kept.read);
}

}  // namespace telvora
