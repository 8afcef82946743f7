// Export and import of a full 999-entry book: entries to vCard and CSV text, that text back
// to entries in an empty book (read, converted through iconv, merged, sorted), and the
// whole import command on a book directory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "interchange/csv_reader.h"
#include "interchange/export_formats.h"
#include "commands/import_command.h"
#include "interchange/vcard_reader.h"
#include "interchange/whole_file.h"
#include "store/entry_table.h"

namespace telvora {
namespace {

std::string RandomWord(std::mt19937& random, int shortest, int longest) {
  std::uniform_int_distribution<int> length(shortest, longest), letter('a', 'z');
  std::string word(length(random), ' ');
  for (char& c : word) c = static_cast<char>(letter(random));
  word[0] = static_cast<char>(word[0] - 'a' + 'A');
  return word;
}

std::string RandomDigits(std::mt19937& random, int count) {
  std::uniform_int_distribution<int> digit('0', '9');
  std::string digits(count, '0');
  for (char& c : digits) c = static_cast<char>(digit(random));
  return digits;
}

// 999 entries with every field filled, a few letters of code page 437 among them.
std::vector<Entry> FullBook() {
  std::mt19937 random(42);
  std::vector<Entry> entries(kMaxEntries);
  for (Entry& entry : entries) {
    entry.field(Field::Name).set(RandomWord(random, 3, 12) + " " + RandomWord(random, 3, 12));
    entry.field(Field::Street).set(RandomDigits(random, 3) + " " + RandomWord(random, 4, 15));
    entry.field(Field::City).set(RandomWord(random, 4, 10) + "\x82");
    entry.field(Field::State).set("Fla");
    entry.field(Field::Zip).set(RandomDigits(random, 5));
    entry.field(Field::PhoneArea).set(RandomDigits(random, 3));
    entry.field(Field::PhoneExchange).set(RandomDigits(random, 3));
    entry.field(Field::PhoneLine).set(RandomDigits(random, 4));
    entry.field(Field::WorkArea).set(RandomDigits(random, 3));
    entry.field(Field::WorkExchange).set(RandomDigits(random, 3));
    entry.field(Field::WorkLine).set(RandomDigits(random, 4));
    entry.field(Field::Notes).set(RandomWord(random, 5, 20) + ", \x81");
  }
  return entries;
}

void BM_ExportVCard(benchmark::State& state) {
  const std::vector<Entry> entries = FullBook();
  for (auto _ : state) benchmark::DoNotOptimize(VCardsOf(entries, 0));
}
BENCHMARK(BM_ExportVCard)->Unit(benchmark::kMillisecond);

void BM_ExportCsv(benchmark::State& state) {
  const std::vector<Entry> entries = FullBook();
  for (auto _ : state) benchmark::DoNotOptimize(CsvOf(entries));
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);

// The text read, every contact made an entry, merged into an empty book and sorted.
void ImportText(benchmark::State& state, const std::string& text, bool vcard) {
  for (auto _ : state) {
    const ContactsRead read = vcard ? ContactsFromVCards(text, "f") : ContactsFromCsv(text, "f");
    EntryTable table;
    table.AllocateEntries();
    const ImportResult result = ImportContacts(table, read.contacts, false);
    if (result.imported != kMaxEntries) state.SkipWithError("not every entry imported");
    benchmark::DoNotOptimize(table.slot(1));
  }
}

void BM_ImportVCard(benchmark::State& state) {
  ImportText(state, VCardsOf(FullBook(), 0), true);
}
BENCHMARK(BM_ImportVCard)->Unit(benchmark::kMillisecond);

void BM_ImportCsv(benchmark::State& state) {
  ImportText(state, CsvOf(FullBook()), false);
}
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond);

// `telvora import FILE` into an empty book directory: the file read, the lock, the import
// and the book written safely (flushed to the disk). The report goes to /dev/null.
void BM_ImportCommand(benchmark::State& state) {
  char pattern[] = "/tmp/telvora-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::string dir = pattern;
  const std::string cards = dir + "/cards.vcf";
  WriteFileWhole(cards, VCardsOf(FullBook(), 0));
  const int saved_stderr = ::dup(STDERR_FILENO);
  const int null = ::open("/dev/null", O_WRONLY);
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(dir + "/phone.dat");
    std::fflush(stderr);
    ::dup2(null, STDERR_FILENO);
    state.ResumeTiming();
    const int code = RunImport({cards}, dir);
    state.PauseTiming();
    std::fflush(stderr);
    ::dup2(saved_stderr, STDERR_FILENO);
    if (code != 0) state.SkipWithError("the import failed");
    state.ResumeTiming();
  }
  ::close(null);
  ::close(saved_stderr);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ImportCommand)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace telvora

BENCHMARK_MAIN();
