/*
 * Shows the program's screen model on a text terminal and turns the terminal's bytes and signals
 * into input events. Start saves the terminal's modes and has ncurses set it up; after that the
 * drawing goes round ncurses. NextEvent, KeyPending and Sleep first draw the model as a Picture,
 * which the ScreenWriter turns into bytes for standard output. Pump works the other way, from
 * standard input through the decoder into a queue, and sets the hang-up and redraw flags those
 * waits watch. Start must succeed before any wait or drawing, since the writer does not exist
 * until then; Close puts the terminal back.
 */
#include "platform/ncurses/terminal_host.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
// From term.h, whose capability macros (lines, columns, ...) would clash with ordinary names.
extern "C" int tputs(const char* text, int affected_lines, int (*put)(int));
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <functional>

#include "platform/ncurses/terminal_signals.h"
#include "platform/posix/posix_files.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/screen_writer.h"
#include "screen/cp437.h"

namespace telvora {
namespace {

// A terminfo string capability, or "" when the terminal lacks it.
std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  // tigetstr has two failure values: null for a capability the terminal lacks, and -1 for a name
  // that is not a string capability.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return "";
  return value;
}

// A terminfo string with its padding worked out, ready to send.
std::string* g_expanding = nullptr;
// tputs hands over one character at a time and has no argument for a context, so the string being
// built is reached through g_expanding. That makes Expanded unfit for two threads at once.
int AppendToExpansion(int c) {
  g_expanding->push_back(static_cast<char>(c));
  return c;
}
std::string Expanded(const char* capability) {
  if (capability == nullptr || capability == reinterpret_cast<const char*>(-1)) return "";
  std::string out;
  g_expanding = &out;
  tputs(capability, 1, AppendToExpansion);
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
  // The capability text is captured by value because the returned function outlives this call.
  // tiparm's result lies in a buffer the next call may overwrite, and Expanded copies it at once.
  return [capability](int n) { return Expanded(tiparm(capability.c_str(), n)); };
}

// Writes straight to the descriptor, past stdio's buffer. A short write goes on with the rest and
// an interrupted one is tried again; on any other error the remaining bytes are dropped without a
// report, so a lost terminal shows up through the input side instead.
void WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

constexpr std::string_view kMouseOn = "\x1b[?1003h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1003l";
constexpr std::string_view kCursorUnderline = "\x1b[4 q";
constexpr std::string_view kCursorBlock = "\x1b[2 q";
constexpr std::string_view kCursorReset = "\x1b[0 q";

// PC colour numbers to ANSI ones: red and blue change places.
short AnsiColour(int pc) {
  // Bit 0 and bit 2 swap, while bit 1 and the brightness bit 3 stay: 1 becomes 4, 6 becomes 3, and
  // 12 (8 + 4) becomes 9 (8 + 1).
  return static_cast<short>(((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2) | (pc & 8));
}

enum class ColourMode { Sixteen, Eight, Mono };

// Code page 437 characters 128 to 167 as plain letters, for terminals without Unicode.
constexpr std::string_view kAccentStandIns = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao";

// The ACS_ names read a table that ncurses fills for the terminal in use, so this gives right
// answers only after newterm. A result may carry A_ALTCHARSET beside the character, which
// SetUpGlyphs splits off. Double and mixed box lines share the glyph of the single ones.
chtype NarrowGlyph(uint8_t c) {
  switch (c) {
    case 179:
    case 186:
      return ACS_VLINE;
    case 196:
    case 205:
      return ACS_HLINE;
    case 218:
    case 201:
    case 213:
    case 214:
      return ACS_ULCORNER;
    case 191:
    case 187:
    case 184:
    case 183:
      return ACS_URCORNER;
    case 192:
    case 200:
    case 212:
    case 211:
      return ACS_LLCORNER;
    case 217:
    case 188:
    case 190:
    case 189:
      return ACS_LRCORNER;
    case 195:
    case 204:
    case 198:
    case 199:
      return ACS_LTEE;
    case 180:
    case 185:
    case 181:
    case 182:
      return ACS_RTEE;
    case 194:
    case 203:
    case 209:
    case 210:
      return ACS_TTEE;
    case 193:
    case 202:
    case 207:
    case 208:
      return ACS_BTEE;
    case 197:
    case 206:
    case 215:
    case 216:
      return ACS_PLUS;
    case 176:
    case 177:
    case 178:
      return ACS_CKBOARD;
    case 219:
    case 220:
    case 221:
    case 222:
    case 223:
      return ACS_BLOCK;
    case 7:
    case 249:
    case 250:
    case 254:
      return ACS_BULLET;
    case 248:
      return ACS_DEGREE;
    case 241:
      return ACS_PLMINUS;
    case 242:
      return ACS_GEQUAL;
    case 243:
      return ACS_LEQUAL;
    case 227:
      return ACS_PI;
    case 156:
      return ACS_STERLING;
    case 4:
      return ACS_DIAMOND;
    case 24:
    case 30:
      return ACS_UARROW;
    case 25:
    case 31:
      return ACS_DARROW;
    case 26:
    case 16:
      return ACS_RARROW;
    case 27:
    case 17:
      return ACS_LARROW;
    default:
      break;
  }
  if (c >= 32 && c < 127) return c;
  if (c == 0 || c == 255) return ' ';
  // For example 130 takes index 2, the letter e. The switch above comes first, so 156 has already
  // gone out as the sterling sign.
  if (c >= 128 && c < 128 + kAccentStandIns.size())
    return static_cast<uint8_t>(kAccentStandIns[c - 128]);
  if (c == 225) return 's';
  return '?';
}

class NcursesTerminal final : public TerminalHost {
 public:
  NcursesTerminal(ScreenModel& screen, Printer& printer) : screen_(screen), printer_(printer) {}
  // Closing twice does no harm: Close returns at once when the terminal is not open.
  ~NcursesTerminal() override { Close(""); }

  bool Start(std::string* error);
  void Close(std::string_view final_line) override;

  std::optional<InputEvent> NextEvent(int timeout_ms) override;
  bool KeyPending(int timeout_ms) override;
  void DropPendingPresses(uint8_t button) override;
  std::optional<PointerPosition> Pointer() override { return pointer_; }
  uint64_t NowMs() override;
  void Sleep(int ms) override;
  void Beep() override { beep(); }
  FileSystem& Files() override { return files_; }
  Printer& Print() override { return printer_; }

 private:
  void SetUpColours();
  void SetUpGlyphs();
  // Draws the screen model, holding first while the terminal is too small.
  void Present();
  void Draw();
  void ShowSizeNotice();
  bool TooSmall() const { return rows_ < kRows || columns_ < kColumns; }
  // Waits at most `wait_ms` (negative: without limit) for input or a signal, then takes
  // whatever arrived into the event queue.
  void Pump(int wait_ms);
  // Presents the screen, then takes input until `ready()` holds or `timeout_ms` passes
  // (negative: no limit), drawing again after a resize. False on the timeout.
  bool WaitUntil(int timeout_ms, const std::function<bool()>& ready);
  // Takes over the terminal's new size and asks for a full redraw, without drawing itself.
  void HandleResize();
  // The bookkeeping for an event leaving the queue; the caller removes it.
  void Take(const InputEvent& event);
  TerminalCodes Codes() const;
  // How a cell's colour byte is drawn on this terminal.
  Rendition RenditionOf(uint8_t attr) const;
  // The blank picture of the terminal's size.
  Picture Blank() const;

  // The screen and the printer are borrowed and must outlive this object.
  ScreenModel& screen_;
  Printer& printer_;
  PosixFileSystem files_{""};
  SCREEN* terminal_ = nullptr;
  struct termios saved_termios_ = {};  // the modes as the user had them, put back at the end
  // True from the point in Start where ncurses is in use until Close; it decides whether Close has
  // anything to undo.
  bool open_ = false;
  bool utf8_ = false;
  ColourMode colour_mode_ = ColourMode::Mono;
  bool shape_settable_ = false;
  // Whether the terminal has a mouse to ask for; mouse_on_ tells whether the request has been
  // sent, and so whether Close must take it back.
  bool mouse_ = false;
  bool mouse_on_ = false;
  std::array<OutCell, 256> glyphs_{};  // the character of each code page 437 byte
  std::optional<ScreenWriter> writer_;
  int rows_ = 0;
  int columns_ = 0;

  InputDecoder decoder_;
  std::deque<InputEvent> events_;
  // False once standard input has ended or failed; Pump then polls for signals alone.
  bool input_open_ = true;
  // Never cleared once set: from then on each wait ends and nothing more is drawn.
  bool hangup_ = false;
  bool redraw_needed_ = false;
  std::optional<PointerPosition> pointer_;
  // The last shape sent to the terminal. Hidden is never sent, so the first visible cursor always
  // sends its shape.
  CursorShape shape_sent_ = CursorShape::Hidden;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

bool NcursesTerminal::Start(std::string* error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    *error = "standard input and output must be a terminal";
    return false;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    *error = "the terminal type is not set (TERM)";
    return false;
  }
  // Read before newterm, which changes the modes; afterwards the user's own settings could no
  // longer be found.
  if (tcgetattr(STDIN_FILENO, &saved_termios_) != 0) {
    *error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
    return false;
  }
  terminal_ = newterm(nullptr, stdout, stdin);
  if (terminal_ == nullptr) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios_);
    *error = std::string("the terminal type '") + term + "' cannot be used";
    return false;
  }
  // Without cursor addressing no picture can be placed. As open_ is still false, Close would do
  // nothing here, so this path undoes newterm by itself.
  if (Capability("cup").empty()) {
    endwin();
    delscreen(terminal_);
    terminal_ = nullptr;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios_);
    *error = std::string("the terminal type '") + term + "' cannot place the cursor";
    return false;
  }
  open_ = true;

  // Control keys such as Ctrl-C now arrive as bytes instead of raising signals, and nonl keeps
  // Enter (13) apart from Ctrl-J (10).
  raw();
  noecho();
  nonl();
  // Keeps the eighth bit of input bytes, which UTF-8 and code page characters need.
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  // Stops ncurses from breaking off a refresh because input is waiting; the one refresh below has
  // to go out whole.
  typeahead(-1);
  // ncurses sends its start-up strings (the alternate screen among them) on its first
  // refresh; from then on the screen is drawn here, through a ScreenWriter.
  refresh();
  rows_ = LINES;
  columns_ = COLS;

  const char* codeset = nl_langinfo(CODESET);
  // nl_langinfo answers for the locale set with setlocale, so that has to be done before Start for
  // UTF-8 to be noticed. The decoder, the glyphs and the codes below all depend on utf8_, hence
  // the order.
  utf8_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  decoder_ = InputDecoder(utf8_);
  SetUpColours();
  SetUpGlyphs();
  writer_.emplace(Codes());

  const std::string term_name = term;
  auto starts_with = [&](const char* prefix) { return term_name.rfind(prefix, 0) == 0; };
  // Some terminal descriptions leave out Ss though the terminal can change its cursor, so
  // well-known names count too: "xterm-256color" passes by its prefix.
  shape_settable_ = !Capability("Ss").empty() || starts_with("xterm") || starts_with("tmux") ||
                    starts_with("screen");
  mouse_ = !Capability("kmous").empty();

  // What a fatal signal writes before it lets the process die.
  std::string reset;
  // The string is built now because terminfo calls must not be made inside a signal handler. It
  // tests mouse_ rather than mouse_on_, since the mouse is turned on later, by the first Draw. It
  // also leaves the alternate screen, as endwin will not run then.
  if (mouse_) reset += kMouseOff;
  if (shape_settable_) reset += kCursorReset;
  reset += ExpandedCapability("sgr0") + ExpandedCapability("cnorm") + ExpandedCapability("rmcup");
  terminal_signals::Install(saved_termios_, reset);
  return true;
}

