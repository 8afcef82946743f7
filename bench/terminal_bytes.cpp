// How many bytes the terminal receives: the program runs in a pseudo-terminal of 80 x 25
// (TERM=xterm-256color, a UTF-8 locale) in a fresh directory, and the output that each
// step causes is counted until the program has been quiet for a while. The questions where
// the cursor is are answered at once, as xterm answers them. TELVORA_COLOURS passes on.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench/pty_session.h"

namespace {

std::string Visible(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      out += "\\e";
    } else if (c < 32 || c == 127) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02x", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// `target` 0: a figure without a target.
void Report(const char* what, const std::string& bytes, size_t target, bool show) {
  if (target == 0) {
    std::printf("%-44s %6zu bytes\n", what, bytes.size());
  } else {
    std::printf("%-44s %6zu bytes (target at most %zu)%s\n", what, bytes.size(), target,
                bytes.size() <= target ? "" : "  OVER");
  }
  if (show) std::printf("    %s\n", Visible(bytes).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // Absolute, since the program is started in a directory of its own.
  const std::string binary_path = std::filesystem::absolute(argc > 1 ? argv[1] : TELVORA_BINARY);
  const char* binary = binary_path.c_str();
  char pattern[] = "/tmp/telvora-bench-XXXXXX";
  const char* directory = mkdtemp(pattern);
  if (directory == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::vector<std::string> words = {binary, "-d", directory};
  const bench::Environment environment = {
      {"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}};
  bench::Session session(words, directory, environment);
  const std::string title = session.Step("");
  session.Step(" ");                              // past the title to the main menu
  const std::string command = session.Step("E");  // Enter number: the name field
  const std::string typed = session.Step("a");
  session.Step("\x1b");  // leave the field, back to the menu
  const std::string no_op = session.Step("Q");
  session.Step("X");
  session.Step("N");
  const int exit_code = session.Finish();

  // Start-up to the first drawn screen, and the peak memory of a whole session, over runs
  // that find phone.dat already there (as every start but the very first does).
  std::vector<double> startup_ms;
  long peak_kib = session.peak_kib();
  for (int run = 0; run < 20; ++run) {
    bench::Session timed(words, directory, environment);
    timed.Step("");
    startup_ms.push_back(timed.MsToLastOutput());
    timed.Step(" ");
    timed.Step("X");
    timed.Step("N");
    timed.Finish();
    peak_kib = std::max(peak_kib, timed.peak_kib());
  }
  std::sort(startup_ms.begin(), startup_ms.end());
  std::filesystem::remove_all(directory);

  Report("first full screen (the title)", title, 4096, false);
  Report("one character typed into the name field", typed, 8, true);
  Report("menu key that changes nothing (Q)", no_op, 16, true);
  Report("menu key that opens a command (E)", command, 0, false);
  std::printf("%-44s %6.2f ms median, %.2f ms fastest (target at most 5 ms)\n",
              "start-up to the first drawn screen", startup_ms[startup_ms.size() / 2],
              startup_ms.front());
  std::printf("%-44s %6.2f MiB (target at most 3.5 MiB)\n", "peak memory (maximum RSS)",
              peak_kib / 1024.0);
  std::printf("program exit code %d\n", exit_code);
  return 0;
}
