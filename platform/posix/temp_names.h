// The names of the temporary files beside a file being replaced: NAME.XXXXXX, six letters and
// digits among which at least one upper-case letter, one lower-case letter and one digit, so
// that names people give their copies (phone.dat.backup, phone.dat.2024q1) are never taken
// for such a file and removed.
#pragma once

#include <string>

namespace telvora {

// A fresh random XXXXXX.
std::string NewTempSuffix();
// True when `name` is `file_name` + "." + such a suffix.
bool IsTempNameOf(const std::string& name, const std::string& file_name);

}  // namespace telvora
