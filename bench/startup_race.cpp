// Start-up side by side with abook: both programs started in turn, N times each, under the same
// 80 x 25 pseudo-terminal (TERM=xterm-256color, a UTF-8 locale), each timed from its start to
// the last byte of its first full screen (ours the title, abook's its list), its output then
// having rested. Each has a small book of its own in a fresh home. Gives the median, the
// spread and the ratio of the medians; and, as the floor of what any program could reach
// here, the time of one that only writes as many bytes as our first screen; and as the floor
// of any full-screen program of ours, the time of one that writes them after the calls the
// program makes at every start (the character type, terminfo's setup, the raw mode).
//   telvora_startup_race [TELVORA [ABOOK [RUNS]]]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/pty_session.h"

namespace {

// The first screen has been drawn once the output has rested this long.
constexpr int kScreenQuietMs = 250;
// Keys that end a session rest sooner: only the exit is waited for.
constexpr int kExitQuietMs = 60;

struct Contender {
  std::string name;
  std::vector<std::string> argv;
  std::string directory;
  std::vector<std::string> exit_keys;
  std::vector<double> ms;
};

// Times one start of `who` to its first screen, then ends it with its own keys.
void TimeOne(Contender& who, const bench::Environment& environment) {
  bench::Session session(who.argv, who.directory, environment);
  const std::string screen = session.Step("", kScreenQuietMs);
  const double ms = session.MsToLastOutput();
  for (const std::string& key : who.exit_keys) session.Step(key, kExitQuietMs);
  const int code = session.Finish();
  if (screen.empty() || code != 0) {
    std::fprintf(stderr, "%s: %zu bytes of first screen, exit code %d\n", who.name.c_str(),
                 screen.size(), code);
    std::exit(1);
  }
  who.ms.push_back(ms);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The value a quarter (or three quarters) of the way through the sorted values.
double Quartile(std::vector<double> values, int quarter) {
  std::sort(values.begin(), values.end());
  return values[(values.size() - 1) * static_cast<size_t>(quarter) / 4];
}

void Report(const Contender& who) {
  const auto [fastest, slowest] = std::minmax_element(who.ms.begin(), who.ms.end());
  std::printf("%-14s to its first screen: %5.2f ms median, middle half %.2f-%.2f, all %.2f-%.2f\n",
              who.name.c_str(), Median(who.ms), Quartile(who.ms, 1), Quartile(who.ms, 3), *fastest,
              *slowest);
}

// An abook data file of three entries, as abook writes one.
void WriteAbookBook(const std::string& path) {
  std::ofstream out(path);
  out << "# abook addressbook file\n\n[format]\nprogram=abook\nversion=0.6.1\n\n";
  const char* names[] = {"Ann Jones", "Bob Smith", "Cy Young"};
  for (int i = 0; i < 3; ++i) {
    out << "\n[" << i << "]\nname=" << names[i] << "\nphone=407555010" << i << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string telvora = std::filesystem::absolute(argc > 1 ? argv[1] : TELVORA_BINARY);
  const std::string abook = argc > 2 ? argv[2] : "/usr/bin/abook";
  const int runs = argc > 3 ? std::max(std::atoi(argv[3]), 1) : 41;
  if (::access(abook.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "no abook at %s (Debian's package abook)\n", abook.c_str());
    return 1;
  }
  char pattern[] = "/tmp/telvora-race-XXXXXX";
  const char* root = mkdtemp(pattern);
  if (root == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string home = std::string(root) + "/home";
  std::filesystem::create_directories(home + "/.abook");
  WriteAbookBook(home + "/.abook/addressbook");
  const std::string book = std::string(root) + "/book";
  std::filesystem::create_directories(book);
  const bench::Environment environment = {
      {"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}, {"HOME", home}};

  Contender ours{"telvora", {telvora, "-d", book}, book, {" ", "X", "N"}, {}};
  Contender theirs{"abook", {abook}, home, {"q"}, {}};
  Contender floor{"floor", {TELVORA_FLOOR_BINARY}, home, {}, {}};
  Contender setup_floor{"set-up floor", {TELVORA_SETUP_FLOOR_BINARY}, home, {}, {}};
  // A first start of each, not timed: ours makes phone.dat, and both programs' files are
  // in the page cache from then on.
  TimeOne(ours, environment);
  TimeOne(theirs, environment);
  TimeOne(floor, environment);
  TimeOne(setup_floor, environment);
  ours.ms.clear();
  theirs.ms.clear();
  floor.ms.clear();
  setup_floor.ms.clear();
  for (int run = 0; run < runs; ++run) {
    // Who goes first changes every run, so that neither always starts on a warmer machine.
    Contender& first = run % 2 == 0 ? ours : theirs;
    Contender& second = run % 2 == 0 ? theirs : ours;
    TimeOne(first, environment);
    TimeOne(second, environment);
    TimeOne(floor, environment);
    TimeOne(setup_floor, environment);
  }
  std::filesystem::remove_all(root);

  std::printf("start-up side by side, %d runs each, alternately, on one 80 x 25 pty:\n", runs);
  Report(ours);
  Report(theirs);
  Report(floor);
  Report(setup_floor);
  std::vector<double> ratios;
  for (int run = 0; run < runs; ++run) ratios.push_back(ours.ms[run] / theirs.ms[run]);
  std::printf(
      "ratio telvora / abook: %.2f of the medians (target at most 0.6); run by run "
      "%.2f median, middle half %.2f-%.2f\n",
      Median(ours.ms) / Median(theirs.ms), Median(ratios), Quartile(ratios, 1),
      Quartile(ratios, 3));
  std::printf(
      "the floor (the exec, the loader, one write of 1598 bytes) / abook: %.2f of the "
      "medians\n",
      Median(floor.ms) / Median(theirs.ms));
  std::printf(
      "the set-up floor (the same after the character type, terminfo's setup and the raw "
      "mode) / abook: %.2f of the medians\n",
      Median(setup_floor.ms) / Median(theirs.ms));
  return 0;
}
