// Fuzzing the vCard and CSV readers: any bytes, read as a file of cards and as a CSV file.
//
// Checks: nothing throws; every contact has a name, its fields are valid UTF-8 and its origin
// is the source and a line of the input; every decoded property value (all but base64 data)
// is valid UTF-8, every property name upper case; no card starts past the last line; there
// are no more contacts than cards; the same text with CRLF in place of LF gives the same
// cards; and the readers an import feeds a chunk at a time (the CSV rows, the contacts of a
// file of either kind) give the same for chunks of any size as for the whole text, UTF-16
// after either byte-order mark included. The decoders (UTF-16, UTF-8 or Windows-1252) give
// the same in chunks as whole, valid UTF-8 where they convert, and valid UTF-8 unchanged; every
// line read as a number is, where taken, of the North American plan; every contact made an entry
// holds only digits in its numbers. The conversion to code page 437 (romanised by ICU where
// it can be loaded, and by iconv alone) of any bytes: no control byte in what a field would
// hold, a text said unchanged comes back as it was, and a conversion stopped early is the
// start of the whole one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>

#include "interchange/contact_entry.h"
#include "interchange/contact_stream.h"
#include "interchange/cp437_text.h"
#include "interchange/csv_reader.h"
#include "commands/import_command.h"
#include "interchange/plan_number.h"
#include "interchange/text_decoding.h"
#include "interchange/utf8_text.h"
#include "interchange/vcard_reader.h"
#include "screen/cp437.h"

namespace telvora {
namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "interchange_fuzzer: %s\n", what);
  std::abort();
}

// Physical lines as the readers count them: CRLF, LF and a lone CR each end one.
int LineCount(std::string_view text) {
  int lines = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      ++lines;
    }
  }
  return lines;
}

void CheckContacts(const ContactsRead& read, const std::string& source, int lines) {
  for (const Contact& c : read.contacts) {
    if (c.name.empty()) Fail("a contact without a name");
    for (const std::string* field :
         {&c.name, &c.street, &c.city, &c.state, &c.zip, &c.home_phone, &c.work_phone, &c.notes}) {
      if (!IsValidUtf8(*field)) Fail("a contact's field is not UTF-8");
    }
    if (c.origin.compare(0, source.size() + 1, source + ":") != 0) Fail("an origin elsewhere");
    const std::string number = c.origin.substr(source.size() + 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
      Fail("an origin without a line");
    }
    const long line = std::strtol(number.c_str(), nullptr, 10);
    if (line < 1 || line > lines) Fail("an origin past the last line");
  }
  for (const std::string& remark : read.remarks) {
    if (remark.compare(0, source.size(), source) != 0) Fail("a remark without its source");
  }
}

void CheckConverted(const Cp437Text& converted, std::string_view utf8) {
  for (const char c : converted.text) {
    if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) Fail("a control byte in converted text");
  }
  if (!converted.changed && Cp437ToUtf8(converted.text) != utf8) {
    Fail("a text said unchanged came back otherwise");
  }
}

void CheckConversion(std::string_view text, size_t enough) {
  const Cp437Text whole = Utf8ToCp437(text);
  CheckConverted(whole, text);
  CheckConverted(Utf8ToCp437(text, Romanising::Never), text);
  const Cp437Text start = Utf8ToCp437(text, Romanising::WhereLoaded, enough);
  if (whole.text.compare(0, start.text.size(), start.text) != 0) {
    Fail("a conversion stopped early is not the start of the whole one");
  }
  if (start.text.size() <= enough && start.text != whole.text) {
    Fail("a conversion stopped before it had enough");
  }
}

bool IsBase64(const VCardProperty& p) {
  for (const VCardParameter& parameter : p.parameters) {
    if (parameter.name != "ENCODING") continue;
    for (const std::string& value : parameter.values) {
      std::string upper = value;
      for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
      if (upper == "B" || upper == "BASE64") return true;
    }
  }
  return false;
}

void CheckCards(const VCardsRead& read, int lines) {
  for (const VCard& card : read.cards) {
    if (card.line < 1 || card.line > lines) Fail("a card outside the text");
    for (const VCardProperty& p : card.properties) {
      if (p.name.empty()) Fail("a property without a name");
      for (char c : p.name) {
        if (c >= 'a' && c <= 'z') Fail("a property name not in upper case");
      }
      if (!IsBase64(p) && !IsValidUtf8(p.value)) Fail("a decoded value is not UTF-8");
      for (const VCardParameter& parameter : p.parameters) {
        for (char c : parameter.name) {
          if (c >= 'a' && c <= 'z') Fail("a parameter name not in upper case");
        }
      }
    }
  }
}

