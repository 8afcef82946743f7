// Whether two paths lead to one file, whichever way: symbolic links, "..", a linked
// directory, a bind mount, a hard link (one inode); or, for a file not there yet, the name
// it would have in the same directory.
#pragma once

#include <string>

namespace telvora {

// False where either place cannot be told (a directory on the way is missing or unreadable).
bool ReachSameFile(const std::string& a, const std::string& b);

}  // namespace telvora
