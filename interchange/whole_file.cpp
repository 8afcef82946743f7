#include "interchange/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>

#include "platform/posix/posix_files.h"

namespace telvora {
namespace {

int WriteAll(RecordFile& file, const std::string& text) {
  size_t done = 0;
  const int result = file.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &done);
  if (result != 0) return result;
  return done == text.size() ? 0 : ENOSPC;
}

int ReadToEnd(int fd, std::string* text) {
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return 0;
    text->append(chunk, static_cast<size_t>(got));
  }
}

}  // namespace

int WriteFileWhole(const std::string& path, const std::string& text, AtLink at_link,
                   int* unconfirmed) {
  if (unconfirmed != nullptr) *unconfirmed = 0;
  PosixFileSystem files;
  std::unique_ptr<Replacement> replacement;
  const int made = at_link == AtLink::Replace ? files.CreateNameReplacement(path, &replacement)
                                              : files.CreateReplacement(path, &replacement);
  if (made != 0) return made;
  RecordFile& file = replacement->file();
  int result = WriteAll(file, text);
  if (result == 0) result = file.Flush();
  if (result == 0) result = file.Close();
  if (result == 0) result = replacement->Commit();
  if (result != 0) {
    replacement->Discard();
    return result;
  }
  if (unconfirmed == nullptr) return replacement->Unconfirmed();
  *unconfirmed = replacement->Unconfirmed();
  return 0;
}

int ReadFileWhole(const std::string& path, std::string* text) {
  text->clear();
  if (path == "-") {
    const int result = ReadToEnd(STDIN_FILENO, text);
    if (result != 0) text->clear();
    return result;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  struct stat info;
  int result = ::fstat(fd, &info) != 0 ? errno : 0;
  if (result == 0 && S_ISDIR(info.st_mode)) result = EISDIR;
  if (result == 0) result = ReadToEnd(fd, text);
  ::close(fd);
  if (result != 0) text->clear();
  return result;
}

}  // namespace telvora
