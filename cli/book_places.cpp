/*
 * Picks the directory that holds the book, creates it if needed, and locates the help file
 * relative to the running executable. BookDirSourcesOf gathers the candidates and ChooseBookDir
 * takes the first usable one. An empty path means nothing was found, and MakeBookDir turns that
 * into an error message; its own empty result means success.
 */
#include "cli/book_places.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/posix/path_names.h"

namespace telvora {
namespace {

std::string Absolute(const std::string& path) {
  std::string absolute = AbsolutePath(path);
  if (absolute.empty()) absolute = path;
  std::string normal = LexicallyNormal(absolute);
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

// An unset variable and an empty one look alike, so ChooseBookDir passes over both.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

std::string ChooseBookDir(const BookDirSources& sources) {
  if (!sources.option.empty()) return Absolute(sources.option);
  if (!sources.book_dir.empty()) return Absolute(sources.book_dir);
  // A relative XDG_DATA_HOME is ignored, as the XDG specification asks, and the home directory is
  // tried next.
  if (!sources.xdg_data_home.empty() && sources.xdg_data_home[0] == '/') {
    return Absolute(sources.xdg_data_home + "/telvora");
  }
  if (!sources.home.empty()) return Absolute(sources.home + "/.local/share/telvora");
  return "";
}

BookDirSources BookDirSourcesOf(const std::string& option) {
  std::string home = Environment("HOME");
  if (home.empty()) home = HomeOfUser();
  return {option, Environment("TELVORA_BOOK_DIR"), Environment("XDG_DATA_HOME"), home};
}

std::string HomeOfUser() {
  std::vector<char> buffer(16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  // A user without a passwd entry gives 0 with found left null, so both are checked. pw_dir points
  // into buffer and is copied into the returned string before buffer goes.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr) {
    return "";
  }
  return found->pw_dir;
}

std::string MakeBookDir(const std::string& dir) {
  if (dir.empty()) return "no directory for the book: set HOME or use -d DIR";
  struct stat there;
  if (::stat(dir.c_str(), &there) == 0 && S_ISDIR(there.st_mode)) return "";  // the usual case
  // Each prefix of the path in turn, as mkdir -p does.
  for (size_t end = dir.find('/', 1);; end = dir.find('/', end + 1)) {
    // For "/a/b" this gives "/a", then "/a/b" once end is npos; searching from 1 avoids an empty
    // first prefix.
    const std::string part = dir.substr(0, end);
    if (::mkdir(part.c_str(), 0700) == 0) {
      ::chmod(part.c_str(), 0700);  // whatever the umask took away
    } else if (errno != EEXIST) {
      return "cannot make the book's directory " + part + ": " + std::strerror(errno);
    } else {
      struct stat info;
      // EEXIST also comes for plain files; stat follows links, so a link to a directory passes.
      if (::stat(part.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return "the book's directory " + dir + " cannot be made: " + part + " is not a directory";
      }
    }
    if (end == std::string::npos) break;
  }
  return "";
}

std::string HelpFileBeside(const std::string& executable) {
  if (executable.empty()) return "";
  return LexicallyNormal(JoinPath(ParentPath(executable), "../share/telvora/phone.hlp"));
}

std::string InstalledHelpFile() {
  const std::string executable = ReadSymlink("/proc/self/exe");
  if (executable.empty()) return "";
  return HelpFileBeside(executable);
}

}  // namespace telvora