bool SameCards(const VCardsRead& a, const VCardsRead& b) {
  if (a.cards.size() != b.cards.size() || a.remarks != b.remarks) return false;
  for (size_t i = 0; i < a.cards.size(); ++i) {
    const VCard& x = a.cards[i];
    const VCard& y = b.cards[i];
    if (x.line != y.line || x.version != y.version || x.properties.size() != y.properties.size()) {
      return false;
    }
    for (size_t k = 0; k < x.properties.size(); ++k) {
      const VCardProperty& p = x.properties[k];
      const VCardProperty& q = y.properties[k];
      if (p.group != q.group || p.name != q.name || p.value != q.value || p.line != q.line ||
          p.parameters.size() != q.parameters.size()) {
        return false;
      }
      for (size_t m = 0; m < p.parameters.size(); ++m) {
        if (p.parameters[m].name != q.parameters[m].name ||
            p.parameters[m].values != q.parameters[m].values) {
          return false;
        }
      }
    }
  }
  return true;
}

// Contacts and remarks as one text, to compare runs.
std::string Shown(const ContactsRead& read) {
  std::string out;
  for (const Contact& c : read.contacts) {
    for (const std::string* field : {&c.origin, &c.name, &c.street, &c.city, &c.state, &c.zip,
                                     &c.home_phone, &c.work_phone, &c.notes}) {
      out += *field + '\x1f';
    }
    out += '\x1e';
  }
  for (const std::string& remark : read.remarks) out += remark + '\x1d';
  return out;
}

// Chunk sizes from the text itself, so that the fuzzer steers where the cuts fall.
size_t ChunkSize(std::string_view text) {
  return text.empty() ? 1 : 1 + static_cast<uint8_t>(text[0]) % 17;
}

void CheckChunks(std::string_view text) {
  const size_t size = ChunkSize(text);
  ContactsKept kept;
  ContactStream stream("in", kept);
  bool going = true;
  for (size_t at = 0; going && at < text.size(); at += size) {
    going = stream.Feed(text.substr(at, size));
  }
  if (!going || !stream.Finish()) kept.read.remarks.push_back(stream.error());
  if (Shown(kept.read) != Shown(ContactsFromText(text, "in"))) {
    Fail("a file read in chunks gives other contacts than read whole");
  }

  // ReadCsvRows drops a byte-order mark, which the row reader leaves to its caller.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") return;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> remarks;
  CsvRowReader reader([&rows](std::vector<std::string> fields, int) { rows.push_back(fields); },
                      [&remarks](std::string remark) { remarks.push_back(remark); });
  for (size_t at = 0; at < text.size(); at += size) reader.Feed(text.substr(at, size));
  reader.Finish();
  std::vector<std::string> whole_remarks;
  if (rows != ReadCsvRows(text, &whole_remarks) || remarks != whole_remarks) {
    Fail("CSV rows read in chunks differ from the whole text's");
  }
}

bool AllDigits(std::string_view text) {
  return text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool PlanStart(std::string_view digits) {
  return !digits.empty() && digits[0] >= '2' && digits[0] <= '9';
}

void CheckNumbers(std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, std::min<size_t>(end - start, 200));
    start = end + 1;
    const PlanNumber number = ReadPlanNumber(line);
    if (!number.valid) {
      if (!number.area.empty() || !number.extension.empty()) Fail("a number not taken has parts");
      continue;
    }
    if (number.area.size() != 3 || number.exchange.size() != 3 || number.line.size() != 4 ||
        !AllDigits(number.area + number.exchange + number.line) || !PlanStart(number.area) ||
        !PlanStart(number.exchange) || !AllDigits(number.extension)) {
      Fail("a number taken that is not of the plan");
    }
  }
}

void CheckEntries(const ContactsRead& read) {
  for (const Contact& contact : read.contacts) {
    const Entry entry = EntryFromContact(contact).entry;
    for (const Field field : {Field::PhoneArea, Field::PhoneExchange, Field::PhoneLine,
                              Field::WorkArea, Field::WorkExchange, Field::WorkLine}) {
      if (!AllDigits(entry.field(field).value())) Fail("an entry's number holds a non-digit");
    }
  }
}

