// What the commands beside the full-screen program (find, export, import, sync) share: the
// start, which refuses a misuse or an unknown book directory, their one-line complaints on
// standard error, and the book opened to be changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/book_access.h"
#include "store/entry.h"

namespace telvora {

// "telvora: TEXT\n" on standard error.
void Complain(const std::string& text);

// What a file in place whose flush the disk did not confirm is told as: `done` ("FILE was
// written"), ", but the disk did not confirm it: ", the error's words and its number.
std::string UnconfirmedText(const std::string& done, int error);

// The exit code of a command that cannot start: 2 after "telvora COMMAND: ERROR\n" and the
// usage, where `error` tells a misuse; else 1 where `book_dir` is empty (nothing names a
// book); nothing where the command can go on.
std::optional<int> RefusedStart(std::string_view command, const std::string& error,
                                const std::string& usage, const std::string& book_dir);

// A command's help, `text`, on standard output: 0, or 1 where it cannot be written.
int ShowHelp(const std::string& text);

// Writes `text` whole to standard output and flushes it; false where that fails.
bool WriteStandardOutput(std::string_view text);

// The used slots of the book in `book_dir`, in slot order, read under the book's lock and
// let go of before the caller writes anything; false, complained of, where it cannot be read.
// A book another process holds is read as last saved, with one line on standard error that
// says so.
bool ReadBookEntries(const std::string& book_dir, std::vector<Entry>* entries);

// Opens `book` in `book_dir` to change it, the directory made first unless `dry_run`
// (which makes nothing); false, complained of, where either cannot be done.
bool OpenBookToChange(ToolBook& book, const std::string& book_dir, bool dry_run);

}  // namespace telvora
