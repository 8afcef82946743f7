// Whole-program fuzzing: one run of the real program, start-up to exit, on the scripted host,
// with the input deciding phone.dat, phone.hlp, injected printer and file faults, and the keys.
//
// Input layout (missing bytes read as 0):
//   byte 0  book: 0/1/6/7 a well-formed image, 2 none, 3 cut short, 4 longer, 5 a directory
//   byte 1  entries in the image (see BookImage)
//   byte 2  bit 0: a small table of 1 + (byte >> 1) % 8 slots instead of the full one
//   byte 3  help (bits 0-1): 0 the built file, 1 none, 2 cut short, 3 damaged line lengths;
//           phone.sav (bits 2-3): 0 none, 1 a whole book, 2 cut short, 3 a whole book and
//           a byte after it
//   byte 4  book mutations, up to 7, each 3 bytes: record, offset, value
//   byte 5  help mutations, up to 7, each 3 bytes: page, line, length
//   bytes 6-7  how much to cut or add (book and help)
//   byte 8  faults: printer line to fail (low nibble), printer code and file fault (high)
//   byte 9  the file operation to fail (see below)
//   then    the keys (see AppendKeys)
// The run ends when the program exits or stops, or when the keys run out (an abandoned run).
//
// Checks on every run: no out-of-bounds access or leak (the sanitizers); the exit code is 0,
// 255 or a run-time error number, with the matching stop line; a normal exit leaves no window
// open; unless the program got to save, phone.dat is byte for byte what start-up left; after
// a completed save phone.dat holds exactly one record of 152 bytes per slot, then the bytes
// the file held after its records, unchanged; no temporary file is left behind. phone.sav:
// where the run ended without a save or a "do not save" (a stop after start-up, or another
// key at the save question) and the book in memory differs from the one loaded (with its
// free slots closed up), phone.sav holds exactly the book in memory and those bytes, or a
// notice says it could not be written; otherwise it is the phone.sav the run began with, or
// none. A phone.sav that was not a whole book is set aside as phone.sav.bad, byte for byte.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scripted/faulty_files.h"
#include "platform/scripted/scripted_host.h"
#include "shell/main_routine.h"
#include "shell/program.h"
#include "store/entry.h"

#ifndef TELVORA_HELP_FILE
#define TELVORA_HELP_FILE "phone.hlp"
#endif

namespace telvora {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "program_fuzzer: %s\n", what.c_str());
  std::abort();
}

// Reads the input from the front; bytes past the end read as 0.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  bool AtEnd() const { return pos_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::string bytes(static_cast<size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct Globals {
  fs::path dir;
  std::string help;  // the built phone.hlp
};

Globals& State() {
  static Globals globals;
  return globals;
}

void SetUp() {
  const char* help_path = std::getenv("TELVORA_HELP_FILE");
  State().help = ReadFile(help_path ? help_path : TELVORA_HELP_FILE);
  if (State().help.size() < 6u * kHelpPageSize) Fail("the built phone.hlp was not found");
  // tmpfs where there is one: a save syncs the file, which costs nothing there.
  const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "telvora-fuzz-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) Fail("mkdtemp failed");
  State().dir = pattern;
  std::atexit([] {
    std::error_code error;
    fs::remove_all(State().dir, error);
  });
}

void ClearDirectory() {
  std::error_code error;
  for (const auto& item : fs::directory_iterator(State().dir)) fs::remove_all(item.path(), error);
}

std::vector<std::string> DirectoryNames() {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(State().dir)) {
    names.push_back(item.path().filename().string());
  }
  return names;
}

// A few entries to start from, sorted by name as a saved book is.
void PutField(std::string& record, Field field, const std::string& text) {
  const FieldLayout& layout = kFieldLayout[static_cast<int>(field)];
  record[layout.offset] = static_cast<char>(text.size());
  record.replace(layout.offset + 1, text.size(), text);
}

