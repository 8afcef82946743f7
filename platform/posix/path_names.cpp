/*
 * Splits, joins and normalises POSIX paths, mostly as plain text. The text functions make no
 * system calls, so they cancel "x/.." even where x is a symbolic link that leads elsewhere.
 * WeaklyCanonical builds on them: it moves names from the end of the path to a tail until stat
 * finds the head, has realpath resolve that head, then joins and normalises the two.
 */
#include "platform/posix/path_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

namespace telvora {
namespace {

// The names between slashes, none empty.
std::vector<std::string> Names(const std::string& path) {
  std::vector<std::string> names;
  for (size_t at = path.find_first_not_of('/'); at != std::string::npos;) {
    const size_t end = path.find('/', at);
    // For the last name `end` is npos, so the count exceeds what is left and substr stops at the
    // end of the string.
    names.push_back(path.substr(at, end - at));
    at = end == std::string::npos ? end : path.find_first_not_of('/', end);
  }
  return names;
}

}  // namespace

std::string ParentPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  // Skips the whole run of slashes: in "a//b" `slash` is 2 and `end` 0, which gives "a".
  const size_t end = path.find_last_not_of('/', slash);
  if (end == std::string::npos) return "/";  // the root
  return path.substr(0, end + 1);
}

std::string FileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(const std::string& head, const std::string& tail) {
  // An empty head adds no slash, which would make a relative tail absolute.
  if (tail.starts_with('/') || head.empty()) return tail;
  return head.ends_with('/') ? head + tail : head + "/" + tail;
}

std::string LexicallyNormal(const std::string& path) {
  if (path.empty()) return "";
  const bool rooted = path.starts_with('/');
  std::vector<std::string> kept;
  bool slash_after = path.ends_with('/');  // "a/b/" keeps its last slash
  for (const std::string& name : Names(path)) {
    slash_after = false;
    if (name == "." || (name == ".." && rooted && kept.empty())) {
      slash_after = true;  // "a/." is "a/"; nothing is above the root
    } else if (name == ".." && !kept.empty() && kept.back() != "..") {
      kept.pop_back();  // "a/b/.." is "a/"
      slash_after = true;
    } else {
      // A relative path keeps a ".." that has nothing to cancel: "a/../../b" becomes "../b".
      kept.push_back(name);
    }
  }
  if (path.ends_with('/')) slash_after = true;
  std::string out = rooted ? "/" : "";
  for (size_t i = 0; i < kept.size(); ++i) out += (i > 0 ? "/" : "") + kept[i];
  if (slash_after && !kept.empty() && kept.back() != "..") out += "/";
  return out.empty() ? "." : out;
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path.starts_with('/')) return path;
  std::unique_ptr<char, decltype(&std::free)> here(::getcwd(nullptr, 0), &std::free);
  return here ? JoinPath(here.get(), path) : "";
}

std::string WeaklyCanonical(const std::string& path) {
  // The longest existing leading part, made real; the parts that do not exist after it.
  std::string head = path, tail;
  // With only "a" existing, "a/x/y" goes round twice: the tail grows from "y" to "x/y" and the
  // head shrinks to "a".
  for (;;) {
    struct stat info;
    if (head.empty() || ::stat(head.c_str(), &info) == 0) break;
    if (errno != ENOENT && errno != ENOTDIR) return "";
    const std::string name = FileName(head);
    tail = tail.empty() ? name : JoinPath(name, tail);
    head = ParentPath(head);
  }
  std::string real = head;
  // The head is empty where not even the first name of a relative path exists; the result then
  // stays relative.
  if (!head.empty()) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(head.c_str(), nullptr),
                                                         &std::free);
    if (!resolved) return "";
    real = resolved.get();
  }
  if (tail.empty()) return real;
  return LexicallyNormal(JoinPath(real, tail));
}

std::string ReadSymlink(const std::string& path) {
  std::vector<char> target(PATH_MAX + 1);
  const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
  // A full buffer may hold a truncated target, so it counts as unreadable.
  if (n <= 0 || static_cast<size_t>(n) >= target.size()) return "";
  return std::string(target.data(), static_cast<size_t>(n));
}

}  // namespace telvora