void NcursesTerminal::SetUpColours() {
  // A missing number comes back negative and so ends in Mono. A terminal with 256 colours counts
  // as Sixteen, one with 8 as Eight.
  const int colours = tigetnum("colors");
  if (Capability("setaf").empty() || Capability("setab").empty() || colours < 8) {
    colour_mode_ = ColourMode::Mono;
  } else if (colours >= 16) {
    colour_mode_ = ColourMode::Sixteen;
  } else {
    colour_mode_ = ColourMode::Eight;  // bright foregrounds through bold
  }
}

void NcursesTerminal::SetUpGlyphs() {
  for (int c = 0; c < 256; ++c) {
    const auto ch = static_cast<uint8_t>(c);
    const chtype narrow = NarrowGlyph(ch);
    OutCell& glyph = glyphs_[c];
    if (utf8_) {
      // In UTF-8 the real character is sent, so the line-drawing flag stays off here.
      glyph.ch = Cp437ToUnicode(ch);
      // A character the terminal would not show in one cell gets its plain stand-in.
      if (wcwidth(static_cast<wchar_t>(glyph.ch)) != 1) glyph.ch = narrow & A_CHARTEXT;
      if (glyph.ch < 32) glyph.ch = '?';
    } else {
      glyph.ch = narrow & A_CHARTEXT;
      // The flag is kept apart from the character because the writer has to switch character sets
      // around it, with the smacs and rmacs strings from Codes.
      glyph.rendition.line_drawing = (narrow & A_ALTCHARSET) != 0;
    }
  }
}

