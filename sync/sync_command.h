// telvora sync [--dry-run] [--allow-empty] DIR: a two-way sync between the book and the vdir
// DIR (one .vcf file per contact, as vdirsyncer's filesystem storage keeps it), made when
// missing. Run before and after `vdirsyncer sync` to carry the book to a CardDAV server.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace telvora {

struct SyncOptions {
  bool dry_run = false;      // reports, and writes nothing
  bool allow_empty = false;  // carries over a side that has become empty
  std::string dir;
  bool help = false;  // -h or --help: the help, nothing else
  std::string error;  // a misuse: "no folder to sync with"; the rest is then unset
};

// The words after "sync".
SyncOptions ParseSyncOptions(const std::vector<std::string>& words);

// "Usage: telvora [-d DIR] sync [--dry-run] [--allow-empty] FOLDER\n"
std::string SyncUsageText();
// The usage, what the command does and its options, for --help.
std::string SyncHelpText();

// Runs the command on the book in `book_dir` (absolute). The report goes to standard error:
// one line per entry or card added, changed, removed, in conflict or not synced, then
// "book: added N, changed N, removed N; folder: added N, changed N, removed N; conflicts N;
// not synced N". Exit codes: 0 done; 1 the book is in use or cannot be read or written, the
// folder or its state cannot be read or written, or a side is empty (see --allow-empty);
// 2 a misuse; 3 the book filled up and some cards were not taken in.
int RunSync(const std::vector<std::string>& words, const std::string& book_dir, std::time_t now);

}  // namespace telvora
