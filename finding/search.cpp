#include "finding/search.h"

namespace telvora {

// Not built yet.
void SearchForSlot(Program& p) { p.CurrentSlot = 0; }
void AskSearchName(Program&) {}
void ChooseMatch(Program&) {}
void StartMatchPage(Program&) {}
void ReadNumberAt(Program&, int, int, int16_t& variable) { variable = 0; }

}  // namespace telvora
