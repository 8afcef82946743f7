// Fuzzing the vCard and CSV readers: any bytes, read as a file of cards and as a CSV file.
//
// Checks: nothing throws; every contact has a name, its fields are valid UTF-8 and its origin
// is the source and a line of the input; every decoded property value (all but base64 data)
// is valid UTF-8, every property name upper case; no card starts past the last line; there
// are no more contacts than cards; and the same text with CRLF in place of LF gives the same
// cards.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "interchange/csv_reader.h"
#include "interchange/utf8_text.h"
#include "interchange/vcard_reader.h"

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
  const ContactsRead csv_contacts = ContactsFromCsv(text, "in.csv");
  CheckContacts(csv_contacts, "in.csv", lines);
  if (csv_contacts.contacts.size() + 1 > rows.size() && !csv_contacts.contacts.empty()) {
    Fail("more CSV contacts than rows after the header");
  }
  return 0;
}
