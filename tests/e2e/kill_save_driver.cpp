// A save of a full book, again and again, for a test that kills it at random moments.
//   kill_save_driver init DIR    writes book A as DIR/phone.dat
//   kill_save_driver save DIR    holds the book's lock and saves books B, A, B, ... until killed
//   kill_save_driver check DIR   tells what a killed run left: "book=A|B|damaged strays=N
//                                left=M", N the files beside the book after the kill, M those
//                                still there once the lock was taken again (as at a start)
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/posix/book_lock.h"
#include "platform/posix/posix_files.h"
#include "screen/program_stop.h"
#include "store/data_file.h"
#include "store/entry_table.h"

namespace {

using telvora::EntryTable;

// Every slot filled: a full book, A or B.
void FillBook(EntryTable& table, char which) {
  for (int slot = 1; slot <= table.max_entries(); ++slot) {
    auto& entry = table.slot(slot);
    entry.field(telvora::Field::Name).set("Entry " + std::to_string(slot) + " " + which);
    entry.field(telvora::Field::Notes).set(std::string(20, which));
  }
}

std::string BookBytes(char which) {
  EntryTable table;
  table.AllocateEntries();
  FillBook(table, which);
  std::string bytes;
  for (int slot = 1; slot <= table.max_entries(); ++slot) {
    bytes.append(reinterpret_cast<const char*>(table.slot(slot).bytes.data()),
                 table.slot(slot).bytes.size());
  }
  return bytes;
}

// Files beside the book other than its lock file.
int Strays(const std::filesystem::path& dir) {
  int count = 0;
  for (const auto& item : std::filesystem::directory_iterator(dir)) {
    const std::string name = item.path().filename().string();
    if (name != "phone.dat" && name != "phone.dat.lock") ++count;
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kill_save_driver init|save|check DIR\n");
    return 2;
  }
  const std::string mode = argv[1];
  std::filesystem::create_directories(argv[2]);
  if (::chdir(argv[2]) != 0) return 2;
  try {
    telvora::PosixFileSystem files;
    EntryTable table;
    table.AllocateEntries();
    if (mode == "init") {
      FillBook(table, 'A');
      telvora::SaveBook(table, files);
      return 0;
    }
    if (mode == "check") {
      const int strays = Strays(".");
      telvora::BookLock lock;
      if (lock.Acquire(telvora::kBookFileName) != telvora::BookLock::Result::Held) return 3;
      std::FILE* in = std::fopen(telvora::kBookFileName, "rb");
      std::string bytes;
      char buffer[65536];
      for (size_t n; in && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        bytes.append(buffer, n);
      if (in) std::fclose(in);
      const char* book = bytes == BookBytes('A') ? "A" : bytes == BookBytes('B') ? "B" : "damaged";
      std::printf("book=%s strays=%d left=%d\n", book, strays, Strays("."));
      return 0;
    }
    if (mode != "save") return 2;
    telvora::BookLock lock;
    if (lock.Acquire(telvora::kBookFileName) != telvora::BookLock::Result::Held) return 3;
    telvora::LoadBook(table, files);
    for (char which = 'B';; which = which == 'A' ? 'B' : 'A') {
      FillBook(table, which);
      telvora::SaveBook(table, files);
    }
  } catch (const telvora::ProgramStop& stop) {
    std::fprintf(stderr, "kill_save_driver: %s\n", stop.line.c_str());
    return 1;
  }
}