// What `Decoder` makes of `text` fed in chunks of `size`; where it converts (UTF-16, or
// Windows-1252 once chosen: UTF-8 once chosen passes as it is), valid UTF-8.
template <typename Decoder, typename... Arguments>
std::string Decoded(std::string_view text, size_t size, Arguments... arguments) {
  Decoder decoder(arguments...);
  std::string out;
  for (size_t at = 0; at < text.size(); at += size) decoder.Feed(text.substr(at, size), &out);
  decoder.Finish(&out);
  bool converts = true;
  if constexpr (std::is_same_v<Decoder, Utf8OrWindows1252>) {
    converts = decoder.choice() == Utf8OrWindows1252::Choice::Windows1252;
  }
  if (converts && !IsValidUtf8(out)) Fail("a decoder gave text that is not UTF-8");
  return out;
}

void CheckDecoders(std::string_view text) {
  const size_t size = ChunkSize(text);
  for (const char* charset : {"UTF-16LE", "UTF-16BE"}) {
    if (Decoded<ToUtf8>(text, size, charset, size_t{2}) !=
        Decoded<ToUtf8>(text, text.size() + 1, charset, size_t{2})) {
      Fail("UTF-16 decoded in chunks differs from the whole text's");
    }
  }
  const std::string whole = Decoded<Utf8OrWindows1252>(text, text.size() + 1);
  if (Decoded<Utf8OrWindows1252>(text, size) != whole) {
    Fail("UTF-8 or Windows-1252 decoded in chunks differs from the whole text's");
  }
  if (IsValidUtf8(text) && whole != text) Fail("valid UTF-8 changed by the CSV decoder");
}

}  // namespace
}  // namespace telvora

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace telvora;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int lines = LineCount(text);

  const std::string fixed = ValidUtf8(text);
  if (!IsValidUtf8(fixed)) Fail("ValidUtf8 gave text that is not UTF-8");
  if (IsValidUtf8(text) && fixed != text) Fail("ValidUtf8 changed valid UTF-8");

  const VCardsRead cards = ReadVCards(text);
  CheckCards(cards, lines);
  const ContactsRead vcard_contacts = ContactsFromVCards(text, "in.vcf");
  CheckContacts(vcard_contacts, "in.vcf", lines);
  if (vcard_contacts.contacts.size() > cards.cards.size()) Fail("more contacts than cards");

  if (text.find('\r') == std::string::npos) {
    std::string crlf;
    for (char c : text) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    if (!SameCards(cards, ReadVCards(crlf))) Fail("CRLF line ends give other cards than LF");
  }

  std::vector<std::string> remarks;
  const std::vector<std::vector<std::string>> rows = ReadCsvRows(text, &remarks);
  if (rows.size() > static_cast<size_t>(lines)) Fail("more CSV rows than lines");
  // The rows as the import splits them: by the separator the first line names.
  size_t skipped = 0;
  const char separator = CsvSeparatorOf(text.substr(0, CsvFirstLineEnd(text)), &skipped);
  const std::vector<std::vector<std::string>> import_rows =
      ReadCsvRows(std::string_view(text).substr(skipped), nullptr, separator);
  const ContactsRead csv_contacts = ContactsFromCsv(text, "in.csv");
  CheckContacts(csv_contacts, "in.csv", lines);
  CheckEntries(csv_contacts);
  CheckEntries(vcard_contacts);
  if (csv_contacts.contacts.size() + 1 > import_rows.size() && !csv_contacts.contacts.empty()) {
    Fail("more CSV contacts than rows after the header");
  }
  CheckChunks(text);
  for (const char* mark : {"\xFF\xFE", "\xFE\xFF"}) CheckChunks(mark + text);
  CheckDecoders(text);
  CheckNumbers(text);
  CheckConversion(text, ChunkSize(text));
  for (const Contact& c : vcard_contacts.contacts) {
    for (const char ch : EntryFromContact(c).entry.field(Field::Name).value()) {
      if (static_cast<uint8_t>(ch) < 0x20 || ch == 0x7F) Fail("a control byte in a stored name");
    }
  }
  return 0;
}