TerminalCodes NcursesTerminal::Codes() const {
  TerminalCodes codes;
  const std::string cup = Capability("cup");
  // Rows and columns are zero-based here; the capability itself says whether the terminal counts
  // from one.
  codes.move = [cup](int row, int column) { return Expanded(tiparm(cup.c_str(), row, column)); };
  codes.right = WithParameter("cuf");
  codes.foreground = WithParameter("setaf");
  codes.background = WithParameter("setab");
  codes.reset = ExpandedCapability("sgr0");
  codes.bold = ExpandedCapability("bold");
  codes.reverse = ExpandedCapability("rev");
  codes.underline = ExpandedCapability("smul");
  if (!utf8_) {
    codes.line_drawing_on = ExpandedCapability("smacs");
    codes.line_drawing_off = ExpandedCapability("rmacs");
  }
  codes.clear = ExpandedCapability("clear");
  codes.hide_cursor = ExpandedCapability("civis");
  codes.show_cursor = ExpandedCapability("cnorm");
  // tigetflag gives -1 for a name that is not a flag and 0 for an absent one, so only a positive
  // answer counts as yes.
  codes.erase_in_colour = tigetflag("bce") > 0;
  // Writing the bottom right cell can scroll the screen when the cursor wraps at the margin (am),
  // unless the terminal delays the wrap until the next character (xenl).
  codes.last_cell_safe = tigetflag("am") <= 0 || tigetflag("xenl") > 0;
  codes.utf8 = utf8_;
  return codes;
}

