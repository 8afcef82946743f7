// A contact as another address book gives it, before it becomes an entry: the parts this
// book holds, in UTF-8, as written (no cut, no conversion yet), and where it came from.
#pragma once

#include <string>
#include <vector>

namespace telvora {

struct Contact {
  std::string name;
  std::string street;
  std::string city;
  std::string state;
  std::string zip;
  std::string home_phone;  // as written: "+1 (407) 555-0100", "555 0100", "tel:+1-407-..."
  std::string work_phone;
  std::string notes;
  std::string origin;  // for reports: "FILE:LINE" of the card's BEGIN or the CSV row
  // The contact's other numbers, which the book does not take, for the report: "407 555
  // 0199 (fax)", "555 0111 (mobile)".
  std::vector<std::string> numbers_left_out = {};
  // Which parts the file gives at all, empty or not: a CSV column that is present, a vCard
  // property the book reads (an ADR gives the four address parts; a TEL the number it is
  // taken for). An import with --replace sets these and keeps the entry's others.
  struct Given {
    bool street = true, city = true, state = true, zip = true;
    bool home_phone = true, work_phone = true, notes = true;
  } given = {};
  // A card's UID, unescaped; "" for a CSV row or a card without one. One this program
  // gives (VCardUid) tells which entry of the name the card was exported from. (Its
  // initializer lets a list of the other members leave it out.)
  std::string uid{};
};

// What a reader found: the contacts in their order, and one line for each thing it could
// not use ("FILE:LINE: a card without END:VCARD", "FILE: columns ignored: E-mail, Birthday").
struct ContactsRead {
  std::vector<Contact> contacts;
  std::vector<std::string> remarks;
};

// Where a reader that goes through a file a piece at a time puts each contact and each
// remark as soon as it has it.
class ContactSink {
 public:
  virtual ~ContactSink() = default;
  virtual void Take(Contact contact) = 0;
  virtual void Remark(std::string remark) = 0;
};

// A sink that keeps all it is given.
class ContactsKept final : public ContactSink {
 public:
  void Take(Contact contact) override { read.contacts.push_back(std::move(contact)); }
  void Remark(std::string remark) override { read.remarks.push_back(std::move(remark)); }
  ContactsRead read;
};

}  // namespace telvora
