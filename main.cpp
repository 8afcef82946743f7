// telvora: a full-screen telephone and address book for the terminal.
#include <sys/stat.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "cli/book_places.h"
#include "cli/colour_choice.h"
#include "cli/command_line.h"
#include "cli/crash_keeping.h"
#include "cli/memory_reserve.h"
#include "cli/stop_advice.h"
#include "cli/visible_text.h"
#include "commands/export_command.h"
#include "commands/find_command.h"
#include "commands/import_command.h"
#include "platform/cups/cups_printer.h"
#include "platform/posix/book_lock.h"
#include "platform/tty/terminal_host.h"
#include "platform/tty/terminal_signals.h"
#include "shell/help.h"
#include "shell/main_routine.h"
#include "store/data_file.h"
#include "sync/sync_command.h"

namespace {

// Text for standard output: 0, or 1 where it could not be written whole (a full disk).
int Print(const std::string& text) {
  const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  return written ? 0 : 1;
}

bool Exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// The commands beside the full-screen program: each reads or changes the book and ends,
// without a screen. The command line has taken only these names.
struct Tool {
  const char* name;
  int (*run)(const std::vector<std::string>& words, const std::string& book_dir, std::time_t now);
};
constexpr Tool kTools[] = {
    {"export", telvora::RunExport},
    {"import", [](const std::vector<std::string>& words, const std::string& book_dir,
                  std::time_t) { return telvora::RunImport(words, book_dir); }},
    {"find", telvora::RunFind},
    {"sync", telvora::RunSync},
};

// The crash keeper wired to the signal handlers while the keeping lives.
class CrashKeeperWired {
 public:
  explicit CrashKeeperWired(telvora::CrashKeeping& keeping) {
    telvora::terminal_signals::SetCrashKeeper(telvora::CrashKeeping::Keep, &keeping);
  }
  ~CrashKeeperWired() { telvora::terminal_signals::SetCrashKeeper(nullptr, nullptr); }
  CrashKeeperWired(const CrashKeeperWired&) = delete;
  CrashKeeperWired& operator=(const CrashKeeperWired&) = delete;
};

int Run(int argc, char** argv) {
  // The character type alone, from the environment: the terminal's character set (UTF-8 or
  // not, each character's width) and the import's transliteration go by it. No other
  // category is used, and loading each costs start-up a file or two.
  std::setlocale(LC_CTYPE, "");
  // Help, the version and a misuse are answered before anything else: no screen, no file.
  const telvora::CommandLine line =
      telvora::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.action) {
    case telvora::CommandLine::Action::Misused:
      std::fprintf(stderr, "telvora: %s\n%sTry 'telvora --help' for more.\n",
                   telvora::VisibleText(line.error).c_str(), telvora::UsageText().c_str());
      return telvora::kMisusedExitCode;
    case telvora::CommandLine::Action::Help:
      return Print(
          telvora::HelpText(telvora::ChooseBookDir(telvora::BookDirSourcesOf(line.book_dir)),
                            telvora::InstalledHelpFile()));
    case telvora::CommandLine::Action::Version:
      return Print(telvora::VersionText());
    case telvora::CommandLine::Action::Run:
      break;
  }

  const std::string book_dir = telvora::ChooseBookDir(telvora::BookDirSourcesOf(line.book_dir));
  // A command reads the book and ends: no screen; a book directory that is missing is
  // an empty book, not made. A file past the size limit (ulimit -f) is an error it reports
  // (EFBIG), not a signal that ends it.
  if (!line.command.empty()) std::signal(SIGXFSZ, SIG_IGN);
  // A command's complaints name the system's error in the user's language, as other
  // command-line tools do; the full-screen program's few lines stay in its own words.
  if (!line.command.empty()) {
    std::setlocale(LC_MESSAGES, "");
    const std::vector<std::string> words(line.command.begin() + 1, line.command.end());
    for (const Tool& tool : kTools) {
      if (line.command[0] == tool.name) return tool.run(words, book_dir, std::time(nullptr));
    }
  }
  if (const std::string error = telvora::MakeBookDir(book_dir); !error.empty()) {
    std::fprintf(stderr, "telvora: %s\n", telvora::VisibleText(error).c_str());
    return 1;
  }
  // One program per book: a second copy, or a book that cannot be locked, ends here, before
  // it draws or touches a file.
  telvora::BookLock lock;
  // The copy of unsaved changes is written as the book is: what a save of it cut short goes.
  if (lock.Acquire(book_dir + "/" + telvora::kBookFileName,
                   {book_dir + "/" + telvora::kKeptBookFileName}) !=
      telvora::BookLock::Result::Held) {
    std::fprintf(stderr, "telvora: %s\n", telvora::VisibleText(lock.RefusalMessage()).c_str());
    return 1;
  }
  telvora::ScreenModel screen;
  telvora::CupsPrinter printer;
  std::string error;
  const telvora::ColourChoice colours =
      telvora::ChooseColours(line.colours, std::getenv("TELVORA_COLOURS"), std::getenv("NO_COLOR"));
  auto terminal = telvora::TerminalHost::Open(screen, printer, book_dir, colours, &error);
  if (!terminal) {
    std::fprintf(stderr, "telvora: %s\n", telvora::VisibleText(error).c_str());
    return 1;
  }
  // A wait on the print scheduler ends at a hang-up, a termination or the break key.
  printer.SetInterrupted([&terminal] { return terminal->EndWanted(); });
  telvora::Program program(*terminal, screen);
  // A fault keeps the unsaved book in phone.sav from the signal handler.
  telvora::CrashKeeping crash_keeping(book_dir, program.table);
  const CrashKeeperWired wired(crash_keeping);
  program.InstalledHelpFile = telvora::InstalledHelpFile();
  const telvora::RunResult result = telvora::RunProgram(program);
  terminal->Close(result.stop_line);
  printer.SetInterrupted(nullptr);  // the terminal is destroyed before the printer
  // Under the stop line on the user's own screen: what failed and what to do, in words;
  // then what became of unsaved changes. Out of memory here, they are left out and the
  // exit code stays.
  try {
    std::vector<std::string> lines;
    const std::string advice = telvora::StopAdvice(
        result.stop_line,
        {book_dir, program.InstalledHelpFile, Exists(book_dir + "/" + telvora::kHelpFileName)});
    if (!advice.empty()) lines.push_back(advice);
    lines.insert(lines.end(), result.notices.begin(), result.notices.end());
    for (const std::string& notice : lines) {
      terminal->WriteAfterClose(telvora::VisibleText(notice));
      terminal->WriteAfterClose("\n");
    }
  } catch (const std::bad_alloc&) {
  }
  return result.exit_code;
}

}  // namespace

int main(int argc, char** argv) {
  if (!telvora::SetAsideMemoryReserve(telvora::kMemoryReserveBytes)) {
    std::fputs("telvora: out of memory\n", stderr);
    return 1;
  }
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("telvora: out of memory\n", stderr);
    return 1;
  }
}
