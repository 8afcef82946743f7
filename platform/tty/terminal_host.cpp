#include "platform/tty/terminal_host.h"

// The terminfo library (libtinfo) only: the screen is drawn, and the modes are set, here.
// Declared as in term.h, whose capability macros (lines, columns, ...) would clash with
// ordinary names.
extern "C" {
char* tigetstr(const char* name);
int tigetnum(const char* name);
int tigetflag(const char* name);
char* tiparm(const char* capability, ...);
int tputs(const char* text, int affected_lines, int (*put)(int));
int setupterm(const char* name, int fd, int* error);
struct term* set_curterm(struct term* terminal);
int del_curterm(struct term* terminal);
}
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <memory>

#include "platform/events/event_queue.h"
#include "platform/posix/posix_files.h"
#include "platform/terminal/cell_look.h"
#include "platform/terminal/code_table.h"
#include "platform/terminal/codes_probe.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/position_answers.h"
#include "platform/terminal/screen_place.h"
#include "platform/terminal/screen_writer.h"
#include "platform/tty/terminal_signals.h"

namespace telvora {
namespace {

// A terminfo string capability, or "" when the terminal lacks it.
std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return "";
  return value;
}

// A terminfo string with its padding worked out, ready to send.
std::string* g_expanding = nullptr;
int AppendToExpansion(int c) {
  g_expanding->push_back(static_cast<char>(c));
  return c;
}
// Delays ($<5>) left out, as curses leaves them out for a terminal that has flow control
// (xon) or no padding baud rate: no terminal of these days needs them.
std::string WithoutPadding(std::string text) {
  for (size_t at = text.find("$<"); at != std::string::npos; at = text.find("$<", at)) {
    const size_t end = text.find('>', at);
    if (end == std::string::npos || text.find_first_not_of("0123456789.*/", at + 2) != end) {
      at += 2;
      continue;
    }
    text.erase(at, end + 1 - at);
  }
  return text;
}
std::string Expanded(const char* capability) {
  if (capability == nullptr || capability == reinterpret_cast<const char*>(-1)) return "";
  // tputs acts on delays alone: a string without one is sent as it is.
  if (std::strstr(capability, "$<") == nullptr) return capability;
  const bool padded = tigetflag("xon") <= 0 && tigetnum("pb") > 0;
  const std::string text = padded ? capability : WithoutPadding(capability);
  std::string out;
  g_expanding = &out;
  tputs(text.c_str(), 1, AppendToExpansion);
  g_expanding = nullptr;
  return out;
}
std::string ExpandedCapability(const char* name) {
  return Expanded(tigetstr(name));
}
// A parameterised capability, or nullptr when the terminal lacks it.
std::function<std::string(int)> WithParameter(const char* name) {
  const std::string capability = Capability(name);
  if (capability.empty()) return nullptr;
  // The writer keeps each string it has asked for: tiparm reads the whole program each time.
  return [capability](int n) { return Expanded(tiparm(capability.c_str(), n)); };
}
// A colour's code by terminfo's `name` (setaf, setab) for a palette number; for a red,
// green and blue of its own, ESC [ `select` ; 2 ; r ; g ; b m.
std::function<std::string(int)> ColourCode(const char* name, int select) {
  std::function<std::string(int)> palette = WithParameter(name);
  return [palette, select](int colour) {
    if (!(colour & kDirectColour)) return palette ? palette(colour) : std::string();
    return "\x1b[" + std::to_string(select) + ";2;" + std::to_string(colour >> 16 & 0xFF) + ";" +
           std::to_string(colour >> 8 & 0xFF) + ";" + std::to_string(colour & 0xFF) + "m";
  };
}

// The terminal again, on a file description of its own that does not block, so that
// output can be given up on without touching the modes the shell's description has. -1
// where the terminal cannot be opened by name.
int OpenOutput() {
  const char* name = ttyname(STDOUT_FILENO);
  if (name == nullptr) return -1;
  const int fd = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat opened = {}, standard = {};
  if (fstat(fd, &opened) != 0 || fstat(STDOUT_FILENO, &standard) != 0 ||
      opened.st_rdev != standard.st_rdev || !isatty(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

// Whether `bytes` can be had now; they are given back at once.
bool RoomFor(size_t bytes) {
  void* room = std::malloc(bytes);
  const bool had = room != nullptr;
  std::free(room);
  return had;
}
// More than the terminfo library takes to read a terminal's entry (some 20 KiB), with
// room for the heap's own growth.
constexpr size_t kTerminfoRoom = 256 * 1024;

// The modes the program runs in, made from the user's as curses makes them (cbreak, raw,
// noecho, nonl, intrflush off): each key as it is typed, nothing echoed or translated, no
// signal from the keyboard, no flush of output at the break key.
termios ProgramModesOf(termios modes) {
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
  modes.c_lflag |= NOFLSH;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR);
  modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

int SetModes(const termios& modes, int when) {
  int result;
  do {
    result = tcsetattr(STDIN_FILENO, when, &modes);
  } while (result != 0 && errno == EINTR);
  return result;
}

// Clicks (1000), drags (1002) and every move (1003), each a superset of the one before, so
// that a terminal takes the best it has (PuTTY ignores 1003); reported in SGR's form (1006).
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
constexpr std::string_view kCursorUnderline = "\x1b[4 q";
constexpr std::string_view kCursorBlock = "\x1b[2 q";
constexpr std::string_view kCursorReset = "\x1b[0 q";
// How long a program that is ending waits for a terminal that takes no output.
constexpr int kEndingGraceMs = 250;
// How long start-up waits at most for the answers to the probe of the terminal's codes.
constexpr int kProbeWaitMs = 150;
// Keys typed during that wait that are held for the decoder at most.
constexpr size_t kProbeKeysHeld = 4096;
// The keys the host takes for itself.
constexpr uint8_t kCtrlL = 12, kCtrlZ = 26;

class TtyTerminal final : public TerminalHost, private EventSource {
 public:
  TtyTerminal(ScreenModel& screen, Printer& printer, std::string directory, ColourChoice colours)
      : screen_(screen),
        printer_(printer),
        files_(std::move(directory), terminal_signals::HangupArrived),
        colour_choice_(colours) {}
  ~TtyTerminal() override {
    Close("");
    if (output_fd_ != STDOUT_FILENO) close(output_fd_);
    del_curterm(set_curterm(nullptr));
  }
  TtyTerminal(const TtyTerminal&) = delete;
  TtyTerminal& operator=(const TtyTerminal&) = delete;

  bool Start(std::string* error);
  void Close(std::string_view final_line) override;
  bool EndWanted() override;
  void WriteAfterClose(std::string_view text) override {
    if (!open_) WriteAll(text);
  }

  std::optional<InputEvent> NextEvent(int timeout_ms) override {
    return events_.NextEvent(timeout_ms);
  }
  bool KeyPending(int timeout_ms) override { return events_.KeyPending(timeout_ms); }
  void DropPendingPresses(uint8_t button) override { events_.DropPendingPresses(button); }
  std::optional<PointerPosition> Pointer() override { return events_.Pointer(); }
  uint64_t NowMs() override;  // the clock of Host and of EventSource
  void Sleep(int ms) override { events_.Sleep(ms); }
  void Beep() override;
  FileSystem& Files() override { return files_; }
  Printer& Print() override { return printer_; }

 private:
  // The characters and colours this terminal can show.
  TerminalForms Forms() const;
  // Draws the screen model, holding first while the terminal is too small.
  void Present();
  void Draw();
  void ShowSizeNotice();
  bool TooSmall() const { return rows_ < kRows || columns_ < kColumns; }
  // The program's screen is not shown, only the notice to make the window larger.
  bool NoticeShown() const { return TooSmall() && !suspended_; }
  // Sends bytes to the terminal. A terminal that stops taking output holds the program up
  // only until a hang-up: then each write waits a moment at most, and none once one has
  // given up.
  void WriteAll(std::string_view bytes);
  // Waits at most `wait_ms` (negative: without limit) for input or a signal, then hands
  // whatever arrived to the event queue.
  void Pump(int wait_ms);
  // The event queue's waits: the screen presented first, drawn again after a resize.
  void BeforeWait() override { Present(); }
  void WaitForInput(int wait_ms) override;
  void HandleResize();
  // From a signal or a closed terminal: the queue then ends every wait with a hang-up.
  void HangUp();
  // The overflowing queue has dropped input.
  void InputDropped() override { Beep(); }
  // Job control: Ctrl-Z or SIGTSTP gives the terminal back and stops the process; once it
  // is continued in the foreground the terminal is set up again and drawn whole.
  void Suspend();
  void Resume();
  // Ctrl-L: the whole screen drawn again, whatever the terminal shows now.
  void Refresh();
  // The terminal made the user's again: reset, off the alternate screen, the user's modes.
  void LeaveTerminal();
  // The program's screen again (the modes are set before).
  void EnterTerminal();
  // What the terminal is sent first: its modes for a full screen, and the screen cleared.
  std::string StartCodes() const;
  // Attributes off, cursor shown, mouse reporting off, cursor shape as the user had it.
  std::string ResetCodes();
  // The codes terminfo gives (worked out once, at the start, into claimed_), and of those
  // the ones the terminal has not disproved.
  TerminalCodes ClaimedCodes() const;
  TerminalCodes Codes() const { return WithoutUnproven(claimed_, proven_); }
  // Which of the codes that need proof the terminal carries out: the questions go out at
  // the start, and the program loads its book and builds its first screen while the
  // terminal answers; the answers are awaited when the writer is first needed (or at the
  // end, so that none is left for the shell). Keys typed meanwhile are kept for the decoder.
  void AskCodes();
  void AwaitCodes();
  // The writer, once the answers are in.
  ScreenWriter& Writer();
  // Input from the terminal: answers to the probe taken out, the rest decoded.
  void FeedInput(std::string_view bytes);
  // The blank picture of the terminal's size.
  Picture Blank() const;

  ScreenModel& screen_;
  Printer& printer_;
  PosixFileSystem files_;
  ColourChoice colour_choice_;
  struct termios saved_termios_ = {};  // the modes as the user had them, put back at the end
  struct termios program_modes_ = {};  // the modes the program runs in
  int output_fd_ = STDOUT_FILENO;      // where the program's own output goes
  bool output_stuck_ = false;          // a write has been given up on
  bool open_ = false;
  // The terminal is given back: the program is stopped, or continued in the background.
  bool suspended_ = false;
  bool alternate_screen_ = false;  // the terminal puts the user's screen back at the end
  std::string bell_;
  std::string clear_;  // attributes off and the screen cleared, for the end
  bool utf8_ = false;
  bool shape_settable_ = false;
  bool mouse_ = false;
  bool mouse_on_ = false;
  CellLook look_;  // how each cell is drawn here
  TerminalCodes claimed_;
  ProvenCodes proven_;
  PositionAnswers answers_;          // of the probe, late ones too
  std::optional<CodesProbe> probe_;  // asked, its answers not yet awaited
  uint64_t probe_deadline_ = 0;
  std::optional<ScreenWriter> writer_;
  int rows_ = 0;
  int columns_ = 0;
  ScreenPlace place_;  // where the program's screen stands in the window
  Picture frame_;      // the window's picture last drawn, its storage used again

  InputDecoder decoder_;
  EventQueue events_{*this};
  bool input_open_ = true;
  bool hangup_ = false;
  bool break_came_ = false;  // the break key: the program ends at its next key read
  bool redraw_needed_ = false;
  // The break key was typed at the size notice: the hold ends, for the program to stop.
  bool break_typed_ = false;
  CursorShape shape_sent_ = CursorShape::Hidden;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

bool TtyTerminal::Start(std::string* error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    *error = "standard input and output must be a terminal";
    return false;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    *error = "the terminal type is not set (TERM)";
    return false;
  }
  if (tcgetattr(STDIN_FILENO, &saved_termios_) != 0) {
    *error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
    return false;
  }
  // The terminfo library does not survive running out of memory (a setupterm cut short by
  // it has left an entry that crashed the next tigetstr): it gets room, or the terminal is
  // refused here.
  if (!RoomFor(kTerminfoRoom)) {
    *error = "out of memory";
    return false;
  }
  int lookup_error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &lookup_error) != 0) {
    *error = std::string("the terminal type '") + term + "' cannot be used";
    return false;
  }
  if (Capability("cup").empty()) {
    del_curterm(set_curterm(nullptr));
    *error = std::string("the terminal type '") + term + "' cannot place the cursor";
    return false;
  }
  // The signals are taken before the modes are set, and the end gives the process back the
  // actions it came with.
  terminal_signals::Install();
  SetModes(ProgramModesOf(saved_termios_), TCSADRAIN);
  open_ = true;
  rows_ = tigetnum("lines") > 0 ? tigetnum("lines") : kRows;
  columns_ = tigetnum("cols") > 0 ? tigetnum("cols") : kColumns;
  struct winsize size = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
  }
  place_ = ScreenPlace(rows_, columns_, kRows, kColumns);
  tcgetattr(STDIN_FILENO, &program_modes_);
  const int own_output = OpenOutput();
  if (own_output >= 0) output_fd_ = own_output;
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  AskCodes();
  decoder_ = InputDecoder(utf8_);
  look_ = CellLook(Forms());

  const std::string term_name = term;
  auto starts_with = [&](const char* prefix) { return term_name.rfind(prefix, 0) == 0; };
  shape_settable_ = !Capability("Ss").empty() || starts_with("xterm") || starts_with("tmux") ||
                    starts_with("screen");
  mouse_ = !Capability("kmous").empty();
  alternate_screen_ = !Capability("smcup").empty() && !Capability("rmcup").empty();
  bell_ = ExpandedCapability("bel");
  if (bell_.empty()) bell_ = ExpandedCapability("flash");
  clear_ = ExpandedCapability("sgr0") + ExpandedCapability("clear");

  // What a fatal signal writes before it lets the process die.
  std::string reset;
  if (mouse_) reset += kMouseOff;
  if (shape_settable_) reset += kCursorReset;
  reset += ExpandedCapability("sgr0") + ExpandedCapability("cnorm") + ExpandedCapability("rmcup");
  terminal_signals::SetCrashReset(output_fd_, saved_termios_, reset);
  terminal_signals::SetTerminalHeld(true);
  return true;
}

void TtyTerminal::AskCodes() {
  claimed_ = ClaimedCodes();
  probe_.emplace(claimed_, ExpandedCapability("u7"), rows_, columns_);
  // The start's codes and the questions in one write.
  WriteAll(StartCodes() + probe_->question());
  answers_.Expect(probe_->questions());
  probe_deadline_ = NowMs() + kProbeWaitMs;
}

void TtyTerminal::AwaitCodes() {
  if (!probe_) return;
  // The wait ends as soon as every answer is in; a signal ends it too, for the event loop
  // to deal with. Past the deadline (a long load) what has come is still read once; answers
  // that come later are taken out of the input as they arrive. Input that floods in
  // meanwhile ends the wait too: the event loop takes the rest as it takes keys.
  std::string keys;
  while (answers_.awaited() > 0 && keys.size() < kProbeKeysHeld) {
    const uint64_t now = NowMs();
    const bool late = now >= probe_deadline_;
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {terminal_signals::WakeDescriptor(), POLLIN, 0}};
    const int ready = poll(fds, 2, late ? 0 : static_cast<int>(probe_deadline_ - now));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (fds[1].revents & POLLIN) || !(fds[0].revents & POLLIN)) break;
    char buffer[256];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;  // the event loop finds the terminal gone
    answers_.Feed(std::string_view(buffer, static_cast<size_t>(n)), NowMs(), &keys);
    if (late) break;
  }
  proven_ = probe_->Judge(answers_.TakeAnswers());
  probe_.reset();
  decoder_.Feed(keys, NowMs());
}