void NcursesTerminal::Close(std::string_view final_line) {
  if (!open_) return;
  open_ = false;
  // These look-ups need the terminal's description, so they come before delscreen frees it.
  std::string reset = ExpandedCapability("sgr0") + ExpandedCapability("cnorm");
  if (mouse_on_) reset += kMouseOff;
  if (shape_settable_) reset += kCursorReset;
  WriteAll(reset);
  endwin();
  delscreen(terminal_);
  terminal_ = nullptr;
  // TCSADRAIN lets the output already written reach the terminal before the modes change.
  tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_termios_);
  terminal_signals::Restore();
  // Written after endwin has left the alternate screen, so that the line stays visible to the
  // user.
  if (!final_line.empty()) WriteAll(final_line);
}

uint64_t NcursesTerminal::NowMs() {
  // Counted from this object's construction on a steady clock, so setting the system's time cannot
  // stretch or cut short a wait.
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - start_)
                                   .count());
}

// --- Drawing -------------------------------------------------------------------------

Rendition NcursesTerminal::RenditionOf(uint8_t attr) const {
  const int fg = ForegroundOf(attr);
  // Backgrounds keep eight colours: 9 is drawn as 1.
  const int bg = BackgroundOf(attr) & 7;
  Rendition rendition;
  switch (colour_mode_) {
    case ColourMode::Sixteen:
      rendition.foreground = AnsiColour(fg);
      rendition.background = AnsiColour(bg);
      break;
    case ColourMode::Eight:
      rendition.foreground = AnsiColour(fg & 7);
      rendition.background = AnsiColour(bg);
      // Bright colours become the plain one in bold: 14 is sent as AnsiColour(6), which is 3, with
      // bold.
      rendition.bold = fg >= 8;
      break;
    case ColourMode::Mono:
      // Light grey backgrounds (input fields, labels, the title's windows) in reverse,
      // coloured text on them (labels) underlined too; blue backgrounds (key boxes)
      // underlined; bright text bold.
      if (bg == 7) {
        rendition.reverse = true;
        // Black, grey and their bright forms (0, 7, 8 and 15) stay without underline; 4 or 12 on
        // grey gets it.
        rendition.underline = (fg & 7) != 0 && (fg & 7) != 7;
      } else if (bg == 1) {
        rendition.underline = true;
      }
      rendition.bold = fg >= 8;
      break;
  }
  return rendition;
}

