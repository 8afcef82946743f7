#include "sync/card_merge.h"

#include <optional>
#include <vector>

#include "interchange/contact_entry.h"
#include "interchange/export_formats.h"
#include "interchange/vcard_reader.h"
#include "screen/cp437.h"

namespace telvora {
namespace {

// One property of the file: its physical lines, continuations included, as the file has
// them, and what the reader makes of it.
struct Chunk {
  std::string raw;
  std::optional<VCardProperty> property;
  bool replaced = false;
  std::string replacement;  // written instead of `raw` ("" drops the property)
};

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

std::string_view WithoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

std::string_view TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string_view> PhysicalLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, next - start));
    start = next;
  }
  return lines;
}

// The content line of a chunk without its folding (a line end and one blank).
std::string Unfolded(std::string_view raw) {
  std::string out;
  for (const std::string_view line : PhysicalLines(raw)) {
    std::string_view part = WithoutLineEnd(line);
    if (!out.empty() && !part.empty() && (part[0] == ' ' || part[0] == '\t')) {
      part.remove_prefix(1);
    }
    out += part;
  }
  return out;
}

// Where the name and parameters of a content line end: its first ':' outside quotes.
size_t HeadEnd(std::string_view line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) return i;
  }
  return std::string_view::npos;
}

bool IsQuotedPrintable(std::string_view line) {
  const std::string_view head = line.substr(0, HeadEnd(line));
  for (size_t i = 0; i + 16 <= head.size(); ++i) {
    if (EqualsNoCase(head.substr(i, 16), "QUOTED-PRINTABLE")) return true;
  }
  return false;
}

// The group, name and parameters of a content line, less those that say how the old value
// was encoded (the new one is plain UTF-8 text): ENCODING, CHARSET, a bare QUOTED-PRINTABLE
// or BASE64 of 2.1, and VALUE (a 4.0 "VALUE=uri" number becomes text).
std::string RewrittenHead(std::string_view line) {
  const std::string_view head = line.substr(0, HeadEnd(line));
  std::vector<std::string_view> parts;
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i <= head.size(); ++i) {
    if (i < head.size() && head[i] == '"') quoted = !quoted;
    if (i == head.size() || (head[i] == ';' && !quoted)) {
      parts.push_back(head.substr(start, i - start));
      start = i + 1;
    }
  }
  std::string out(parts[0]);
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string_view name = parts[i].substr(0, parts[i].find('='));
    if (EqualsNoCase(name, "ENCODING") || EqualsNoCase(name, "CHARSET") ||
        EqualsNoCase(name, "VALUE") || EqualsNoCase(name, "QUOTED-PRINTABLE") ||
        EqualsNoCase(name, "BASE64") || EqualsNoCase(name, "8BIT")) {
      continue;
    }
    out += ';';
    out += parts[i];
  }
  return out;
}

// The chunks of the card's properties: a line and its continuations (a blank at the start
// of the next line, or the soft line break '=' of QUOTED-PRINTABLE).
std::vector<Chunk> ChunksOf(const std::vector<std::string_view>& lines, size_t from, size_t to) {
  std::vector<Chunk> chunks;
  for (size_t i = from; i < to; ++i) {
    const std::string_view line = lines[i];
    const bool continues = !chunks.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t');
    if (continues) {
      chunks.back().raw += line;
      continue;
    }
    if (!chunks.empty()) {
      const std::string so_far = Unfolded(chunks.back().raw);
      if (IsQuotedPrintable(so_far) && !so_far.empty() && so_far.back() == '=') {
        chunks.back().raw += line;
        continue;
      }
    }
    chunks.push_back({std::string(line), std::nullopt, false, ""});
  }
  return chunks;
}

// The property a chunk holds, as the reader reads it in a card of this version.
std::optional<VCardProperty> PropertyOf(const std::string& raw, const std::string& version) {
  std::string card = "BEGIN:VCARD\r\n";
  if (!version.empty()) card += "VERSION:" + version + "\r\n";
  card += raw;
  if (card.back() != '\n') card += "\r\n";
  card += "END:VCARD\r\n";
  VCardsRead read = ReadVCards(card);
  if (read.cards.size() != 1 || read.cards[0].properties.size() != 1) return std::nullopt;
  return std::move(read.cards[0].properties[0]);
}

bool Named(const Chunk& chunk, std::string_view name) {
  return chunk.property && chunk.property->name == name;
}