std::string SampleRecord(int n) {
  static const char* const kNames[] = {"Adams, Ann", "Baker, Bob", "Cole, Cy",  "Diaz, Dora",
                                       "Eng, Ed",    "Fox, Flo",   "Gray, Gus", "Hill, Hal",
                                       "Ito, Ida",   "Jones, Jo",  "King, Kim", "Lee, Lou"};
  std::string record(kEntrySize, '\0');
  const int count = static_cast<int>(std::size(kNames));
  std::string name = kNames[n % count];
  if (n >= count) name += " " + std::to_string(n / count);  // still sorted: "Adams, Ann 1" ...
  PutField(record, Field::Name, name.substr(0, 25));
  PutField(record, Field::Street, std::to_string(n + 1) + " Oak Lane");
  PutField(record, Field::City, "Orlando");
  PutField(record, Field::State, "FL");
  PutField(record, Field::Zip, "32801");
  PutField(record, Field::PhoneArea, "407");
  PutField(record, Field::PhoneExchange, "555");
  PutField(record, Field::PhoneLine, std::to_string(1000 + n % 9000));
  if (n % 2) {
    PutField(record, Field::WorkArea, "800");
    PutField(record, Field::WorkExchange, "555");
    PutField(record, Field::WorkLine, "0000");
  }
  PutField(record, Field::Notes, n % 3 ? "" : "call after six");
  return record;
}

std::string BookImage(int slots, int entries) {
  std::vector<std::string> records;
  for (int n = 0; n < entries; ++n) records.push_back(SampleRecord(n));
  std::sort(records.begin(), records.end(), [](const std::string& a, const std::string& b) {
    const auto la = static_cast<uint8_t>(a[0]), lb = static_cast<uint8_t>(b[0]);
    return a.compare(1, la, b, 1, lb) < 0;
  });
  std::string image(static_cast<size_t>(slots) * kEntrySize, '\0');
  for (size_t i = 0; i < records.size(); ++i) image.replace(i * kEntrySize, kEntrySize, records[i]);
  return image;
}

// Offsets worth changing: the length bytes most of all, then any byte.
size_t MutationOffset(uint8_t choice) {
  if (choice < 192) return kFieldLayout[choice % kFieldLayout.size()].offset;
  return choice % kEntrySize;
}

uint8_t MutationValue(uint8_t choice) {
  // Lengths just past a field's capacity are the interesting ones; then anything.
  static constexpr uint8_t kLengths[] = {0, 1, 3, 4, 5, 6, 15, 16, 25, 26, 27, 76, 77, 128, 255};
  if (choice < 128) return kLengths[choice % std::size(kLengths)];
  return choice;
}

