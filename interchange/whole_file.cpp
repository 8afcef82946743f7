/*
 * Writes a text to a replacement file and commits it only once write, flush and close have each
 * returned 0; the first nonzero result skips the later steps and goes back to the caller.
 */
#include "interchange/whole_file.h"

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
  // A write that returns 0 but took fewer bytes, say 4096 of 5000, counts as a full disk, so a
  // cut-off text is not committed.
  return done == text.size() ? 0 : ENOSPC;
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
  // Commit has succeeded by now, so a nonzero value returned here does not mean the old file is
  // still there.
  if (unconfirmed == nullptr) return replacement->Unconfirmed();
  *unconfirmed = replacement->Unconfirmed();
  return 0;
}

}  // namespace telvora
