#include "editing/field_prompts.h"

namespace telvora {

// Not built yet.
void EditName(Program&) {}
void EditStreet(Program&) {}
void EditCity(Program&) {}
void EditState(Program&) {}
void EditZip(Program&) {}
void EditNotes(Program&) {}

}  // namespace telvora
