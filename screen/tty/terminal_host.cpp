/*
 * Open always returns null and writes through error, which must be valid.
 */
#include "screen/tty/terminal_host.h"

namespace telvora {

std::unique_ptr<TerminalHost> TerminalHost::Open(ScreenModel&, Printer&, std::string* error) {
  *error = "the terminal is not supported yet";
  return nullptr;
}

}  // namespace telvora
