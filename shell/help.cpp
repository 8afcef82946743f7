#include "shell/help.h"

#include <algorithm>
#include <string_view>

#include "store/run_error.h"

namespace telvora {
namespace {

std::string_view HelpLine(const Program& p, int line) {
  const uint8_t* bytes = p.HelpPage.data() + (line - 1) * kHelpLineSize;
  const int length = std::min<int>(bytes[0], kHelpLineSize - 1);
  return std::string_view(reinterpret_cast<const char*>(bytes + 1), length);
}

// Reads page HelpContext of the help file into HelpPage.
void LoadHelpPage(Program& p) {
  const int page = p.HelpContext;
  std::unique_ptr<RecordFile> file;
  // The book's directory may hold help pages of the user's own; else those installed with
  // the program. Where neither exists, the open fails with file not found (error 2).
  FileSystem& files = p.host.Files();
  const std::string name = p.InstalledHelpFile.empty() || files.Exists(kHelpFileName)
                               ? std::string(kHelpFileName)
                               : p.InstalledHelpFile;
  // Help is only read, so a read-only help file serves as well.
  CheckHostResult(files.Open(name, OpenMode::ReadOnly, &file), ErrorSite::HelpOpen, page);
  CheckHostResult(file->Seek(static_cast<uint64_t>(page) * kHelpPageSize), ErrorSite::HelpSeek,
                  page);
  size_t done = 0;
  CheckHostResult(file->Read(p.HelpPage.data(), kHelpPageSize, &done), ErrorSite::HelpRead, page);
  if (done != kHelpPageSize) RunTimeError(kShortRead, ErrorSite::HelpRead, page);
  CheckHostResult(file->Close(), ErrorSite::HelpClose, page);
}

}  // namespace

void ShowHelp(Program& p) {
  Toolkit& tk = p.toolkit;
  tk.PushWindow(1, 1, 80, 25, 15, 3, 176);
  tk.PutCentered(2, 14, 3, "Help Screen");
  p.console.GotoXY(2, 3);
  LoadHelpPage(p);
  for (int line = 1; line <= kHelpLines; ++line) tk.PutPlain(3, line + 2, HelpLine(p, line));
  tk.PutCentered(24, 15, 3, "Press any key to continue");
  tk.GetKeyCode();
  tk.PopWindow();
}

}  // namespace telvora