Picture NcursesTerminal::Blank() const {
  // Light grey on black. On a terminal larger than 80 by 25, the cells right of and below the
  // program's screen keep this look.
  return Picture(columns_, rows_, OutCell{' ', RenditionOf(Attr(7, 0))});
}

void NcursesTerminal::Draw() {
  Picture picture = Blank();
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = screen_.At(column, row);
      // The model counts from one and takes the column first; the picture counts from zero and
      // takes the row first.
      OutCell& out = picture.At(row - 1, column - 1);
      out = glyphs_[cell.ch];
      // Setting the colours replaces the whole rendition, which would lose the glyph's
      // line-drawing flag and show box lines as letters.
      const bool line_drawing = out.rendition.line_drawing;
      out.rendition = RenditionOf(cell.attr);
      out.rendition.line_drawing = line_drawing;
    }
  }
  const Cursor& cursor = screen_.cursor();
  picture.cursor_visible = cursor.shape != CursorShape::Hidden;
  picture.cursor_row = cursor.row - 1;
  picture.cursor_column = cursor.column - 1;
  std::string bytes = writer_->Update(picture);
  // Sent only while the cursor is visible and its shape differs from the last one sent, so an
  // unchanged cursor costs no bytes.
  if (picture.cursor_visible && shape_settable_ && cursor.shape != shape_sent_) {
    bytes += cursor.shape == CursorShape::Underline ? kCursorUnderline : kCursorBlock;
    shape_sent_ = cursor.shape;
  }
  // The mouse is asked for with the first real picture, so a notice about the window's size before
  // it does not turn it on.
  if (mouse_ && !mouse_on_) {
    bytes += kMouseOn;
    mouse_on_ = true;
  }
  WriteAll(bytes);
}

void NcursesTerminal::ShowSizeNotice() {
  Picture picture = Blank();
  const std::string size = "(now " + std::to_string(columns_) + " x " + std::to_string(rows_) + ")";
  const std::string lines[] = {"Please make this window larger:", "Telvora needs 80 x 25.", size};
  // Both loops stop at the terminal's edge, so a window of a few cells shows as much of the text
  // as fits and nothing is written outside the picture.
  for (int row = 0; row < 3 && row < rows_; ++row) {
    for (int column = 0; column < columns_ && column < static_cast<int>(lines[row].size());
         ++column) {
      picture.At(row, column).ch = static_cast<uint8_t>(lines[row][column]);
    }
  }
  WriteAll(writer_->Update(picture));
}

void NcursesTerminal::Present() {
  // Each pass waits without limit for input or a signal, then shows the notice again with the
  // current size. Keys typed meanwhile are queued, not lost. A hang-up also ends the loop, or the
  // program could never leave it.
  while (TooSmall() && !hangup_) {
    ShowSizeNotice();
    Pump(-1);
  }
  redraw_needed_ = false;
  if (!hangup_) Draw();
}

// --- Input ---------------------------------------------------------------------------

void NcursesTerminal::HandleResize() {
  struct winsize size = {};
  // Some terminals report a size of zero; the last known size then stands.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
    resize_term(rows_, columns_);  // so that ncurses leaves the screen right at the end
  }
  writer_->Invalidate();  // the terminal may have moved things: send the whole screen again
  redraw_needed_ = true;
}

