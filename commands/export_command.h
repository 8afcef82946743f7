// telvora export [--format vcard|csv] [-o FILE]: the book's used slots, in slot order, to
// standard output or to FILE (a new file, flushed, renamed into place).
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace telvora {

struct ExportOptions {
  enum class Format { VCard, Csv };
  Format format = Format::VCard;
  std::string output;  // "" or "-": standard output
  bool help = false;   // -h or --help: the help, nothing else
  std::string error;   // a misuse: "unknown option --frob"; the rest is then unset
};

// The words after "export".
ExportOptions ParseExportOptions(const std::vector<std::string>& words);

// "Usage: telvora [-d DIR] export [--format vcard|csv] [-o FILE]\n"
std::string ExportUsageText();
// The usage, what the command does and its options, for --help.
std::string ExportHelpText();

// Runs the command on the book in `book_dir` (absolute); messages go to standard error.
// Exit codes: 0 done; 1 the book is in use, cannot be read, or the output cannot be written;
// 2 a misuse.
int RunExport(const std::vector<std::string>& words, const std::string& book_dir, std::time_t now);

}  // namespace telvora