// The chunks whose values the book holds. FN, N, NOTE and REV are the first of their
// names; the address and the numbers are those the reader's mapping takes, found by asking
// it: each ADR and TEL in turn is given a marker value, and the contact read shows where the
// marker went. So the choice here is always the reader's, labels, fax and pager included.
struct Used {
  int fn = -1, n = -1, adr = -1, home = -1, work = -1, note = -1, rev = -1;
};

constexpr std::string_view kMarker = "telvora-marker-7f3c";

std::string CardWith(const std::vector<std::string_view>& lines, size_t begin, size_t end,
                     const std::vector<Chunk>& chunks, size_t at, const std::string& line) {
  std::string card(lines[begin]);
  for (size_t i = 0; i < chunks.size(); ++i) card += i == at ? line : chunks[i].raw;
  card += lines[end];
  return card;
}

Used UsedChunks(const std::vector<std::string_view>& lines, size_t begin, size_t end,
                const std::vector<Chunk>& chunks) {
  Used used;
  for (size_t i = 0; i < chunks.size(); ++i) {
    const Chunk& chunk = chunks[i];
    const int at = static_cast<int>(i);
    if (Named(chunk, "FN") && used.fn < 0) used.fn = at;
    if (Named(chunk, "N") && used.n < 0) used.n = at;
    if (Named(chunk, "NOTE") && used.note < 0) used.note = at;
    if (Named(chunk, "REV") && used.rev < 0) used.rev = at;
    const bool adr = Named(chunk, "ADR"), tel = Named(chunk, "TEL");
    if (!adr && !tel) continue;
    const std::string head = RewrittenHead(Unfolded(chunk.raw));
    const std::string value = adr ? ";;" + std::string(kMarker) + ";;;;" : std::string(kMarker);
    const ContactsRead read =
        ContactsFromVCards(CardWith(lines, begin, end, chunks, i, head + ":" + value + "\r\n"), "");
    if (read.contacts.empty()) continue;
    const Contact& contact = read.contacts[0];
    if (adr && contact.street == kMarker) used.adr = at;
    if (tel && contact.home_phone == kMarker) used.home = at;
    if (tel && contact.work_phone == kMarker) used.work = at;
  }
  return used;
}

std::string Utf8Of(const Entry& entry, Field field) {
  return Cp437ToUtf8(entry.field(field).value());
}

// The value's parts at unescaped ';', escapes kept.
std::vector<std::string> RawParts(std::string_view value) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      parts.back() += value.substr(i, 2);
      ++i;
    } else if (value[i] == ';') {
      parts.emplace_back();
    } else {
      parts.back() += value[i];
    }
  }
  return parts;
}

class Merger {
 public:
  Merger(std::vector<Chunk>& chunks, std::string line_end)
      : chunks_(chunks), line_end_(std::move(line_end)) {}

  // Writes `value` into chunk `at` (under its own name and parameters), or a new property
  // `fresh_head` where the card has none; an empty value drops the property.
  void Set(int at, const std::string& fresh_head, const std::string& value, bool drop_if_empty) {
    if (at >= 0) {
      Chunk& chunk = chunks_[at];
      chunk.replaced = true;
      chunk.replacement = drop_if_empty && value.empty()
                              ? ""
                              : Line(RewrittenHead(Unfolded(chunk.raw)) + ":" + value);
      return;
    }
    if (drop_if_empty && value.empty()) return;
    added_ += Line(fresh_head + ":" + value);
  }
  const std::string& added() const { return added_; }

 private:
  std::string Line(const std::string& content) const {
    std::string folded = FoldVCardLine(content);
    if (line_end_ == "\r\n") return folded;
    std::string out;
    for (size_t i = 0; i < folded.size(); ++i) {
      if (folded[i] == '\r' && i + 1 < folded.size() && folded[i + 1] == '\n') continue;
      out += folded[i];
    }
    return out;
  }

  std::vector<Chunk>& chunks_;
  std::string line_end_;
  std::string added_;
};

}  // namespace

std::string CardUid(std::string_view card) {
  const VCardsRead read = ReadVCards(card);
  if (read.cards.empty()) return "";
  const VCardProperty* uid = read.cards[0].Find("UID");
  return uid ? UnescapeVCardValue(uid->value) : "";
}