// One key script entry per input byte or group:
//   0x20-0x7E, 8, 9, 13, 27   that character           0x00-0x1F otherwise  that control key
//   0x7F                      a character: the next byte (any code page 437 character)
//   0x80 s                    the extended key with scan code s
//   0x81-0x8F                 common extended keys (F1, arrows, Home, End, Ins, Del, ...)
//   0x90 c r                  a mouse move to column c, row r (the pointer parks at 40,13)
//   0x91-0x94                 mouse one step up, down, left, right of the parked pointer
//   0x95 / 0x96               left / right button, where the last move left the pointer
//   0x97 d                    the next event comes d * 25 ms later
//   0x98                      hangup (SIGTERM)
//   0x99-0xFF                 that code page 437 character
void AppendKeys(Reader& in, ScriptedHost& host) {
  static constexpr uint8_t kCommonScans[] = {
      scan::kF1,   scan::kUp,       scan::kDown,    scan::kLeft,    scan::kRight,
      scan::kHome, scan::kEnd,      scan::kIns,     scan::kDel,     scan::kPgUp,
      scan::kPgDn, scan::kShiftTab, 32 /* Alt-D */, 21 /* Alt-Y */, scan::kF1 + 1};
  int delay = 0;
  PointerPosition pointer{40, 13};  // a press is where the last move left the pointer
  auto queue = [&](InputEvent event) {
    if (event.kind == EventKind::MouseMove) pointer = {event.column, event.row};
    host.Queue(event, delay);
    delay = 0;
  };
  while (!in.AtEnd()) {
    const uint8_t b = in.Byte();
    if (b < 0x7F) {
      queue(InputEvent::Char(b));
    } else if (b == 0x7F) {
      queue(InputEvent::Char(in.Byte()));
    } else if (b == 0x80) {
      queue(InputEvent::Scan(in.Byte()));
    } else if (b <= 0x8F) {
      queue(InputEvent::Scan(kCommonScans[(b - 0x81) % std::size(kCommonScans)]));
    } else if (b == 0x90) {
      const int column = in.Byte(), row = in.Byte();
      queue(InputEvent::Move(column, row));
    } else if (b <= 0x94) {
      static constexpr int kSteps[4][2] = {{40, 12}, {40, 16}, {39, 13}, {43, 13}};
      queue(InputEvent::Move(kSteps[b - 0x91][0], kSteps[b - 0x91][1]));
    } else if (b == 0x95 || b == 0x96) {
      queue(
          InputEvent::Button(b == 0x95 ? kLeftButton : kRightButton, pointer.column, pointer.row));
    } else if (b == 0x97) {
      delay = in.Byte() * 25;
    } else if (b == 0x98) {
      queue(InputEvent::Hang());
    } else {
      queue(InputEvent::Char(b));
    }
  }
}

// Counts the saves the program begins and completes, and whether a missing book was
// created (a creation is written like a save, but only where no phone.dat is yet).
class SaveWatch : public FileSystem {
 public:
  explicit SaveWatch(FileSystem& real) : real_(real) {}
  bool Exists(const std::string& name) override { return real_.Exists(name); }
  int Open(const std::string& name, OpenMode mode, std::unique_ptr<RecordFile>* file) override {
    return real_.Open(name, mode, file);
  }
  int CreateReplacement(const std::string& target,
                        std::unique_ptr<Replacement>* replacement) override {
    if (target != "phone.dat") return real_.CreateReplacement(target, replacement);  // phone.sav
    const bool creating = !real_.Exists(target);
    if (!creating) ++saves_begun;
    const int result = real_.CreateReplacement(target, replacement);
    if (result == 0) {
      *replacement =
          std::make_unique<Watched>(std::move(*replacement), creating ? creates_done : saves_done);
    }
    return result;
  }
  int Remove(const std::string& name) override { return real_.Remove(name); }
  int Rename(const std::string& from, const std::string& to) override {
    return real_.Rename(from, to);
  }

  int saves_begun = 0;
  int saves_done = 0;
  int creates_done = 0;

 private:
  // Counts its commit that succeeds.
  class Watched : public Replacement {
   public:
    Watched(std::unique_ptr<Replacement> real, int& done) : real_(std::move(real)), done_(done) {}
    RecordFile& file() override { return real_->file(); }
    int Commit() override {
      const int result = real_->Commit();
      if (result == 0) ++done_;
      return result;
    }
    int Unconfirmed() const override { return real_->Unconfirmed(); }
    void Discard() override { real_->Discard(); }

   private:
    std::unique_ptr<Replacement> real_;
    int& done_;
  };

  FileSystem& real_;
};

// The book in memory as a phone.dat image: the records, then the bytes after them.
std::string BookInMemory(const EntryTable& table) {
  std::string image;
  for (int n = 1; n <= table.max_entries(); ++n) {
    image.append(reinterpret_cast<const char*>(table.slot(n).bytes.data()), kEntrySize);
  }
  const std::vector<uint8_t>& trailing = table.trailing_bytes();
  image.append(trailing.begin(), trailing.end());
  return image;
}

// What a file holds after its first `size` bytes (nothing where it is no longer).
std::string BytesAfter(const std::string& file, size_t size) {
  return file.size() > size ? file.substr(size) : "";
}

