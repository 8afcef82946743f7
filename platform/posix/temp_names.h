// The names of the temporary files beside a file being replaced: .NAME.telvora-XXXXXX, a dot,
// the file's name, a fixed marker and six random letters and digits. No person names a copy
// so, so the clean-up after a save cut short removes only files this program made.
#pragma once

#include <string>

namespace telvora {

// A fresh name for a temporary file beside the file `file_name` (a name, not a path).
std::string NewTempNameOf(const std::string& file_name);
// True when `name` is such a name for `file_name`.
bool IsTempNameOf(const std::string& name, const std::string& file_name);

}  // namespace telvora