std::string MergeEntryIntoCard(std::string_view card, const Entry& entry, const std::string& rev) {
  const std::vector<std::string_view> lines = PhysicalLines(card);
  size_t begin = lines.size(), end = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view text = TrimBlanks(WithoutLineEnd(lines[i]));
    if (begin == lines.size() && EqualsNoCase(text, "BEGIN:VCARD")) {
      begin = i;
    } else if (begin < lines.size() && EqualsNoCase(text, "END:VCARD")) {
      end = i;
      break;
    }
  }
  const ContactsRead read = ContactsFromVCards(card, "");
  if (end == lines.size() || read.contacts.empty()) return VCardOf(entry, rev);
  // The card as the book would hold it: each field is compared in the book's form, so that a
  // name the book holds converted (transliterated now; romanised, "Wang Xiao Ming" for
  // 王小明, once EntryFromContact gives that form) keeps the card's own FN and N.
  const Entry before = EntryFromContact(read.contacts[0]).entry;

  const std::string_view first = lines[begin];
  const std::string line_end =
      first.size() >= 2 && first.substr(first.size() - 2) == "\r\n" ? "\r\n" : "\n";
  std::vector<Chunk> chunks = ChunksOf(lines, begin + 1, end);
  std::string version;
  for (const Chunk& chunk : chunks) {
    const std::string line = Unfolded(chunk.raw);
    if (line.size() > 8 && EqualsNoCase(line.substr(0, 8), "VERSION:")) {
      version = std::string(TrimBlanks(line.substr(8)));
    }
  }
  for (Chunk& chunk : chunks) chunk.property = PropertyOf(chunk.raw, version);
  const Used used = UsedChunks(lines, begin, end, chunks);
  Merger merger(chunks, line_end);
  bool changed = false;
  auto differs = [&](std::initializer_list<Field> fields) {
    for (const Field field : fields) {
      if (entry.field(field).value() != before.field(field).value()) return true;
    }
    return false;
  };

  if (differs({Field::Name})) {
    changed = true;
    const std::string name(TrimBlanks(Utf8Of(entry, Field::Name)));
    const NameParts parts = SplitName(name);
    merger.Set(used.fn, "FN", EscapeVCardText(name), false);
    merger.Set(used.n, "N",
               EscapeVCardText(parts.family) + ";" + EscapeVCardText(parts.given) + ";;;", false);
  }
  if (differs({Field::Street, Field::City, Field::State, Field::Zip})) {
    changed = true;
    std::vector<std::string> parts =
        used.adr >= 0 ? RawParts(chunks[used.adr].property->value) : std::vector<std::string>();
    parts.resize(std::max<size_t>(parts.size(), 7));
    // The book's street holds the extended address too ("street, extended"), and the post
    // office box where there was no street: both are in the street now.
    parts[1].clear();
    parts[2] = EscapeVCardText(Utf8Of(entry, Field::Street));
    if (parts[2].empty()) parts[0].clear();
    parts[3] = EscapeVCardText(Utf8Of(entry, Field::City));
    parts[4] = EscapeVCardText(Utf8Of(entry, Field::State));
    parts[5] = EscapeVCardText(Utf8Of(entry, Field::Zip));
    std::string value, joined;
    for (size_t i = 0; i < parts.size(); ++i) {
      if (i > 0) joined += ';';
      joined += parts[i];
      value += parts[i];
    }
    merger.Set(used.adr, "ADR;TYPE=HOME", value.empty() ? "" : joined, true);
  }
  const bool home_differs = differs({Field::PhoneArea, Field::PhoneExchange, Field::PhoneLine});
  const bool work_differs = differs({Field::WorkArea, Field::WorkExchange, Field::WorkLine});
  const std::string home = EscapeVCardText(PhoneNumberText(entry, false));
  const std::string work = EscapeVCardText(PhoneNumberText(entry, true));
  if ((home_differs || work_differs) && used.home >= 0 && used.home == used.work) {
    // One number typed both home and work: two numbers now, each for what it is.
    changed = true;
    merger.Set(used.home, "", "", true);
    merger.Set(-1, "TEL;TYPE=HOME,VOICE", home, true);
    merger.Set(-1, "TEL;TYPE=WORK,VOICE", work, true);
  } else {
    if (home_differs) {
      changed = true;
      merger.Set(used.home, "TEL;TYPE=HOME,VOICE", home, true);
    }
    if (work_differs) {
      changed = true;
      merger.Set(used.work, "TEL;TYPE=WORK,VOICE", work, true);
    }
  }
  if (differs({Field::Notes})) {
    changed = true;
    merger.Set(used.note, "NOTE", EscapeVCardText(Utf8Of(entry, Field::Notes)), true);
  }
  if (!changed) return std::string(card);
  merger.Set(used.rev, "REV", rev, false);

  std::string out;
  for (size_t i = 0; i <= begin; ++i) out += lines[i];
  for (const Chunk& chunk : chunks) out += chunk.replaced ? chunk.replacement : chunk.raw;
  out += merger.added();
  for (size_t i = end; i < lines.size(); ++i) out += lines[i];
  return out;
}

}  // namespace telvora
