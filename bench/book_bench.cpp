// The book's own work on a full 999-entry book: the sort after one new entry, and a
// name search through the match list (the screen model included, the terminal not).
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "finding/search.h"
#include "platform/scripted/scripted_host.h"
#include "shell/program.h"

namespace telvora {
namespace {

std::string RandomName(std::mt19937& random) {
  std::uniform_int_distribution<int> length(3, 25), letter('a', 'z');
  std::string name(length(random), ' ');
  for (char& c : name) c = static_cast<char>(letter(random));
  name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return name;
}

struct FullBook {
  ScreenModel screen;
  ScriptedHost host{"."};
  Program program{host, screen};
  FullBook() {
    std::mt19937 random(42);
    program.table.AllocateEntries();
    for (int slot = 1; slot <= kMaxEntries; ++slot) {
      program.table.slot(slot).field(Field::Name).set(RandomName(random));
    }
  }
};

void BM_SortAfterOneNewEntry(benchmark::State& state) {
  FullBook book;
  EntryTable& table = book.program.table;
  table.slot(kMaxEntries).field(Field::Name).clear();
  table.SortEntries();  // 998 sorted entries, the last slot free
  table.slot(kMaxEntries).field(Field::Name).set("Aaron");  // sorts to the very front
  std::vector<Entry> before;
  for (int slot = 1; slot <= kMaxEntries; ++slot) before.push_back(table.slot(slot));
  for (auto _ : state) {
    state.PauseTiming();
    for (int slot = 1; slot <= kMaxEntries; ++slot) table.slot(slot) = before[slot - 1];
    state.ResumeTiming();
    table.SortEntries();
  }
}
BENCHMARK(BM_SortAfterOneNewEntry)->Unit(benchmark::kMicrosecond);

void BM_SearchFullBook(benchmark::State& state) {
  FullBook book;
  Program& p = book.program;
  const std::string text = state.range(0) ? "A" : "QQQQ";  // many matches, or none
  p.SearchTextField().set(text);
  int matches = 0;
  for (int slot = 1; slot <= kMaxEntries; ++slot) {
    matches += Toolkit::ToUpper(p.table.slot(slot).field(Field::Name).value()).find(text) !=
               std::string::npos;
  }
  for (auto _ : state) {
    for (int page = 0; page < matches / 40; ++page) book.host.Type(" ");  // each full page
    book.host.Type("\r");  // "Which one ? " answered with an empty line
    ChooseMatch(p);
    benchmark::DoNotOptimize(p.CurrentSlot);
  }
  state.counters["matches"] = matches;
}
BENCHMARK(BM_SearchFullBook)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace telvora

BENCHMARK_MAIN();