ScreenWriter& TtyTerminal::Writer() {
  if (!writer_) {
    AwaitCodes();
    writer_.emplace(Codes());
  }
  return *writer_;
}

void TtyTerminal::FeedInput(std::string_view bytes) {
  std::string keys;
  if (answers_.awaited() > 0 || answers_.WaitMs(NowMs()) >= 0) {
    answers_.Feed(bytes, NowMs(), &keys);
    answers_.TakeAnswers();  // too late to count
    bytes = keys;
  }
  decoder_.Feed(bytes, NowMs());
}

TerminalForms TtyTerminal::Forms() const {
  TerminalForms forms;
  ColourAbilities abilities;
  abilities.colours = tigetnum("colors");
  abilities.settable = !Capability("setaf").empty() && !Capability("setab").empty();
  const char* colour_term = std::getenv("COLORTERM");
  const std::string_view named = colour_term != nullptr ? colour_term : "";
  abilities.direct = tigetflag("RGB") > 0 || tigetflag("Tc") > 0 || named == "truecolor" ||
                     named == "24bit" || abilities.colours >= (1 << 24);
  forms.colours = ColourFormOf(abilities, colour_choice_);
  if (utf8_) {
    forms.characters = CharacterForm::Utf8;
    forms.one_cell = [](char32_t ch) { return wcwidth(static_cast<wchar_t>(ch)) == 1; };
  } else {
    // Line drawing as ncurses does it: the characters acsc names, plain stand-ins elsewhere.
    forms.acsc = Capability("acsc");
    forms.characters = forms.acsc.empty() ? CharacterForm::Ascii : CharacterForm::LineDrawing;
  }
  return forms;
}

