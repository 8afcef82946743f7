#include "finding/printing.h"

namespace telvora {

// Not built yet.
void PrintEntry(Program&) {}
void AskFormFeed(Program&) {}

}  // namespace telvora
