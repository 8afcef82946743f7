#include "cli/crash_keeping.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/posix/temp_names.h"
#include "store/data_file.h"

namespace telvora {
namespace {

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteBook(int fd, const EntryTable& table) {
  for (int number = 1; number <= table.max_entries(); ++number) {
    if (!WriteAll(fd, table.slot(number).bytes.data(), kEntrySize)) return false;
  }
  const std::vector<uint8_t>& rest = table.trailing_bytes();
  return WriteAll(fd, rest.data(), rest.size());
}

}  // namespace

CrashKeeping::CrashKeeping(const std::string& book_dir, const EntryTable& table) : table_(table) {
  // The name the stale temporary files of phone.sav have, removed at the next start should
  // a crash be cut short.
  const std::string name = NewTempNameOf(kKeptBookFileName);
  if (name.size() >= sizeof temp_name_) return;
  std::snprintf(temp_name_, sizeof temp_name_, "%s", name.c_str());
  directory_ = ::open(book_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

CrashKeeping::~CrashKeeping() {
  if (directory_ >= 0) ::close(directory_);
}

void CrashKeeping::Keep(void* context) {
  if (context != nullptr) static_cast<const CrashKeeping*>(context)->KeepNow();
}

void CrashKeeping::KeepNow() const {
  if (directory_ < 0 || !table_.ChangedSinceLoad()) return;
  // A new file only: nothing already under the name (a link among it) is written through.
  const int fd = ::openat(directory_, temp_name_,
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return;
  bool whole = WriteBook(fd, table_) && ::fsync(fd) == 0;
  whole = ::close(fd) == 0 && whole;
  if (whole && ::renameat(directory_, temp_name_, directory_, kKeptBookFileName) == 0) {
    ::fsync(directory_);  // the new name on the disk too
    return;
  }
  ::unlinkat(directory_, temp_name_, 0);
}

}  // namespace telvora