TerminalCodes TtyTerminal::ClaimedCodes() const {
  TerminalCodes codes;
  const std::string cup = Capability("cup");
  codes.move = [cup](int row, int column) { return Expanded(tiparm(cup.c_str(), row, column)); };
  codes.move_least = LeastExpansion(cup);
  codes.home = ExpandedCapability("home");
  codes.column = WithParameter("hpa");
  codes.row = WithParameter("vpa");
  codes.right = WithParameter("cuf");
  codes.left = WithParameter("cub");
  codes.up = WithParameter("cuu");
  codes.down = WithParameter("cud");
  codes.right1 = ExpandedCapability("cuf1");
  codes.left1 = ExpandedCapability("cub1");
  codes.up1 = ExpandedCapability("cuu1");
  codes.down1 = ExpandedCapability("cud1");
  codes.carriage_return = ExpandedCapability("cr");
  // A line feed that the terminal line turns into a return and a line feed is no step down.
  if (codes.down1 == "\n" && (program_modes_.c_oflag & OPOST) && (program_modes_.c_oflag & ONLCR)) {
    codes.down1.clear();
  }
  codes.foreground = ColourCode("setaf", 38);
  codes.background = ColourCode("setab", 48);
  codes.reset = ExpandedCapability("sgr0");
  codes.bold = ExpandedCapability("bold");
  codes.reverse = ExpandedCapability("rev");
  codes.underline = ExpandedCapability("smul");
  // In UTF-8 the line-drawing set is never selected; the code for the normal set still
  // shows the part of the reset that need not go out again.
  if (!utf8_) codes.line_drawing_on = ExpandedCapability("smacs");
  codes.line_drawing_off = ExpandedCapability("rmacs");
  codes.clear = ExpandedCapability("clear");
  codes.erase_line = ExpandedCapability("el");
  codes.erase = WithParameter("ech");
  // rep sends a character and repeats it; the repetition alone follows a character written.
  const std::string rep = Capability("rep");
  if (!rep.empty()) {
    codes.repeat = [rep](int count) {
      std::string both = Expanded(tiparm(rep.c_str(), 'x', count + 1));
      return both.size() > 1 && both[0] == 'x' ? both.substr(1) : std::string();
    };
  }
  codes.hide_cursor = ExpandedCapability("civis");
  codes.show_cursor = ExpandedCapability("cnorm");
  codes.erase_in_colour = tigetflag("bce") > 0;
  codes.auto_margins = tigetflag("am") > 0;
  codes.last_cell_safe = tigetflag("am") <= 0 || tigetflag("xenl") > 0;
  codes.utf8 = utf8_;
  return codes;
}

