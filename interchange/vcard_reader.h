// vCard 2.1, 3.0 and 4.0 as phones and mail programs write them: unfolded, decoded to UTF-8
// (QUOTED-PRINTABLE and CHARSET= of 2.1), each property kept whole so that a card can be
// written back with the properties this book does not hold left as they were.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/contact.h"

namespace telvora {

struct VCardParameter {
  std::string name;                 // upper case: "TYPE"; a 2.1 bare "HOME" is TYPE=HOME
  std::vector<std::string> values;  // "TYPE=HOME,VOICE" and "TYPE=home;TYPE=voice" alike
};

struct VCardProperty {
  std::string group;  // "item1" of "item1.TEL", else ""
  std::string name;   // upper case: "TEL"
  std::vector<VCardParameter> parameters;
  // The value in UTF-8 after unfolding, QUOTED-PRINTABLE and CHARSET; backslash escapes are
  // still in place (N and ADR are split on unescaped ';' by SplitVCardValue).
  std::string value;
  // The content line as the file had it, unfolded, without its line end: written back as it
  // was where the property is not one this book holds.
  std::string line;

  // True when a TYPE value (any case, either style) is `type` ("home", "work", "cell").
  bool HasType(std::string_view type) const;
};

struct VCard {
  std::string version;                    // "2.1", "3.0", "4.0"; "" where the card names none
  std::vector<VCardProperty> properties;  // BEGIN, VERSION and END excluded
  int line = 0;                           // of BEGIN:VCARD, from 1

  // The first property named `name` (upper case), or nullptr.
  const VCardProperty* Find(std::string_view name) const;
};

struct VCardsRead {
  std::vector<VCard> cards;
  std::vector<std::string> remarks;  // "LINE: ..." for what could not be used
};

// Every card of `text` (a file of many; anything outside BEGIN:VCARD ... END:VCARD is
// ignored). Never throws on bad input: a broken card is a remark.
VCardsRead ReadVCards(std::string_view text);

// The cards of a text read a physical line at a time (as LineSplitter splits it), each given
// to `take_card` as soon as it is whole and each remark as it arises: ReadVCards is this on a
// whole text, and an import holds one card at a time however long its file.
class VCardReader {
 public:
  using TakeCard = std::function<void(VCard card)>;
  using TakeRemark = std::function<void(std::string remark)>;
  // `first_line`: the number of the first line it is given.
  VCardReader(TakeCard take_card, TakeRemark take_remark, int first_line = 1);
  ~VCardReader();
  VCardReader(const VCardReader&) = delete;
  VCardReader& operator=(const VCardReader&) = delete;

  void Line(std::string_view line);  // the next physical line, without its end
  void Finish();                     // the end of the text
  // The bytes held of the card being read, and its BEGIN's line (outside a card: of the
  // line being joined).
  size_t held() const;
  int held_line() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A text value with its escapes undone (\n, \N, \, \; \\).
std::string UnescapeVCardValue(std::string_view value);
// A structured value (N, ADR) split at unescaped ';', each part unescaped.
std::vector<std::string> SplitVCardValue(std::string_view value);

// The parts this book holds: the name from FN (else N as "Given Family"), the first home
// address (else the first), the numbers as ChooseNumbers takes them (from TYPE, else the
// group's X-ABLabel), the NOTE. `source` prefixes each origin and remark ("FILE").
ContactsRead ContactsFromVCards(std::string_view text, const std::string& source);

// ContactsFromVCards a physical line at a time: each card made a contact for `sink` as soon
// as it is whole.
class VCardContacts {
 public:
  VCardContacts(std::string source, ContactSink& sink, int first_line = 1);
  void Line(std::string_view line) { reader_.Line(line); }
  void Finish() { reader_.Finish(); }
  size_t held() const { return reader_.held(); }
  int held_line() const { return reader_.held_line(); }
  int cards() const { return cards_; }  // read so far, with a name or not

 private:
  void Card(const VCard& card);

  std::string source_;
  ContactSink& sink_;
  VCardReader reader_;
  int cards_ = 0;
};

}  // namespace telvora
