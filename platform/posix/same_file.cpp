/*
 * Reduces each path to a device, an inode and perhaps a name, then compares these part by part.
 */
#include "platform/posix/same_file.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/posix/path_names.h"
#include "platform/posix/posix_files.h"

namespace telvora {
namespace {

// A file by its inode; one not there yet by its directory's inode and its name.
struct Place {
  bool known = false;
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;
};

Place PlaceOf(const std::string& path) {
  Place place;
  const std::string target = FileBehindLink(path);
  struct stat info;
  if (::stat(target.c_str(), &info) == 0) {
    // The name stays empty, so two hard links with different names still compare equal.
    place = {true, true, info.st_dev, info.st_ino, ""};
    return place;
  }
  // Only a missing file falls back to its directory; after another error the place stays unknown,
  // and the comparison is false.
  if (errno != ENOENT) return place;
  const std::string directory = ParentPath(AbsolutePath(target));
  place.name = FileName(target);
  if (directory.empty() || place.name.empty() || ::stat(directory.c_str(), &info) != 0 ||
      !S_ISDIR(info.st_mode)) {
    // The name is already set here, but known is still false, which settles the comparison.
    return place;
  }
  place = {true, false, info.st_dev, info.st_ino, place.name};
  return place;
}

}  // namespace

bool ReachSameFile(const std::string& a, const std::string& b) {
  const Place first = PlaceOf(a), second = PlaceOf(b);
  return first.known && second.known && first.exists == second.exists &&
         first.device == second.device && first.inode == second.inode && first.name == second.name;
}

}  // namespace telvora
