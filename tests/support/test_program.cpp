/*
 * Gives the tests a disposable directory, conversions between plain texts and stored records, and
 * checks of the screen. A TestProgram owns its directory, screen and host, and SetBook or Ready
 * fills its table through MakeEntry, the same conversion BookImage uses for file bytes. TextsOf
 * goes the other way and serves both the tests' comparisons and the printing of failed ones.
 * Golden screens pass through ReadFileBytes and WriteFileBytes, in binary so that line ends stay
 * as they are.
 */
#include "tests/support/test_program.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace telvora::testing {

TempDir::TempDir() {
  // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string and holds
  // the real name afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "telvora-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code error;
  // Removing files needs write permission on their directory, so a test that took it away gets it
  // back here first. The error_code overloads keep the destructor from throwing, and a failed
  // cleanup goes unreported.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, error);
  std::filesystem::remove_all(path_, error);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  // A file that cannot be opened gives "", the same as an empty one.
  out << in.rdbuf();
  return out.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> FileNames(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(directory)) {
    names.push_back(item.path().filename().string());
  }
  // directory_iterator promises no order, so the sort makes the lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

Entry MakeEntry(const EntryTexts& t) {
  Entry entry;
  // The position here is the Field value that the loop casts to, so this order must match the
  // enumeration and the list in TextsOf.
  const std::string* texts[] = {&t.name,      &t.street,        &t.city,      &t.state,
                                &t.zip,       &t.area,          &t.exchange,  &t.line,
                                &t.work_area, &t.work_exchange, &t.work_line, &t.notes};
  for (int f = 0; f < 12; ++f) entry.field(static_cast<Field>(f)).set(*texts[f]);
  return entry;
}

EntryTexts TextsOf(const Entry& entry) {
  EntryTexts t;
  std::string* texts[] = {&t.name,      &t.street,        &t.city,      &t.state,
                          &t.zip,       &t.area,          &t.exchange,  &t.line,
                          &t.work_area, &t.work_exchange, &t.work_line, &t.notes};
  for (int f = 0; f < 12; ++f) *texts[f] = entry.field(static_cast<Field>(f)).value();
  return t;
}

void PrintTo(const EntryTexts& t, std::ostream* out) {
  *out << "{name \"" << t.name << "\", street \"" << t.street << "\", city \"" << t.city
       << "\", state \"" << t.state << "\", zip \"" << t.zip << "\", home \"" << t.area << "-"
       << t.exchange << "-" << t.line << "\", work \"" << t.work_area << "-" << t.work_exchange
       << "-" << t.work_line << "\", notes \"" << t.notes << "\"}";
}

std::string PrintedNameCard(const std::string& name) {
  // The 31 blanks are the margin of 20 plus the 11 columns of a label, which puts the city line
  // under the street.
  return "\r\n" + kPrintIndent + "Name       " + name + "\r\n" + kPrintIndent + "Address    \r\n" +
         std::string(31, ' ') + ",   \r\n" + kPrintIndent + "Phone #    --  Work: --\r\n" +
         kPrintIndent + "Notes      \r\n";
}

std::string BookImage(const std::vector<EntryTexts>& entries, int max_entries) {
  std::string image(static_cast<size_t>(max_entries) * kEntrySize, '\0');
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry entry = MakeEntry(entries[i]);
    // Entry i starts at byte i * 152, so the third begins at 304. There must be no more entries
    // than max_entries, or the image would outgrow its size.
    image.replace(i * kEntrySize, kEntrySize, reinterpret_cast<const char*>(entry.bytes.data()),
                  kEntrySize);
  }
  return image;
}

// Members are built in declaration order: the directory exists before the host takes its path, and
// is removed last.
TestProgram::TestProgram(int max_entries, FileSystem* files)
    : host(dir.path().string(), files), program(host, screen, max_entries) {
  program.console.SetBackground(2);
  program.console.SetForeground(1);
}

void TestProgram::InstallHelp() {
  std::filesystem::copy_file(std::string(TELVORA_HELP_FILE), File("phone.hlp"),
                             std::filesystem::copy_options::overwrite_existing);
}

void TestProgram::SetBook(const std::vector<EntryTexts>& entries) {
  program.table.AllocateEntries();
  for (size_t i = 0; i < entries.size(); ++i) {
    program.table.slot(static_cast<int>(i) + 1) = MakeEntry(entries[i]);
  }
}

void TestProgram::Ready(const std::vector<EntryTexts>& entries) {
  SetBook(entries);
  program.console.ClearScreen();
  program.toolkit.HideCursor();
}

std::vector<std::string> SlotNames(const EntryTable& table) {
  std::vector<std::string> names;
  for (int n = 1; n <= table.max_entries(); ++n) {
    names.push_back(table.slot(n).field(Field::Name).value());
  }
  return names;
}

std::string HelpTitle(const Program& p) {
  const auto* line = p.HelpPage.data();
  // The first byte is the text's length, capped so that a larger value cannot read past the line.
  return std::string(line + 1, line + 1 + std::min<int>(line[0], kHelpLineSize - 1));
}

::testing::AssertionResult ScreenIsBlank(const ScreenModel& screen) {
  for (int row = 1; row <= kRows; ++row) {
    const std::string text = RowText(screen, row);
    if (text != std::string(kColumns, ' ')) {
      return ::testing::AssertionFailure() << "row " << row << " is \"" << text << "\"";
    }
  }
  return ::testing::AssertionSuccess();
}

void ExpectGoldenScreen(const ScreenModel& screen, const std::string& name) {
  const std::string path = std::string(TELVORA_SOURCE_DIR) + "/tests/golden/" + name + ".txt";
  const std::string actual = DumpScreen(screen);
  const char* update = std::getenv("TELVORA_UPDATE_GOLDEN");
  // Only the exact value "1" rewrites the file, and then nothing is compared.
  if (update && std::string(update) == "1") {
    WriteFileBytes(path, actual);
    return;
  }
  const std::string expected = ReadFileBytes(path);
  // A missing golden file reads as empty and fails here. ASSERT leaves only this function, so the
  // calling test goes on.
  ASSERT_FALSE(expected.empty()) << "no golden screen " << path
                                 << " (run with TELVORA_UPDATE_GOLDEN=1 to write it)";
  EXPECT_EQ(expected, actual) << "screen differs from " << path << "; actual:\n" << actual;
}

}  // namespace telvora::testing

namespace telvora {

// GoogleTest finds this by argument-dependent lookup, so it must stand in Entry's own namespace.
// Entries that differ only in bytes past a field's length print alike.
void PrintTo(const Entry& entry, std::ostream* out) {
  testing::PrintTo(testing::TextsOf(entry), out);
}

}  // namespace telvora
