// The names of the files the program and its commands write, as the code makes them, are
// the names the README, the manual page and --help give them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/book_places.h"
#include "cli/command_line.h"
#include "shell/help.h"
#include "store/data_file.h"
#include "sync/sync_plan.h"
#include "sync/sync_state.h"

namespace telvora::testing {
namespace {

std::string SourceFile(const std::string& name) {
  std::ifstream in(std::string(TELVORA_SOURCE_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The manual page's text without its font changes, "\-" as "-".
std::string ManualText() {
  std::string text = SourceFile("man/telvora.1");
  std::string plain;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text.compare(at, 2, "\\f") == 0) {
      at += 2;  // the font's letter too
      continue;
    }
    if (text.compare(at, 2, "\\-") == 0) {
      plain += '-';
      ++at;
      continue;
    }
    plain += text[at];
  }
  return plain;
}

TEST(FileNames, TheDocumentsNameTheFilesAsTheCodeWritesThem) {
  struct Name {
    std::string name;
    bool in_help;  // --help names it too
  };
  const std::vector<Name> names = {
      {kBookFileName, true},
      {kKeptBookFileName, true},
      {kBadKeptBookFileName, false},
      {std::string(kBookFileName) + ".lock", true},  // the lock beside the book
      {kHelpFileName, true},
      {kSyncStateFileName, false},
      // A conflict copy beside the card file NAME.vcf.
      {ConflictFileNameFor("NAME.vcf", {}), true},
  };
  const std::string readme = SourceFile("README.md");
  const std::string manual = ManualText();
  const std::string help = HelpText("", "");
  ASSERT_FALSE(readme.empty());
  ASSERT_FALSE(manual.empty());
  for (const Name& n : names) {
    SCOPED_TRACE(n.name);
    EXPECT_NE(readme.find(n.name), std::string::npos) << "not in the README";
    EXPECT_NE(manual.find(n.name), std::string::npos) << "not in the manual page";
    if (n.in_help) {
      EXPECT_NE(help.find(n.name), std::string::npos) << "not in --help";
    }
  }
  EXPECT_EQ(ConflictFileNameFor("NAME.vcf", {}), "NAME.vcf.conflict");
  // No other name for the copy.
  for (const std::string& text : {readme, manual, help}) {
    EXPECT_EQ(text.find("NAME.conflict"), std::string::npos);
  }
}

// The places the code chooses for the book and finds the installed help in, written as the
// documents write them ($XDG_DATA_HOME and ~ for the directories they stand for).
TEST(FileNames, TheDocumentsNameThePlacesAsTheCodeFindsThem) {
  const auto written = [](std::string place, const std::string& dir, const std::string& as) {
    EXPECT_EQ(place.compare(0, dir.size(), dir), 0) << place;
    return place.replace(0, dir.size(), as);
  };
  struct Place {
    std::string name;
    bool in_help;
  };
  const std::vector<Place> places = {
      {written(ChooseBookDir({"", "", "/xdg", "/home/ann"}), "/xdg", "$XDG_DATA_HOME"), true},
      {written(ChooseBookDir({"", "", "", "/home/ann"}), "/home/ann", "~"), true},
      // --help names the installed help of the copy that runs, wherever it is.
      {HelpFileBeside("/usr/bin/telvora"), false},
  };
  const std::string readme = SourceFile("README.md");
  const std::string manual = ManualText();
  const std::string help = HelpText("", "");
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    EXPECT_NE(readme.find(p.name), std::string::npos) << "not in the README";
    EXPECT_NE(manual.find(p.name), std::string::npos) << "not in the manual page";
    if (p.in_help) {
      EXPECT_NE(help.find(p.name), std::string::npos) << "not in --help";
    }
  }
}

}  // namespace
}  // namespace telvora::testing