std::string TtyTerminal::ResetCodes() {
  std::string reset = ExpandedCapability("sgr0") + ExpandedCapability("cnorm");
  if (mouse_on_) reset += kMouseOff;
  if (shape_settable_) reset += kCursorReset;
  mouse_on_ = false;
  return reset;
}

void TtyTerminal::Close(std::string_view final_line) {
  if (!open_) return;
  AwaitCodes();  // answers still to come would reach the shell
  open_ = false;
  terminal_signals::SetTerminalHeld(false);
  const bool held = !suspended_;
  // After a hang-up the terminal may have stopped reading: nothing here waits on it for
  // long. A program stopped or in the background has given the terminal back already.
  if (held) LeaveTerminal();
  terminal_signals::Restore();
  // Without an alternate screen the last picture would stay under the user's shell.
  if (held && !alternate_screen_) WriteAll(clear_);
  if (!final_line.empty()) WriteAll(final_line);
}

std::string TtyTerminal::StartCodes() const {
  // As curses starts: the line-drawing set enabled, the alternate screen, the scrolling
  // region the whole window, attributes and insert mode off, automatic margins as terminfo
  // has them, eight-bit input (meta) on, the screen cleared.
  std::string codes = ExpandedCapability("enacs") + ExpandedCapability("smcup");
  if (const std::string csr = Capability("csr"); !csr.empty()) {
    codes += Expanded(tiparm(csr.c_str(), 0, rows_ - 1));
  }
  codes += ExpandedCapability("sgr0") + ExpandedCapability("rmir");
  if (!Capability("smam").empty() && !Capability("rmam").empty()) {
    codes += ExpandedCapability(tigetflag("am") > 0 ? "smam" : "rmam");
  }
  return codes + ExpandedCapability("smm") + ExpandedCapability("clear");
}

