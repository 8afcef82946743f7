// The program-wide state: the screen and its toolkit, the console, the book and the values
// the routines pass among themselves. One object per running program, so that tests can
// run many independent programs in one process.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "screen/click_areas.h"
#include "screen/console.h"
#include "screen/host.h"
#include "screen/screen_model.h"
#include "screen/text_field.h"
#include "screen/toolkit.h"
#include "store/entry_table.h"

namespace telvora {

constexpr int kHelpLines = 20;
constexpr int kHelpLineSize = 77;  // a length byte and 76 characters
constexpr int kHelpPageSize = kHelpLines * kHelpLineSize;

struct Program {
  Program(Host& host_in, ScreenModel& screen_in, int max_entries = kMaxEntries)
      : host(host_in),
        screen(screen_in),
        toolkit(screen_in, host_in, clicks),
        console(screen_in, host_in, clicks),
        table(max_entries) {}

  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Entry& CurrentEntry() { return table.slot(CurrentSlot); }
  TextField SearchTextField() { return TextField(SearchText.data(), 25); }

  Host& host;
  ScreenModel& screen;
  // What the screen offers the mouse while it waits for a key (see ClickOffer).
  ClickAreas clicks;
  Toolkit toolkit;
  Console console;
  EntryTable table;

  int16_t CurrentSlot = 0;
  int HelpContext = 0;
  KeyCode LastKey = 0;
  bool YesAnswer = false;
  bool QuitFlag = false;
  bool PrintRequested = false;
  int DigitValue = 0;
  bool EnterPressed = false;
  // Cards printed since the last form feed times six; also the match list's page count.
  int16_t PrintedLineCount = 0;
  std::array<uint8_t, 26> SearchText{};  // length-prefixed, at most 25 characters
  std::array<uint8_t, kHelpPageSize> HelpPage{};
  // Lines for the terminal after the program has ended (what became of phone.sav).
  std::vector<std::string> Notices;
  // The help file installed with the program (a full path), read where the book's own
  // directory holds no phone.hlp; empty: there is none.
  std::string InstalledHelpFile;
};

}  // namespace telvora