// The records of a book image as a load leaves them: the used ones (a name length byte
// other than 0) first, in their order, then free records of zeros.
std::string ClosedUp(const std::string& records) {
  std::string image(records.size(), '\0');
  size_t to = 0;
  for (size_t from = 0; from + kEntrySize <= records.size(); from += kEntrySize) {
    if (records[from] == '\0') continue;
    image.replace(to, kEntrySize, records, from, kEntrySize);
    to += kEntrySize;
  }
  return image;
}

// Watches the program's key reads: whether start-up got as far as waiting for a key (the
// book was loaded whole), and at the save question the book in memory and the answer.
class WatchedHost : public ScriptedHost {
 public:
  using ScriptedHost::ScriptedHost;
  std::optional<InputEvent> NextEvent(int timeout_ms) override {
    waited = true;
    const bool at_save_question = program && program->QuitFlag;
    if (at_save_question && book_at_exit.empty()) book_at_exit = BookInMemory(program->table);
    std::optional<InputEvent> event = ScriptedHost::NextEvent(timeout_ms);
    if (at_save_question && event && event->IsKeyboard()) answer = *event;
    return event;
  }
  bool KeyPending(int timeout_ms) override {
    waited = true;
    return ScriptedHost::KeyPending(timeout_ms);
  }

  const Program* program = nullptr;
  bool waited = false;
  std::string book_at_exit;
  std::optional<InputEvent> answer;
};

bool AllowedExitCode(int code) {
  static const std::set<int> kCodes = {0, 255, 2, 3, 4, 5, 100, 101, 150, 152, 160, 162, 203};
  return kCodes.count(code) > 0;
}

void CheckStopLine(const RunResult& result) {
  if (result.exit_code == 0) {
    if (!result.stop_line.empty()) Fail("a normal exit wrote a stop line");
    return;
  }
  if (result.exit_code == 255) {
    if (result.stop_line != "^C\r\n" && !result.stop_line.empty()) Fail("bad break line");
    return;
  }
  static const std::regex kLine(
      "Runtime error (\\d{3}) at ([0-9A-F]{2})[0-9A-F]{2}:[0-9A-F]{4}\\.\r\n");
  std::smatch match;
  if (!std::regex_match(result.stop_line, match, kLine)) Fail("bad stop line: " + result.stop_line);
  if (std::stoi(match[1].str()) != result.exit_code) Fail("stop line and exit code differ");
  // A printer fault is told in a window; the program goes on.
  if (match[2].str() == "04") Fail("a printer fault stopped the program: " + result.stop_line);
}