void TtyTerminal::LeaveTerminal() {
  std::string bytes = ResetCodes();
  // As curses leaves: on the last line, out of the alternate screen, at the start of the
  // line, the keypad in its usual mode.
  bytes += Expanded(tiparm(Capability("cup").c_str(), rows_ - 1, 0));
  bytes += ExpandedCapability("rmcup") + "\r" + ExpandedCapability("rmkx");
  WriteAll(bytes);
  SetModes(saved_termios_, hangup_ ? TCSANOW : TCSADRAIN);
}

void TtyTerminal::EnterTerminal() {
  WriteAll(ExpandedCapability("enacs") + ExpandedCapability("smcup"));
}

void TtyTerminal::Suspend() {
  if (hangup_) return;
  if (!suspended_) {
    LeaveTerminal();
    suspended_ = true;
    terminal_signals::SetTerminalHeld(false);
  }
  terminal_signals::StopProcess();
  terminal_signals::TakeContinued();
  Resume();
}

void TtyTerminal::Resume() {
  if (hangup_) return;
  // Continued in the background (bg), the program is stopped again here (SIGTTOU) until
  // fg continues it; the modes are set once it is in the foreground. A terminal that
  // refuses them stays given back.
  if (SetModes(program_modes_, TCSADRAIN) != 0) return;
  if (suspended_) {
    EnterTerminal();
    suspended_ = false;
    terminal_signals::SetTerminalHeld(true);
  }
  // The terminal may show anything now, and the window may have changed meanwhile; after
  // a stop from outside (SIGSTOP) the shell may also have set its own modes.
  Refresh();
  HandleResize();
}

