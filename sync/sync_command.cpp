#include "sync/sync_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/book_places.h"
#include "cli/command_words.h"
#include "commands/book_access.h"
#include "interchange/export_formats.h"
#include "commands/tool_command.h"
#include "sync/sync_folder.h"
#include "sync/sync_plan.h"
#include "sync/sync_report.h"
#include "sync/sync_state.h"
#include "sync/sync_steps.h"

namespace telvora {
namespace {

// False, complained of, where `dir` is there and no directory; `*exists` tells whether it is
// there.
bool FolderUsable(const std::string& dir, bool* exists) {
  struct stat info;
  *exists = ::stat(dir.c_str(), &info) == 0;
  if (*exists && !S_ISDIR(info.st_mode)) {
    Complain("cannot sync with " + dir + ": not a directory");
    return false;
  }
  return true;
}

// False, complained of, where `dir` cannot be made.
bool MakeFolder(const std::string& dir) {
  if (const std::string error = MakeBookDir(dir); !error.empty()) {
    Complain(error);
    return false;
  }
  return true;
}

// A side with nothing on it where the last sync left contacts is more likely another book
// or folder than a wish to remove them all on the other side: true, complained of, then.
bool RefusedEmptySide(const SyncOptions& options, const std::string& book_dir, const BookSide& book,
                      const FolderCards& folder, const std::vector<SyncRecord>& state) {
  if (state.empty() || options.allow_empty) return false;
  if (!book.entries.empty() && !folder.items.empty()) return false;
  Complain(std::string(book.entries.empty() ? "the book " + book_dir + " has no entry"
                                            : "the folder " + options.dir + " has no card") +
           ", though " + std::to_string(state.size()) +
           " were synced last time; nothing was changed. Give --allow-empty to remove them "
           "on the other side as well.");
  return true;
}

// The folder first, then the book, then the state: a run cut short anywhere is put right by
// the next, which finds the same contact on both sides and matches it by UID or name. False,
// complained of, where something cannot be written.
bool WriteOutcome(const std::string& dir, const std::string& state_path, ToolBook& book,
                  const SyncOutcome& outcome) {
  for (const FileWrite& write : outcome.writes) {
    if (const int result = WriteIntoFolder(dir + "/" + write.name, write.text); result != 0) {
      Complain("cannot write " + dir + "/" + write.name + ": " + std::strerror(result) +
               "; the book was not changed");
      return false;
    }
  }
  for (const std::string& name : outcome.removals) {
    if (::unlink((dir + "/" + name).c_str()) != 0 && errno != ENOENT) {
      Complain("cannot remove " + dir + "/" + name + ": " + std::strerror(errno) +
               "; the book was not changed");
      return false;
    }
  }
  if (outcome.book_changed && !book.Save()) {
    Complain(book.error());
    return false;
  }
  if (!book.warning().empty()) Complain(book.warning());
  if (const int result = WriteIntoFolder(state_path, SyncStateText(outcome.records)); result != 0) {
    Complain("cannot write " + state_path + ": " + std::strerror(result));
    return false;
  }
  return true;
}

}  // namespace

SyncOptions ParseSyncOptions(const std::vector<std::string>& words) {
  const CommandWords read = ReadCommandWords(words, {.flags = {"--dry-run", "--allow-empty"}});
  SyncOptions options;
  if (HelpAsked(read, &options)) return options;
  for (const CommandWord& word : read.words) {
    if (word.option == "--dry-run") {
      options.dry_run = true;
    } else if (word.option == "--allow-empty") {
      options.allow_empty = true;
    } else if (!options.dir.empty()) {
      return MisusedOptions<SyncOptions>("unexpected argument '" + word.value + "'");
    } else if (word.value.empty()) {
      return MisusedOptions<SyncOptions>("the folder's name is empty");
    } else {
      options.dir = word.value;
    }
  }
  if (!read.error.empty()) return MisusedOptions<SyncOptions>(read.error);
  if (options.dir.empty()) return MisusedOptions<SyncOptions>("no folder to sync with");
  return options;
}

std::string SyncUsageText() {
  return "Usage: telvora [-d DIR] sync [--dry-run] [--allow-empty] FOLDER\n";
}

std::string SyncHelpText() {
  return SyncUsageText() +
         "\n"
         "Two-way sync of the book with a folder of .vcf files (a vdir, as vdirsyncer keeps\n"
         "one for a CardDAV server). A change on both sides keeps the book's version in\n"
         "NAME.vcf and the card's beside it in NAME.vcf.conflict.\n"
         "\n"
         "  --dry-run      report only; nothing is written\n"
         "  --allow-empty  carry over a side that has become empty\n"
         "  -h, --help     show this text and exit\n"
         "\n"
         "Exit status: 0 done; 1 the book, the folder or its state cannot be read or\n"
         "written; 2 a misuse; 3 the book filled up and cards were not synced.\n";
}

int RunSync(const std::vector<std::string>& words, const std::string& book_dir, std::time_t now) {
  const SyncOptions options = ParseSyncOptions(words);
  if (options.help) return ShowHelp(SyncHelpText());
  if (const auto code = RefusedStart("sync", options.error, SyncUsageText(), book_dir)) {
    return *code;
  }
  const std::string& dir = options.dir;
  const std::string state_path = dir + "/" + kSyncStateFileName;

  // The folder first: nothing of the book is locked or made for a folder that cannot be used.
  bool dir_exists = false;
  if (!FolderUsable(dir, &dir_exists)) return 1;
  ToolBook book;
  if (!OpenBookToChange(book, book_dir, options.dry_run)) return 1;
  // Made only once the book's lock is held: a sync refused by it makes nothing.
  if (!dir_exists && !options.dry_run && !MakeFolder(dir)) return 1;

  std::vector<SyncRecord> state;
  if (!ReadSyncStateFile(state_path, &state)) return 1;
  FolderCards folder;  // none where a dry run leaves the folder unmade
  if ((dir_exists || !options.dry_run) && !ReadFolderCards(dir, &folder)) return 1;
  const BookSide side = BookSideOf(book.table());
  if (RefusedEmptySide(options, book_dir, side, folder, state)) return 1;

  const int free_slots = book.table().max_entries() - static_cast<int>(side.entries.size());
  const std::vector<SyncStep> steps = PlanSync(side.entries, folder.items, state, free_slots);
  const SyncOutcome outcome =
      CarryOutSync(steps, side, folder, state, VCardTimestamp(now), book.table());

  if (options.dry_run) {
    Say("dry run: nothing was written");
  } else if (!WriteOutcome(dir, state_path, book, outcome)) {
    return 1;
  }
  Say(outcome.counts.Line());
  return outcome.book_full ? 3 : 0;
}

}  // namespace telvora
