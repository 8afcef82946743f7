/*
 * Builds an entry's display strings by joining its text fields with fixed separators; both phone
 * numbers go through one helper.
 */
#include "store/entry.h"

namespace telvora {
namespace {

std::string Joined(const Entry& e, Field area, Field exchange, Field line) {
  return e.field(area).value() + "-" + e.field(exchange).value() + "-" + e.field(line).value();
}

}  // namespace

std::string AddressLineText(const Entry& e) {
  // The separators stay when the fields are empty: a blank entry gives a comma and three blanks.
  return e.field(Field::City).value() + ", " + e.field(Field::State).value() + "  " +
         e.field(Field::Zip).value();
}

std::string HomePhoneText(const Entry& e) {
  return Joined(e, Field::PhoneArea, Field::PhoneExchange, Field::PhoneLine);
}

std::string WorkPhoneText(const Entry& e) {
  return Joined(e, Field::WorkArea, Field::WorkExchange, Field::WorkLine);
}

}  // namespace telvora
