/*
 * Shared plumbing that turns failures into one line on standard error plus a return value. Callers
 * that get false or an exit code from the start, help and book functions need not complain again;
 * WriteStandardOutput alone fails silently, leaving the words to its caller. Neither book function
 * tests for an empty directory, so RefusedStart has to run first.
 */
#include "commands/tool_command.h"

#include <cstdio>
#include <cstring>

#include "cli/book_places.h"
#include "cli/command_line.h"
#include "cli/visible_text.h"

namespace telvora {

std::string UnconfirmedText(const std::string& done, int error) {
  return done + ", but the disk did not confirm it: " + std::strerror(error) + " (errno " +
         std::to_string(error) + ")";
}

void Complain(const std::string& text) {
  std::fprintf(stderr, "telvora: %s\n", VisibleText(text).c_str());
}

std::optional<int> RefusedStart(std::string_view command, const std::string& error,
                                const std::string& usage, const std::string& book_dir) {
  // Misuse is tested first, so bad words with no book directory give 2, not 1.
  if (!error.empty()) {
    // The precision bounds the print, since a string_view need not end in a null byte.
    std::fprintf(stderr, "telvora %.*s: %s\n%s", static_cast<int>(command.size()), command.data(),
                 VisibleText(error).c_str(), usage.c_str());
    return kMisusedExitCode;
  }
  if (book_dir.empty()) {
    Complain("no book directory: give one with -d DIR or set TELVORA_BOOK_DIR");
    return 1;
  }
  return std::nullopt;
}

int ShowHelp(const std::string& text) {
  if (WriteStandardOutput(text)) return 0;
  Complain("cannot write to standard output");
  return 1;
}

bool WriteStandardOutput(std::string_view text) {
  // A full count may only mean the text reached stdio's buffer; a write error can first show at
  // the flush.
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
         std::fflush(stdout) == 0;
}

bool ReadBookEntries(const std::string& book_dir, std::vector<Entry>* entries) {
  ToolBook book;
  if (!book.OpenToRead(book_dir)) {
    Complain(book.error());
    return false;
  }
  // A notice is no failure: it is told and the entries are still handed over.
  if (!book.notice().empty()) Complain(book.notice());
  *entries = book.Entries();
  return true;
}

bool OpenBookToChange(ToolBook& book, const std::string& book_dir, bool dry_run) {
  if (!dry_run) {
    if (const std::string error = MakeBookDir(book_dir); !error.empty()) {
      Complain(error);
      return false;
    }
  }
  if (!book.OpenToChange(book_dir)) {
    Complain(book.error());
    return false;
  }
  return true;
}

}  // namespace telvora
