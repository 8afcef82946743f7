// What the tests of the vCard and CSV readers share: the sample files in fixtures/, a
// contact compared field by field, and a sample file's contacts and remarks compared whole.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "interchange/contact.h"

namespace telvora::testing {

// The bytes of tests/interchange/fixtures/NAME.
inline std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(TELVORA_SOURCE_DIR) + "/tests/interchange/fixtures/" + name,
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_FALSE(text.str().empty()) << name;
  return text.str();
}

// Every field, so that a test says the whole contact.
inline void ExpectContact(const Contact& got, const Contact& want) {
  EXPECT_EQ(got.name, want.name) << want.origin;
  EXPECT_EQ(got.street, want.street) << want.origin;
  EXPECT_EQ(got.city, want.city) << want.origin;
  EXPECT_EQ(got.state, want.state) << want.origin;
  EXPECT_EQ(got.zip, want.zip) << want.origin;
  EXPECT_EQ(got.home_phone, want.home_phone) << want.origin;
  EXPECT_EQ(got.work_phone, want.work_phone) << want.origin;
  EXPECT_EQ(got.notes, want.notes) << want.origin;
  EXPECT_EQ(got.origin, want.origin);
}

// A sample file and all that a reader is to make of it.
struct FixtureCase {
  std::string file;
  std::vector<Contact> contacts;
  std::vector<std::string> remarks;
};

// `read` (ContactsFromVCards, ContactsFromCsv) gives each case's contacts and remarks.
template <typename Read>
void ExpectFixturesRead(Read read, const std::vector<FixtureCase>& cases) {
  for (const FixtureCase& c : cases) {
    SCOPED_TRACE(c.file);
    const ContactsRead got = read(Fixture(c.file), c.file);
    ASSERT_EQ(got.contacts.size(), c.contacts.size());
    for (size_t i = 0; i < c.contacts.size(); ++i) ExpectContact(got.contacts[i], c.contacts[i]);
    EXPECT_EQ(got.remarks, c.remarks);
  }
}

}  // namespace telvora::testing
