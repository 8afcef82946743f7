// What the terminal should show after each step of a key sequence: the program runs on a
// host of this tool's own (simulated time, the book in a directory) and, each time it has
// waited for input as long as a step lasts on a real terminal, the screen model is written
// out as the terminal would draw it. The terminal-floor benchmark compares a real run's
// emulator with these pictures.
//
// Usage: telvora_floor_model DIR HELP_FILE QUIET_MS COLOURS CHARACTERS [ACSC]
//   COLOURS: 256 or direct (the PC's own), 16, 8 or mono; CHARACTERS: utf8, line or ascii
//   (as the terminal host picks them from terminfo, the environment and the locale). Standard input
//   holds one step a line: the keys of the step in hex (an empty line: none). One JSON object a
//   step goes to standard output:
//   {"cells":[[codepoint,fg,bg,flags],...],"cursor":[visible,row,column],"ended":bool}
//   with row-major cells, colours as Rendition has them (-1 the default, a palette number,
//   or 2^24 + 0xRRGGBB) and flags bit 0 bold, 1 reverse, 2 underline, 3 from the
//   line-drawing set.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/events/event_queue.h"
#include "platform/posix/posix_files.h"
#include "platform/scripted/scripted_printer.h"
#include "platform/terminal/cell_look.h"
#include "platform/terminal/input_decoder.h"
#include "shell/main_routine.h"
#include "shell/program.h"

namespace telvora {
namespace {

// The steps ran out while the program still waited for a key.
class StepsExhausted : public std::runtime_error {
 public:
  StepsExhausted() : std::runtime_error("the program waited for a key after the last step") {}
};

// A step ends as on the real terminal: once the program has drawn nothing new for
// `quiet_ms` of waiting, or waits without a limit, with no key of the step left.
class StepHost final : public Host, private EventSource {
 public:
  StepHost(const std::string& directory, std::vector<std::string> steps, int quiet_ms, bool utf8,
           const ScreenModel& screen)
      : steps_(std::move(steps)),
        quiet_ms_(quiet_ms),
        screen_(screen),
        decoder_(utf8),
        files_(directory) {
    SendNextStep();
  }

  std::vector<ScreenModel> ends;  // the screen at the end of each finished step

  std::optional<InputEvent> NextEvent(int timeout_ms) override {
    return events_.NextEvent(timeout_ms);
  }
  bool KeyPending(int timeout_ms) override { return events_.KeyPending(timeout_ms); }
  void DropPendingPresses(uint8_t button) override { events_.DropPendingPresses(button); }
  std::optional<PointerPosition> Pointer() override { return events_.Pointer(); }
  uint64_t NowMs() override { return now_; }
  void Sleep(int ms) override { events_.Sleep(ms); }
  void Beep() override {}
  FileSystem& Files() override { return files_; }
  Printer& Print() override { return printer_; }

 private:
  void BeforeWait() override {
    if (!presented_ || !(*presented_ == screen_)) {
      presented_ = screen_;
      quiet_ = 0;
    }
  }

  void WaitForInput(int wait_ms) override {
    if (HandOverKeys()) return;
    if (wait_ms >= 0 && quiet_ + wait_ms < quiet_ms_) {
      now_ += static_cast<uint64_t>(wait_ms);
      quiet_ += wait_ms;
      return;
    }
    ends.push_back(screen_);
    if (next_step_ >= steps_.size()) throw StepsExhausted();
    now_ += static_cast<uint64_t>(quiet_ms_ - quiet_);
    quiet_ = 0;
    SendNextStep();
    HandOverKeys();
  }

  void SendNextStep() {
    if (next_step_ < steps_.size()) decoder_.Feed(steps_[next_step_++], now_);
  }