void TtyTerminal::Refresh() {
  writer_.reset();  // the next drawing makes a new one, which sends everything
  mouse_on_ = false;
  shape_sent_ = CursorShape::Hidden;
  redraw_needed_ = true;
}

void TtyTerminal::Beep() {
  if (!suspended_) WriteAll(bell_);
}

void TtyTerminal::WriteAll(std::string_view bytes) {
  const auto start = std::chrono::steady_clock::now();
  while (!bytes.empty() && !output_stuck_) {
    const bool ending = terminal_signals::HangupArrived();
    if (ending) {
      // The terminal gets a moment to take the rest, and only one.
      const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now() - start);
      const int left = kEndingGraceMs - static_cast<int>(waited.count());
      pollfd out = {output_fd_, POLLOUT, 0};
      if (left <= 0 || poll(&out, 1, left) <= 0 || !(out.revents & POLLOUT)) {
        output_stuck_ = true;
        return;
      }
    }
    const ssize_t n = write(output_fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return;  // gone
    if (errno == EINTR || ending) continue;
    // The terminal is slow to read: wait for it, or for a signal.
    pollfd fds[2] = {{output_fd_, POLLOUT, 0}, {terminal_signals::WakeDescriptor(), POLLIN, 0}};
    if (poll(fds, 2, -1) > 0 && (fds[1].revents & POLLIN)) terminal_signals::Drain();
  }
}

