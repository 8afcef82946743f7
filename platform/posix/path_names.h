// Paths as text, the few operations the program needs of them, worked out as
// std::filesystem does on POSIX (without it: it brings the C++ locale library into the
// program, some 700 KiB of code).
#pragma once

#include <string>

namespace telvora {

// All but the last part: "a/b" -> "a", "/a" -> "/", "a" -> "", "a/b/" -> "a/b".
std::string ParentPath(const std::string& path);
// The last part: "a/b" -> "b", "a/b/" -> "".
std::string FileName(const std::string& path);
// `tail` after `head` with one slash between; `tail` itself where it is absolute.
std::string JoinPath(const std::string& head, const std::string& tail);
// Without "." parts, "x/.." pairs and repeated slashes; "." for what becomes empty.
std::string LexicallyNormal(const std::string& path);
// `path` after the working directory where it is relative; "" where that cannot be read.
std::string AbsolutePath(const std::string& path);
// The real path of the longest part of `path` that exists, the rest after it, normalised;
// "" on an error other than a part not existing.
std::string WeaklyCanonical(const std::string& path);
// What the symbolic link `path` holds; "" where it cannot be read.
std::string ReadSymlink(const std::string& path);

}  // namespace telvora