  // Gives the program the events decoded from the keys sent; a sequence that waits to be
  // decided (a lone Esc) is decided on the simulated clock. False when there were none.
  bool HandOverKeys() {
    bool any = false;
    for (;;) {
      while (std::optional<InputEvent> event = decoder_.Next(now_)) {
        events_.Arrive(*event);
        any = true;
      }
      const int wait = decoder_.WaitMs(now_);
      if (wait < 0) return any;
      now_ += static_cast<uint64_t>(wait > 0 ? wait : 1);
    }
  }

  std::vector<std::string> steps_;
  size_t next_step_ = 0;
  int quiet_ms_;
  int quiet_ = 0;  // milliseconds waited since the screen last changed
  const ScreenModel& screen_;
  std::optional<ScreenModel> presented_;
  uint64_t now_ = 0;
  InputDecoder decoder_;
  EventQueue events_{*this};
  PosixFileSystem files_;
  ScriptedPrinter printer_;
};

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

void WritePicture(const ScreenModel& screen, const CellLook& look, bool ended) {
  std::string out = "{\"cells\":[";
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const OutCell cell = look.Of(screen.At(column, row));
      const Rendition& r = cell.rendition;
      const int flags =
          (r.bold ? 1 : 0) | (r.reverse ? 2 : 0) | (r.underline ? 4 : 0) | (r.line_drawing ? 8 : 0);
      if (row > 1 || column > 1) out += ',';
      out += '[' + std::to_string(static_cast<uint32_t>(cell.ch)) + ',' +
             std::to_string(r.foreground) + ',' + std::to_string(r.background) + ',' +
             std::to_string(flags) + ']';
    }
  }
  const Cursor& cursor = screen.cursor();
  out += "],\"cursor\":[" + std::to_string(cursor.shape != CursorShape::Hidden ? 1 : 0) + ',' +
         std::to_string(cursor.row - 1) + ',' + std::to_string(cursor.column - 1) + "],";
  out += std::string("\"ended\":") + (ended ? "true" : "false") + "}\n";
  std::fputs(out.c_str(), stdout);
}

int Main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr,
                 "usage: telvora_floor_model DIR HELP_FILE QUIET_MS 256|direct|16|8|mono "
                 "utf8|line|ascii "
                 "[ACSC] < steps\n");
    return 2;
  }
  std::setlocale(LC_ALL, "");
  const std::string colours = argv[4], characters = argv[5];
  TerminalForms forms;
  forms.colours = colours == "256"      ? ColourForm::PcPalette
                  : colours == "direct" ? ColourForm::PcDirect
                  : colours == "16"     ? ColourForm::Sixteen
                  : colours == "8"      ? ColourForm::Eight
                                        : ColourForm::Mono;
  forms.characters = characters == "utf8"   ? CharacterForm::Utf8
                     : characters == "line" ? CharacterForm::LineDrawing
                                            : CharacterForm::Ascii;
  if (forms.characters == CharacterForm::Utf8) {
    forms.one_cell = [](char32_t ch) { return wcwidth(static_cast<wchar_t>(ch)) == 1; };
  }
  if (argc > 6) forms.acsc = argv[6];
  const CellLook look(forms);

  std::vector<std::string> steps;
  for (std::string line; std::getline(std::cin, line);) steps.push_back(FromHex(line));

  ScreenModel screen;
  StepHost host(argv[1], steps, std::atoi(argv[3]), forms.characters == CharacterForm::Utf8,
                screen);
  Program program(host, screen);
  program.InstalledHelpFile = argv[2];
  int exit_code = 0;
  try {
    exit_code = RunProgram(program).exit_code;
  } catch (const StepsExhausted& error) {
    for (const ScreenModel& end : host.ends) WritePicture(end, look, false);
    std::fprintf(stderr, "telvora_floor_model: %s\n", error.what());
    return 1;
  }
  for (const ScreenModel& end : host.ends) WritePicture(end, look, false);
  WritePicture(screen, look, true);
  return exit_code == 0 ? 0 : 1;
}

}  // namespace
}  // namespace telvora

int main(int argc, char** argv) {
  return telvora::Main(argc, argv);
}