uint64_t TtyTerminal::NowMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - start_)
                                   .count());
}

// --- Drawing -------------------------------------------------------------------------

Picture TtyTerminal::Blank() const {
  return Picture(columns_, rows_, look_.Of(Cell{' ', Attr(7, 0)}));
}

void TtyTerminal::Draw() {
  const Cursor& cursor = screen_.cursor();
  place_.Frame([this](int row, int column) { return look_.Of(screen_.At(column + 1, row + 1)); },
               {cursor.shape != CursorShape::Hidden, cursor.row - 1, cursor.column - 1}, &frame_);
  std::string bytes = Writer().Update(frame_);
  if (frame_.cursor_visible && shape_settable_ && cursor.shape != shape_sent_) {
    bytes += cursor.shape == CursorShape::Underline ? kCursorUnderline : kCursorBlock;
    shape_sent_ = cursor.shape;
  }
  if (mouse_ && !mouse_on_) {
    bytes += kMouseOn;
    mouse_on_ = true;
  }
  WriteAll(bytes);
}

void TtyTerminal::ShowSizeNotice() {
  Picture picture = Blank();
  const std::string size = "(now " + std::to_string(columns_) + " x " + std::to_string(rows_) + ")";
  const std::string lines[] = {"Please make this window larger:", "Telvora needs 80 x 25.", size};
  for (int row = 0; row < 3 && row < rows_; ++row) {
    for (int column = 0; column < columns_ && column < static_cast<int>(lines[row].size());
         ++column) {
      picture.At(row, column).ch = static_cast<uint8_t>(lines[row][column]);
    }
  }
  WriteAll(Writer().Update(picture));
}

