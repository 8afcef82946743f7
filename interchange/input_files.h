// Files from outside that the command-line tools read (an import's files, the sync folder's
// state and cards): only regular files, found without blocking on one or acting on a device,
// and read in chunks up to a stated size.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace telvora {

// The kind of a file of `mode` that is not a regular one, as a refusal names it: "a
// directory", "a FIFO", "a device", "a socket", "a symbolic link"; "" for a regular file.
std::string KindOfFile(mode_t mode);

// A limit as a report names it: "64 MiB", "512 bytes".
std::string SizeText(size_t bytes);

enum class Links { Follow, Refuse };

// Opens `path` to be read where it is a regular file of at most `most` bytes. Its kind is
// found before the open (by stat, or lstat where links are refused), the open does not
// block, and the descriptor is tested again. "" with `*fd` set (the caller closes it), else
// why not: "a FIFO, not a regular file", "larger than 64 MiB", or the system's text.
std::string OpenToRead(const std::string& path, Links links, size_t most, int* fd);

// Reads `fd` to its end in chunks of at most 64 KiB given to `take` in turn; "" when done
// or when `take` gave false to stop, else why not: the system's text of a failure, or
// "larger than 64 MiB" as soon as more than `most` bytes came.
std::string ReadInChunks(int fd, size_t most, const std::function<bool(std::string_view)>& take);

// The whole of the regular file `path` (a link is not followed) into `text` where it holds
// at most `most` bytes; "" or why not, as OpenToRead and ReadInChunks say it (`text` is
// then empty).
std::string ReadRegularFile(const std::string& path, size_t most, std::string* text);

}  // namespace telvora
