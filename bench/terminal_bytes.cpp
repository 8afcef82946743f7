// How many bytes the terminal receives: the program runs in a pseudo-terminal of 80 x 25
// (TERM=xterm-256color, a UTF-8 locale) in a fresh directory, and the output that each
// step causes is counted until the program has been quiet for a while. The questions where
// the cursor is are answered at once, as xterm answers them. TELVORA_COLOURS passes on.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kQuietMs = 400;  // the output of one step has ended after this long silence

// xterm's answers to ESC [ 6 n: the cursor followed through what start-up sends before
// the questions (absolute moves, hpa, vpa, characters and their repeats); anything else
// is taken to leave the cursor where it is.
class Answerer {
 public:
  std::string Feed(std::string_view bytes) {
    std::string answers;
    for (size_t at = 0; at < bytes.size(); ++at) {
      const char c = bytes[at];
      if (c != '\x1b' || at + 1 >= bytes.size() || bytes[at + 1] != '[') {
        if (c >= ' ' && c < 127) ++column_;
        continue;
      }
      size_t end = at + 2;
      while (end < bytes.size() && !(bytes[end] >= '@' && bytes[end] <= '~')) ++end;
      if (end == bytes.size()) break;
      const std::string_view parameters = bytes.substr(at + 2, end - at - 2);
      const int first = std::atoi(std::string(parameters).c_str());
      const size_t semicolon = parameters.find(';');
      switch (bytes[end]) {
        case 'H':
          row_ = std::max(first, 1);
          column_ =
              semicolon == std::string_view::npos
                  ? 1
                  : std::max(std::atoi(std::string(parameters.substr(semicolon + 1)).c_str()), 1);
          break;
        case 'G':
          column_ = std::max(first, 1);
          break;
        case 'd':
          row_ = std::max(first, 1);
          break;
        case 'b':
          column_ += std::max(first, 1);
          break;
        case 'n':
          if (parameters == "6") {
            answers += "\x1b[" + std::to_string(row_) + ";" + std::to_string(column_) + "R";
          }
          break;
        default:
          break;
      }
      at = end;
    }
    return answers;
  }

 private:
  int row_ = 1, column_ = 1;
};

class Session {
 public:
  Session(const char* binary, const std::string& directory) {
    start_ = std::chrono::steady_clock::now();
    struct winsize size = {};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) {
      std::perror("forkpty");
      std::exit(1);
    }
    if (pid_ == 0) {
      if (chdir(directory.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      execl(binary, binary, "-d", directory.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  // Sends `keys` (nothing when empty) and gives the bytes received until the output rests.
  std::string Step(std::string_view keys) {
    if (!keys.empty() && write(master_, keys.data(), keys.size()) < 0) std::perror("write");
    std::string received;
    pollfd fd = {master_, POLLIN, 0};
    while (poll(&fd, 1, kQuietMs) > 0) {
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      received.append(buffer, static_cast<size_t>(n));
      last_output_ = std::chrono::steady_clock::now();
      const std::string answers = answerer_.Feed(std::string_view(buffer, static_cast<size_t>(n)));
      if (!answers.empty() && write(master_, answers.data(), answers.size()) < 0) {
        std::perror("write");
      }
    }
    return received;
  }

  // Milliseconds from the start of the program to the last byte received so far.
  double MsToLastOutput() const {
    return std::chrono::duration<double, std::milli>(last_output_ - start_).count();
  }

  int Finish() {
    int status = 0;
    struct rusage usage = {};
    wait4(pid_, &status, 0, &usage);
    peak_kib_ = usage.ru_maxrss;
    close(master_);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  long peak_kib() const { return peak_kib_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  long peak_kib_ = 0;
  std::chrono::steady_clock::time_point start_, last_output_;
  Answerer answerer_;
};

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
  Session session(binary, directory);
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
    Session timed(binary, directory);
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