void TtyTerminal::Present() {
  // Nothing is drawn while the terminal is the user's (the program stopped, or continued
  // in the background) or too small; the break key typed at the notice lets the program
  // go on to its stop, the notice still shown.
  while ((suspended_ || (TooSmall() && !break_typed_)) && !hangup_) {
    if (!suspended_) ShowSizeNotice();
    Pump(-1);
  }
  redraw_needed_ = false;
  if (!hangup_ && !TooSmall()) Draw();
}

// --- Input ---------------------------------------------------------------------------

void TtyTerminal::HandleResize() {
  struct winsize size = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
    place_ = ScreenPlace(rows_, columns_, kRows, kColumns);
  }
  // The terminal may have moved things: send the whole screen again (a writer still to
  // be made does so anyway).
  if (writer_) writer_->Invalidate();
  redraw_needed_ = true;
}

void TtyTerminal::Pump(int wait_ms) {
  AwaitCodes();  // the answers first, for the judgement
  for (const int wait : {decoder_.WaitMs(NowMs()), answers_.WaitMs(NowMs())}) {
    if (wait >= 0 && (wait_ms < 0 || wait < wait_ms)) wait_ms = wait;
  }
  if (terminal_signals::AnyPending()) wait_ms = 0;  // the wake-up may have been taken already
  pollfd fds[2] = {{terminal_signals::WakeDescriptor(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  // Given back, the terminal's input is the shell's.
  const bool reading = input_open_ && !suspended_;
  const nfds_t count = reading ? 2 : 1;
  if (poll(fds, count, wait_ms) < 0) fds[0].revents = fds[1].revents = 0;
  if (fds[0].revents & POLLIN) terminal_signals::Drain();
  if (terminal_signals::HangupArrived()) HangUp();
  if (terminal_signals::TakeResize()) HandleResize();
  if (terminal_signals::TakeContinued()) Resume();
  if (terminal_signals::TakeSuspend()) Suspend();
  if (reading && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
    char buffer[4096];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
      FeedInput(std::string_view(buffer, static_cast<size_t>(n)));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      input_open_ = false;  // the terminal has gone away
      HangUp();
    }
  }
  // The beginning of an answer that was none: keys, as of when they came.
  std::string held_keys;
  const uint64_t held_since = answers_.Expire(NowMs(), &held_keys);
  if (!held_keys.empty()) decoder_.Feed(held_keys, held_since);
  while (std::optional<InputEvent> decoded = decoder_.Next(NowMs())) {
    // Mouse positions as the screen's; what happens in the margin is not for the program.
    const std::optional<InputEvent> event = place_.Take(*decoded);
    if (!event) continue;
    if (*event == InputEvent::Char(kCtrlC)) break_came_ = true;
    if (*event == InputEvent::Char(kCtrlZ)) {
      Suspend();
    } else if (*event == InputEvent::Char(kCtrlL)) {
      Refresh();
    } else if (!NoticeShown()) {
      events_.Arrive(*event);
    } else if (*event == InputEvent::Char(kCtrlC)) {
      break_typed_ = true;
      events_.Arrive(*event);
    }
    // Any other key or mouse action at the notice is dropped: the user cannot see what it
    // would act on.
  }
}

void TtyTerminal::WaitForInput(int wait_ms) {
  Pump(wait_ms);
  if (redraw_needed_) Present();
}

bool TtyTerminal::EndWanted() {
  if (open_ && !hangup_) Pump(0);
  return hangup_ || break_came_ || terminal_signals::HangupArrived();
}

void TtyTerminal::HangUp() {
  hangup_ = true;
  events_.Arrive(InputEvent::Hang());
}

}  // namespace

std::unique_ptr<TerminalHost> TerminalHost::Open(ScreenModel& screen, Printer& printer,
                                                 const std::string& directory, ColourChoice colours,
                                                 std::string* error) {
  auto terminal = std::make_unique<TtyTerminal>(screen, printer, directory, colours);
  if (!terminal->Start(error)) return nullptr;
  return terminal;
}

}  // namespace telvora
