// Test fixtures: a program on the scripted host in a fresh temporary directory, entries
// built from plain texts, and golden screens.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/scripted/screen_dump.h"
#include "platform/scripted/scripted_host.h"
#include "shell/program.h"

namespace telvora::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// The names of the files in DIRECTORY, sorted: what a run left beside the book.
std::vector<std::string> FileNames(const std::filesystem::path& directory);

// The texts of one entry, in field order; missing ones are empty.
struct EntryTexts {
  std::string name = {}, street = {}, city = {}, state = {}, zip = {};
  std::string area = {}, exchange = {}, line = {}, work_area = {}, work_exchange = {},
              work_line = {}, notes = {};
  bool operator==(const EntryTexts&) const = default;
};
// Shown field by field where a comparison fails.
void PrintTo(const EntryTexts& texts, std::ostream* out);
Entry MakeEntry(const EntryTexts& texts);

// An entry with every field filled, both telephone numbers included.
inline const EntryTexts kAdams{.name = "Adams",
                               .street = "1 Elm St",
                               .city = "Orlando",
                               .state = "Fla",
                               .zip = "32801",
                               .area = "407",
                               .exchange = "555",
                               .line = "0101",
                               .work_area = "813",
                               .work_exchange = "555",
                               .work_line = "0199",
                               .notes = "old friend"};
EntryTexts TextsOf(const Entry& entry);

// The size of a whole phone.dat: 999 records of 152 bytes.
constexpr size_t kBookSize = 151848;
// The PC scan code of Alt-D, which empties an input field.
constexpr uint8_t kAltDScan = 32;

// The printed card's left margin: columns 1 to 20.
inline const std::string kPrintIndent(20, ' ');
// The printed card of an entry that holds only `name` (an empty one for "").
std::string PrintedNameCard(const std::string& name);

// A whole phone.dat image of `max_entries` records, the given entries first.
std::string BookImage(const std::vector<EntryTexts>& entries, int max_entries = kMaxEntries);

struct TestProgram {
  explicit TestProgram(int max_entries = kMaxEntries, FileSystem* files = nullptr);

  // The book set, the screen cleared green and the cursor hidden, as a command finds them.
  void Ready(const std::vector<EntryTexts>& entries);
  // Puts the built phone.hlp into the program's directory.
  void InstallHelp();
  // Fills the table directly, as after AllocateEntries and a load.
  void SetBook(const std::vector<EntryTexts>& entries);
  std::string File(const std::string& name) const { return dir.File(name); }

  TempDir dir;
  ScreenModel screen;
  ScriptedHost host;
  Program program;
};

// The Name of every slot, in slot order.
std::vector<std::string> SlotNames(const EntryTable& table);
// The first line of the help page last loaded.
std::string HelpTitle(const Program& p);

// Every row of the screen holds blanks only (colours aside); a failure names the first row
// that does not.
::testing::AssertionResult ScreenIsBlank(const ScreenModel& screen);

// Compares the whole screen with tests/golden/NAME.txt; TELVORA_UPDATE_GOLDEN=1 rewrites it.
void ExpectGoldenScreen(const ScreenModel& screen, const std::string& name);

}  // namespace telvora::testing

namespace telvora {
// An entry shown by its texts where a comparison fails.
void PrintTo(const Entry& entry, std::ostream* out);
}  // namespace telvora