bool HasNotice(const RunResult& result, std::string_view part) {
  for (const std::string& line : result.notices) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

// phone.sav after the run: the book in memory where it had to be kept (or a notice that it
// could not be), else what the run began with or none; a damaged one set aside whole.
void CheckKeptBook(const RunResult& result, bool keep_due, const std::string& book_in_memory,
                   int kept_kind, bool file_fault, const std::string& kept_before,
                   const std::string& kept_path, const std::string& bad_path) {
  const bool kept = HasNotice(result, "were kept in phone.sav");
  const bool not_kept = HasNotice(result, "could not be kept in phone.sav");
  if (kept && not_kept) Fail("phone.sav was both kept and not kept");
  if (keep_due && !kept && !not_kept) Fail("a changed book was not kept in phone.sav");
  if (!keep_due && (kept || not_kept)) Fail("phone.sav was written for an unchanged book");
  const bool exists = fs::exists(kept_path);
  if (kept) {
    if (!exists || ReadFile(kept_path) != book_in_memory) {
      Fail("phone.sav is not the book in memory");
    }
  } else if (exists && (kept_kind == 0 || ReadFile(kept_path) != kept_before)) {
    Fail("phone.sav changed without a keep");
  }
  // A whole one is set aside only where reading it failed.
  const bool set_aside = HasNotice(result, "it was kept as phone.sav.bad");
  if (set_aside && (kept_kind == 1 || kept_kind == 3) && !file_fault) {
    Fail("a whole phone.sav was set aside");
  }
  if (set_aside != fs::exists(bad_path)) Fail("phone.sav.bad and its notice differ");
  if (set_aside && ReadFile(bad_path) != kept_before)
    Fail("phone.sav.bad is not the old phone.sav");
}

void RunOne(const uint8_t* data, size_t size) {
  Reader in(data, size);
  const uint8_t book_kind = in.Byte() % 8;
  const uint8_t entry_choice = in.Byte();
  const uint8_t table_choice = in.Byte();
  const uint8_t help_byte = in.Byte();
  const uint8_t help_kind = help_byte % 4;
  const uint8_t kept_kind = (help_byte >> 2) % 4;
  const int book_mutations = in.Byte() % 8;
  const int help_mutations = in.Byte() % 8;
  const uint8_t book_cut = in.Byte();
  const uint8_t help_cut = in.Byte();
  const uint8_t faults = in.Byte();
  const uint8_t fail_operation = in.Byte();

  const int slots = (table_choice & 1) ? 1 + (table_choice >> 1) % 8 : kMaxEntries;
  // A full book now and then; otherwise a few entries.
  const int entries = slots < kMaxEntries   ? entry_choice % (slots + 1)
                      : entry_choice == 255 ? kMaxEntries
                                            : entry_choice % 24;
  const size_t book_size = static_cast<size_t>(slots) * kEntrySize;

  std::string book = BookImage(slots, entries);
  for (int m = 0; m < book_mutations; ++m) {
    const size_t record = in.Byte() % std::max(1, std::min(slots, entries + 2));
    const size_t offset = MutationOffset(in.Byte());
    book[record * kEntrySize + offset] = static_cast<char>(MutationValue(in.Byte()));
  }
  if (book_kind == 3) book.resize(book_size * book_cut / 256);
  if (book_kind == 4) book += std::string(1 + book_cut, '\x41');

  std::string help = State().help;
  for (int m = 0; m < help_mutations; ++m) {
    const size_t page = in.Byte() % 6, line = in.Byte() % kHelpLines;
    help[page * kHelpPageSize + line * kHelpLineSize] = static_cast<char>(MutationValue(in.Byte()));
  }
  if (help_kind == 2) help.resize(help.size() * help_cut / 256);

  ClearDirectory();
  const std::string book_path = (State().dir / "phone.dat").string();
  if (book_kind == 5) {
    fs::create_directory(book_path);
  } else if (book_kind != 2) {
    WriteFile(book_path, book);
  }
  if (help_kind != 1) WriteFile((State().dir / "phone.hlp").string(), help);
  // A phone.sav from an earlier run: a book other than phone.dat's, whole or not.
  const std::string kept_path = (State().dir / "phone.sav").string();
  const std::string bad_path = (State().dir / "phone.sav.bad").string();
  std::string kept_before = BookImage(slots, (entries + 1) % (slots + 1));
  if (kept_kind == 2) kept_before.resize(book_size * book_cut / 256);
  if (kept_kind == 3) kept_before += "A";
  if (kept_kind != 0) WriteFile(kept_path, kept_before);

  PosixFileSystem posix(State().dir.string());
  FaultyFiles faulty(posix);
  // The high bit of the fault byte injects a file fault; the printer's line fault is in the
  // low nibble, with its code and the run's result in bits 4 to 6.
  if (faults & 0x80) {
    static constexpr int kErrors[] = {ENOSPC, EIO, EACCES, EROFS};
    const bool short_transfer = faults & 0x40;
    // Loading a full book takes about 1000 operations: the high half of the byte reaches past
    // it, into help and the save, in steps.
    const int operation =
        fail_operation < 128 ? 1 + fail_operation : 1002 + (fail_operation - 128) * 8;
    faulty.FailAt(operation, kErrors[(faults >> 4) & 3],
                  short_transfer ? FaultyFiles::Fault::ShortTransfer : FaultyFiles::Fault::Error);
  }
  SaveWatch watch(faulty);
  WatchedHost host(State().dir.string(), &watch);
  if (!(faults & 0x80)) {
    static constexpr int kPrinterCodes[] = {152, 160, 162, 160};
    host.printer.fail_at_line = faults & 0x0F;
    host.printer.fail_code = kPrinterCodes[(faults >> 4) & 3];
    if (faults & 0x40) host.printer.finish_code = 152;
  }
  AppendKeys(in, host);

  // What start-up leaves: the file as it was, or a new book of free slots.
  const bool book_existed = book_kind != 2;
  const std::string after_startup = book_existed ? book : std::string(book_size, '\0');

  ScreenModel screen;
  bool exhausted = false;
  RunResult result{0, "", {}};
  // Whether the run had to keep the book in memory in phone.sav, and that book.
  bool keep_due = false;
  std::string book_in_memory;
  {
    Program program(host, screen, slots);
    host.program = &program;
    try {
      result = RunProgram(program);
    } catch (const ScriptExhausted&) {
      exhausted = true;
      result.notices = program.Notices;  // what start-up had to tell so far
    }
    if (!exhausted && result.exit_code == 0 && program.toolkit.OpenWindows() != 0) {
      Fail("a normal exit left windows open");
    }
    // Compared with the book as loaded, which a stop before the first key read never had.
    const std::string loaded =
        ClosedUp(after_startup.substr(0, book_size)) + BytesAfter(after_startup, book_size);
    if (exhausted) {
      // An abandoned run never ended: nothing to keep.
    } else if (result.exit_code != 0) {
      book_in_memory = host.waited ? BookInMemory(program.table) : "";
      keep_due = host.waited && book_in_memory != loaded;
    } else {
      if (!host.answer) Fail("a normal exit without an answer to the save question");
      book_in_memory = host.book_at_exit;
      const bool answered =
          host.answer->kind == EventKind::Character &&
          std::string_view("YyNn").find(static_cast<char>(host.answer->code)) != std::string::npos;
      keep_due = !answered && book_in_memory != loaded;
    }
  }

  if (std::getenv("TELVORA_FUZZ_VERBOSE")) {
    std::fprintf(stderr, "%s exit %d %s saves %d/%d printed %zu bytes\n",
                 exhausted ? "keys ran out," : "ended,", result.exit_code, result.stop_line.c_str(),
                 watch.saves_done, watch.saves_begun, host.printer.bytes.size());
  }
  if (!exhausted) {
    if (!AllowedExitCode(result.exit_code)) Fail("exit code " + std::to_string(result.exit_code));
    CheckStopLine(result);
  }
  if (book_kind != 5) {
    const std::string now = ReadFile(book_path);
    if (watch.saves_done > 0) {
      // The bytes after the records are the file's own; a file that was created has none.
      const std::string trailing = BytesAfter(after_startup, book_size);
      if (now.size() != book_size + trailing.size())
        Fail("a saved book has " + std::to_string(now.size()) + " bytes");
      if (now.compare(book_size, std::string::npos, trailing) != 0)
        Fail("a save did not write back the bytes after the records");
    } else if (watch.saves_begun == 0 || exhausted || result.exit_code != 0) {
      // No save, or a save that failed: the book is as start-up left it. A book that could
      // not be created is not there at all.
      const bool create_failed = !book_existed && watch.creates_done == 0;
      if (create_failed ? std::filesystem::exists(book_path) : now != after_startup) {
        Fail("phone.dat changed without a save");
      }
    }
  }
  CheckKeptBook(result, keep_due, book_in_memory, kept_kind, faults & 0x80, kept_before, kept_path,
                bad_path);
  for (const std::string& name : DirectoryNames()) {
    if (name != "phone.dat" && name != "phone.hlp" && name != "phone.sav" &&
        name != "phone.sav.bad") {
      Fail("a stray file was left: " + name);
    }
  }
}

}  // namespace
}  // namespace telvora

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  telvora::SetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  telvora::RunOne(data, size);
  return 0;
}