void NcursesTerminal::Pump(int wait_ms) {
  const int decoder_wait = decoder_.WaitMs(NowMs());
  // The decoder may need another look before the caller's wait is over, and a negative value means
  // it does not. With a wait of 500 and a decoder wait of 50, poll gets 50. Pump can therefore
  // return early with nothing, and its callers loop until their own deadline.
  if (decoder_wait >= 0 && (wait_ms < 0 || decoder_wait < wait_ms)) wait_ms = decoder_wait;
  // The wake descriptor comes first so that a count of 1 leaves out standard input once it has
  // closed.
  pollfd fds[2] = {{terminal_signals::WakeDescriptor(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  const nfds_t count = input_open_ ? 2 : 1;
  // After a failed poll, such as one interrupted by a signal, revents cannot be relied on. The
  // signal checks below still run.
  if (poll(fds, count, wait_ms) < 0) fds[0].revents = fds[1].revents = 0;
  // Emptied before the signal flags are read, so that a signal arriving in between wakes the next
  // poll.
  if (fds[0].revents & POLLIN) terminal_signals::Drain();
  if (terminal_signals::HangupArrived()) hangup_ = true;
  if (terminal_signals::TakeResize()) HandleResize();
  if (input_open_ && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
    char buffer[4096];
    // One read takes at most 4096 bytes; the rest of a long paste stays with the terminal for the
    // next Pump.
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
      decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)), NowMs());
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      // Left open, the dead descriptor would make poll return at once every time and the waits
      // would spin.
      input_open_ = false;  // the terminal has gone away
      hangup_ = true;
    }
  }
  while (std::optional<InputEvent> event = decoder_.Next(NowMs())) events_.push_back(*event);
}

void NcursesTerminal::Take(const InputEvent& event) {
  // The pointer follows the events the program has consumed, not those just arrived, so Pointer
  // agrees with what the program has seen.
  if (event.kind == EventKind::MouseMove) pointer_ = PointerPosition{event.column, event.row};
}

bool NcursesTerminal::WaitUntil(int timeout_ms, const std::function<bool()>& ready) {
  Present();
  // Taken after Present, so time spent on the size notice does not use up the timeout.
  const uint64_t deadline = NowMs() + static_cast<uint64_t>(timeout_ms < 0 ? 0 : timeout_ms);
  for (;;) {
    // Looks at what is there already before testing the time, so even a timeout of 0 finds waiting
    // input.
    Pump(0);
    if (ready()) return true;
    const uint64_t now = NowMs();
    if (timeout_ms >= 0 && now >= deadline) return false;
    // Gives only the time left: with a deadline of 1200 and a wake-up at 1150, the next wait is
    // 50. The test above has returned by the deadline, so the unsigned subtraction cannot wrap.
    Pump(timeout_ms < 0 ? -1 : static_cast<int>(deadline - now));
    if (redraw_needed_) Present();
  }
}

std::optional<InputEvent> NcursesTerminal::NextEvent(int timeout_ms) {
  if (!WaitUntil(timeout_ms, [this] { return hangup_ || !events_.empty(); })) return std::nullopt;
  // A hang-up goes before queued events, and each later call gives it again.
  if (hangup_) return InputEvent::Hang();
  const InputEvent event = events_.front();
  events_.pop_front();
  Take(event);
  return event;
}

bool NcursesTerminal::KeyPending(int timeout_ms) {
  return WaitUntil(timeout_ms, [this] {
    // The test itself consumes: mouse events ahead of the first key are thrown away and NextEvent
    // will not give them, though moves among them still update the pointer.
    while (!events_.empty() && events_.front().IsMouse()) {
      Take(events_.front());
      events_.pop_front();
    }
    return hangup_ || !events_.empty();  // after a hang-up the next NextEvent gives it
  });
}

void NcursesTerminal::DropPendingPresses(uint8_t button) {
  Pump(0);
  // Matching presses go wherever they stand in the queue; keys, moves and other buttons keep their
  // order. Moves are never erased here, so the pointer needs no update.
  std::erase_if(events_, [button](const InputEvent& event) {
    return event.kind == EventKind::MouseButton && event.code == button;
  });
}

void NcursesTerminal::Sleep(int ms) {
  Present();
  const uint64_t deadline = NowMs() + static_cast<uint64_t>(ms < 0 ? 0 : ms);
  // Input arriving during the pause is queued for later. A resize is redrawn at once, and zero or
  // a negative time just presents the screen.
  for (uint64_t now = NowMs(); now < deadline && !hangup_; now = NowMs()) {
    Pump(static_cast<int>(deadline - now));
    if (redraw_needed_) Present();
  }
}

}  // namespace

std::unique_ptr<TerminalHost> TerminalHost::Open(ScreenModel& screen, Printer& printer,
                                                 std::string* error) {
  auto terminal = std::make_unique<NcursesTerminal>(screen, printer);
  // The error pointer must not be null, as Start writes through it. After a failure the terminal
  // is already restored, and the destructor finds nothing open.
  if (!terminal->Start(error)) return nullptr;
  return terminal;
}

}  // namespace telvora
