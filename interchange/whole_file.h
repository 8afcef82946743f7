// A file written whole: the command-line tools' output files. (Their input is read, bounded,
// by interchange/input_files.)
#pragma once

#include <string>

namespace telvora {

// What a write does where `path` is a symbolic link: writes the file the link leads to, or
// puts the new file in the place of the link itself (for a folder whose names must never
// lead a write out of it).
enum class AtLink { Follow, Replace };

// Puts `text` in the place of `path` whole or not at all: a new file beside it, flushed to
// the disk, renamed over it. 0, or the errno value of the step that failed (the file at
// `path` is then as it was). A flush that fails once the file is in place is put in
// `*unconfirmed` where given (0 otherwise), else returned as a failure.
int WriteFileWhole(const std::string& path, const std::string& text,
                   AtLink at_link = AtLink::Follow, int* unconfirmed = nullptr);

}  // namespace telvora
