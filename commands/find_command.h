// telvora find TEXT|--number DIGITS|--any TEXT [--format text|vcard|csv]: the entries whose
// name holds TEXT by the name search's rule, whose home or work number ends with DIGITS (a
// caller's number), or any of whose fields holds TEXT; for shell scripts, the query
// commands of mail programs and the caller's name on a ringing phone.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "store/entry.h"

namespace telvora {

struct FindOptions {
  enum class Format { Text, VCard, Csv };
  // Where the text is sought: the name, the end of the numbers, every field.
  enum class Sought { Name, Number, Any };
  Format format = Format::Text;
  Sought sought = Sought::Name;
  std::string text;   // UTF-8, as given; for a number, its digits alone ("4075550100")
  bool help = false;  // -h or --help: the help, nothing else
  std::string error;  // a misuse: "unknown option --frob"; the rest is then unset
};

// The words after "find"; "--" ends the options (for a TEXT that starts with '-'). One of
// TEXT, --number and --any.
FindOptions ParseFindOptions(const std::vector<std::string>& words);

// "Usage: telvora [-d DIR] find TEXT|--number DIGITS|--any TEXT [--format text|vcard|csv]\n"
std::string FindUsageText();
// The usage, what the command does and its options, for --help.
std::string FindHelpText();

// The entries whose name holds `utf8` (converted to code page 437 first), in their order.
std::vector<Entry> EntriesNamed(const std::vector<Entry>& entries, std::string_view utf8);
// The entries whose home or work number ends with `digits` (digits alone, as
// ParseFindOptions leaves them), whatever the punctuation stored with the number. An
// eleven-digit number that starts with 1 is sought without it, as the import reads one.
std::vector<Entry> EntriesWithNumber(const std::vector<Entry>& entries, std::string_view digits);
// The entries any of whose fields holds `utf8` by the name search's rule, the numbers
// taken as the card shows them ("407-555-0100") and as the text form does ("(407) 555-0100").
std::vector<Entry> EntriesHolding(const std::vector<Entry>& entries, std::string_view utf8);

// One line per entry, UTF-8: the name, the home number, the work number and the city, split
// by tabs ("Smith, John\t(407) 555-0100\t\tOrlando\n"); a number not given is empty.
std::string FindTextOf(const std::vector<Entry>& entries);

// Runs the command on the book in `book_dir` (absolute), read under the book's lock; the
// entries go to standard output, messages to standard error. Exit codes: 0 one or more
// found; 1 none found, or the book is in use or cannot be read, or the output cannot be
// written; 2 a misuse.
int RunFind(const std::vector<std::string>& words, const std::string& book_dir, std::time_t now);

}  // namespace telvora
