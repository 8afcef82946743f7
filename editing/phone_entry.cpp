#include "editing/phone_entry.h"

namespace telvora {

// Not built yet.
void EditPhones(Program&) {}
void ReadDigit(Program&) {}
void ReadDigitOrEnter(Program&) {}

}  // namespace telvora
