// A program in a pseudo-terminal of 80 x 25, as the benchmarks run it: started in a directory
// of its own with the environment given, fed keys step by step, its output read until it
// rests, and the questions where the cursor is answered at once, as xterm answers them.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bench {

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

using Environment = std::vector<std::pair<std::string, std::string>>;

class Session {
 public:
  // The output of one step has ended after this long a silence.
  static constexpr int kQuietMs = 400;

  // Runs `argv` (argv[0] an absolute path) in `directory` with `environment` added. The
  // clock starts at the exec, as the child reads it: the fork is the benchmark's own cost.
  Session(const std::vector<std::string>& argv, const std::string& directory,
          const Environment& environment) {
    struct winsize size = {};
    size.ws_row = 25;
    size.ws_col = 80;
    std::vector<char*> words;
    for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);
    int clock[2];
    if (pipe2(clock, O_CLOEXEC) != 0) {
      std::perror("pipe2");
      std::exit(1);
    }
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) {
      std::perror("forkpty");
      std::exit(1);
    }
    if (pid_ == 0) {
      if (chdir(directory.c_str()) != 0) _exit(126);
      for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
      const auto now = std::chrono::steady_clock::now();
      if (write(clock[1], &now, sizeof now) != sizeof now) _exit(126);
      execv(words[0], words.data());
      _exit(127);
    }
    close(clock[1]);
    if (read(clock[0], &start_, sizeof start_) != sizeof start_) {
      std::fprintf(stderr, "%s did not start\n", words[0]);
      std::exit(1);
    }
    close(clock[0]);
  }

  // Sends `keys` (nothing when empty) and gives the bytes received until the output has
  // rested for `quiet_ms`.
  std::string Step(std::string_view keys, int quiet_ms = kQuietMs) {
    if (!keys.empty() && write(master_, keys.data(), keys.size()) < 0) std::perror("write");
    std::string received;
    pollfd fd = {master_, POLLIN, 0};
    while (poll(&fd, 1, quiet_ms) > 0) {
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
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  long peak_kib_ = 0;
  std::chrono::steady_clock::time_point start_, last_output_;
  Answerer answerer_;
};

}  // namespace bench
