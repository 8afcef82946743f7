/*
 * Turns the one-line report of a stop into words that tell the user what happened and what to do.
 * The line is parsed into its numbers, the site gives the kind of work, and work and error number
 * together pick a text from a table, whose placeholders are then filled with the user's own paths.
 * StopCause takes a shorter way and gives only the general phrase for the error number. A line
 * that does not parse gives an empty string from both.
 */
#include "cli/stop_advice.h"

#include <cstdio>
#include <string_view>

#include "screen/error_numbers.h"

namespace telvora {
namespace {

// What a stop was doing, from its site: the high byte names the file (or memory), the next
// digit the operation on phone.dat or phone.sav. A printer fault is no stop: its window
// says what to do (finding/print_fault.cpp).
enum class Work {
  Memory,
  LoadBook,
  CreateBook,
  SaveBook,
  KeepChanges,
  ReadKeptChanges,
  Help,
  Other
};

// Site 0x0123, for example, masks to 0x0100 and then to 0x20, which is SaveBook; the last digit
// plays no part. A site outside the known ranges becomes Other, so it still gets a text.
Work WorkOf(unsigned site) {
  switch (site & 0xFF00) {
    case 0x0000:
      return Work::Memory;
    case 0x0100:
      switch (site & 0x00F0) {
        case 0x00:
          return Work::LoadBook;
        case 0x10:
          return Work::CreateBook;
        case 0x20:
          return Work::SaveBook;
        case 0x30:
          return Work::KeepChanges;
        case 0x40:
          return Work::ReadKeptChanges;
        default:
          return Work::Other;
      }
    case 0x0200:
      return Work::Help;
    default:
      return Work::Other;
  }
}

// The phrases have no capital and no full stop because they are set into the middle of sentences,
// as in "could not be read: {cause}." An unlisted number gets a phrase too, so the result is never
// null.
const char* Cause(int number) {
  switch (number) {
    case kFileNotFound:
      return "the file was not found";
    case kPathNotFound:
      return "a directory on its path is missing";
    case kTooManyOpenFiles:
      return "too many files are open";
    case kAccessDenied:
      return "access was denied (no permission, or not a regular file)";
    case kShortRead:
      return "the file is shorter than it should be";
    case kShortWrite:
      return "the disk is full";
    case kFileTooLarge:
      return "the file would pass the file size limit of this process (ulimit -f)";
    case kFileTooLong:
      return "the file is longer than a book can be (1 MiB)";
    case kWriteProtected:
      return "the file system is read-only";
    case kNotReady:
      return "the device is not ready";
    case kDeviceWriteFault:
      return "writing to the device failed";
    case kGeneralFailure:
      return "the system reported a failure";
    case kOutOfMemory:
      return "the memory ran out";
    default:
      return "an unexpected error";
  }
}

// The words for one kind of work, keyed by the error number; {book}, {dir}, {help} and
// {cause} stand for the places and the generic cause. The entry of number 0 serves every
// number that has none of its own.
struct Advice {
  Work work;
  int number;
  // Points at a string literal, so AdviceText can hand it out without a copy.
  const char* text;
};

// Each kind of work has a row of number 0 here, and a new kind needs one too, or its other numbers
// get no advice. SaveBook with kShortRead, for example, has no row of its own and takes the
// general one with {cause} filled in. Besides the placeholders named above, {sought} lists the
// places searched for the help file. A new placeholder also has to be added in Fill, which
// otherwise prints it as it stands.
constexpr Advice kAdvice[] = {
    {Work::LoadBook, kShortRead,
     "{book} is shorter than a whole book (151,848 bytes): it may be damaged or from another "
     "program. Nothing was changed. Move it away to start with an empty book, or put back a "
     "copy of it."},
    {Work::LoadBook, kFileTooLong,
     "{book} is longer than a book can be (at most 1 MiB; a whole book is 151,848 bytes): it "
     "may be another file, or books joined. Nothing was changed. Move it away to start with "
     "an empty book, or put back a copy of it."},
    {Work::LoadBook, kAccessDenied,
     "{book} may not be read and written, or is not a regular file. Nothing was changed. Give "
     "yourself read and write permission on it, or start telvora with -d and another "
     "directory."},
    {Work::LoadBook, kTooManyOpenFiles,
     "{book} could not be opened: too many files are open. Nothing was changed. Close some "
     "programs and start telvora again."},
    {Work::LoadBook, kGeneralFailure,
     "{book} could not be read: the system reported an input/output error. Nothing was "
     "changed. Check the disk, then start telvora again."},
    {Work::LoadBook, 0, "{book} could not be read: {cause}. Nothing was changed."},

    {Work::CreateBook, kAccessDenied,
     "A new, empty book {book} could not be made: you may not write in {dir}. Give yourself "
     "write permission there, or start telvora with -d and a directory of your own."},
    {Work::CreateBook, kShortWrite,
     "A new, empty book {book} could not be made: the disk is full. Make room on it and start "
     "telvora again."},
    {Work::CreateBook, kFileTooLarge,
     "A new, empty book {book} could not be made: it is larger than the file size limit of "
     "this process (ulimit -f); the disk is not full. Raise the limit (ulimit -f unlimited) "
     "and start telvora again."},
    {Work::CreateBook, kWriteProtected,
     "A new, empty book {book} could not be made: the file system of {dir} is read-only. Start "
     "telvora with -d and a directory on a writable disk."},
    {Work::CreateBook, 0,
     "A new, empty book {book} could not be made: {cause}. Start telvora again once that is "
     "mended, or use -d and another directory."},

    {Work::SaveBook, kAccessDenied,
     "The book was not saved: you may not write {book} or {dir}. Give yourself write "
     "permission; if the next line says the changes were kept, start telvora again and answer "
     "Y to restore them, then save."},
    {Work::SaveBook, kShortWrite,
     "The book was not saved: the disk holding {dir} is full. Make room; if the next line says "
     "the changes were kept, start telvora again and answer Y to restore them, then save."},
    {Work::SaveBook, kFileTooLarge,
     "The book was not saved: it is larger than the file size limit of this process (ulimit "
     "-f); the disk is not full. Raise the limit (ulimit -f unlimited); if the next line says "
     "the changes were kept, start telvora again and answer Y to restore them, then save."},
    {Work::SaveBook, kWriteProtected,
     "The book was not saved: the file system of {dir} is read-only. If the next line says the "
     "changes were kept, copy phone.sav and phone.dat to a writable disk and start telvora "
     "there with -d."},
    {Work::SaveBook, 0,
     "The book was not saved to {book}: {cause}. If the next line says the changes were kept, "
     "start telvora again and answer Y to restore them, then save."},

    {Work::KeepChanges, 0, "The unsaved changes could not be kept in {dir}/phone.sav: {cause}."},
    {Work::ReadKeptChanges, 0,
     "The unsaved changes in {dir}/phone.sav could not be read: {cause}. {book} was not "
     "changed."},

    {Work::Help, kFileNotFound,
     "The help file was not found: telvora looked for {sought}. Install telvora again (its "
     "package holds phone.hlp), or put a phone.hlp of your own into {dir}."},
    {Work::Help, kShortRead,
     "The help file {help} is shorter than it should be: it may be damaged. Remove it if it is "
     "your own, or install telvora again."},
    {Work::Help, kAccessDenied,
     "The help file {help} may not be read, or is not a regular file. Give yourself permission "
     "to read it, or remove it if it is your own."},
    {Work::Help, 0, "The help file {help} could not be read: {cause}."},

    {Work::Memory, 0, "telvora ran out of memory. Close some programs, then start it again."},
    {Work::Other, 0, "telvora stopped: {cause}."},
};

// An exact match returns at once, while a row of number 0 is only remembered and the search goes
// on. The order of the rows within one kind of work therefore does not matter.
const char* AdviceText(Work work, int number) {
  const char* fallback = nullptr;
  for (const Advice& advice : kAdvice) {
    if (advice.work != work) continue;
    if (advice.number == number) return advice.text;
    if (advice.number == 0) fallback = advice.text;
  }
  return fallback;
}

std::string Fill(const char* text, int number, const StopPlaces& places) {
  const std::string own_help = places.book_dir + "/phone.hlp";
  // The one help file the message is about: the copy in the book's directory where own_help is set
  // or no installed file is known, else the installed one.
  const std::string help =
      places.own_help || places.installed_help.empty() ? own_help : places.installed_help;
  // With the book in /b and an installed file /s/phone.hlp this reads "/b/phone.hlp and
  // /s/phone.hlp"; without an installed file only the first is named.
  const std::string sought =
      places.installed_help.empty() ? own_help : own_help + " and " + places.installed_help;
  std::string line;
  // One pass over the text. Values go straight to `line` and are not scanned again, so a directory
  // that happens to be called "{dir}" is printed as it is.
  for (const char* at = text; *at != '\0'; ++at) {
    auto take = [&](const char* name, const std::string& value) {
      const std::string_view key(name);
      if (std::string_view(at).substr(0, key.size()) != key) return false;
      line += value;
      // One less than the key's length, because the loop's own ++at makes the last step: for
      // "{dir}", 4 here and 1 there lead to the character after the brace.
      at += key.size() - 1;
      return true;
    };
    // The || stops at the first key that fits. This matters because a successful take has already
    // moved `at`, and a further try would compare from the wrong place.
    if (*at == '{' &&
        (take("{book}", places.book_dir + "/phone.dat") || take("{dir}", places.book_dir) ||
         take("{help}", help) || take("{sought}", sought) || take("{cause}", Cause(number)))) {
      continue;
    }
    line += *at;
  }
  return line;
}

}  // namespace

std::optional<StopLineParts> ParseStopLine(const std::string& stop_line) {
  StopLineParts parts{};
  int used = 0;
  // "Runtime error 7 at 0120:0004." gives number 7, site 0x0120 and detail 4. The %n is not
  // counted among the 3 conversions and is stored only after the full stop has matched, so `used`
  // still at 0 shows that the line was cut off before it. Text after the full stop is ignored. The
  // widths are limits: a number of four digits leaves one over where " at" should follow, and the
  // line is refused.
  if (std::sscanf(stop_line.c_str(), "Runtime error %3d at %4X:%4X.%n", &parts.number, &parts.site,
                  &parts.detail, &used) != 3 ||
      used == 0) {
    return std::nullopt;
  }
  return parts;
}

std::string StopCause(const std::string& stop_line) {
  const std::optional<StopLineParts> parts = ParseStopLine(stop_line);
  // The site is not consulted, so the same number gives the same phrase whatever the program was
  // doing.
  return parts ? Cause(parts->number) : "";
}

std::string StopAdvice(const std::string& stop_line, const StopPlaces& places) {
  const std::optional<StopLineParts> parts = ParseStopLine(stop_line);
  if (!parts) return "";
  const char* text = AdviceText(WorkOf(parts->site), parts->number);
  // Fill reads through the pointer, so a kind of work without any fitting row has to end here as
  // an empty string.
  return text != nullptr ? Fill(text, parts->number, places) : "";
}

}  // namespace telvora
