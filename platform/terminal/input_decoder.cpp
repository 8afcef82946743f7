#include "platform/terminal/input_decoder.h"

#include <array>
#include <vector>

#include "screen/cp437.h"

namespace telvora {
namespace {

constexpr char kEsc = 0x1B;
// A control sequence longer than this is garbage; it is dropped.
constexpr size_t kMaxSequence = 64;

// The keys that arrive as escape sequences, before modifiers are applied.
enum class Key {
  None,
  Up,
  Down,
  Right,
  Left,
  Home,
  End,
  PgUp,
  PgDn,
  Ins,
  Del,
  ShiftTab,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
};

struct Mods {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The xterm modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8).
Mods ModsOf(int parameter) {
  Mods mods;
  if (parameter < 2) return mods;
  const int bits = parameter - 1;
  mods.shift = bits & 1;
  mods.alt = bits & (2 | 8);
  mods.ctrl = bits & 4;
  return mods;
}

std::optional<InputEvent> ScanOf(Key key, Mods mods) {
  if (key == Key::None) return std::nullopt;
  if (key == Key::ShiftTab) return InputEvent::Scan(scan::kShiftTab);
  if (key >= Key::F1 && key <= Key::F10) {
    const int n = static_cast<int>(key) - static_cast<int>(Key::F1);
    const int base = mods.alt     ? scan::kAltF1
                     : mods.ctrl  ? scan::kCtrlF1
                     : mods.shift ? scan::kShiftF1
                                  : scan::kF1;
    return InputEvent::Scan(static_cast<uint8_t>(base + n));
  }
  if (key == Key::F11 || key == Key::F12) {
    const int n = key == Key::F12 ? 1 : 0;
    const int base = mods.alt     ? scan::kAltF11
                     : mods.ctrl  ? scan::kCtrlF11
                     : mods.shift ? scan::kShiftF11
                                  : scan::kF11;
    return InputEvent::Scan(static_cast<uint8_t>(base + n));
  }
  struct Codes {
    Key key;
    uint8_t plain, ctrl, alt;
  };
  static constexpr Codes kCursorKeys[] = {
      {Key::Up, scan::kUp, scan::kCtrlUp, scan::kAltUp},
      {Key::Down, scan::kDown, scan::kCtrlDown, scan::kAltDown},
      {Key::Left, scan::kLeft, scan::kCtrlLeft, scan::kAltLeft},
      {Key::Right, scan::kRight, scan::kCtrlRight, scan::kAltRight},
      {Key::Home, scan::kHome, scan::kCtrlHome, scan::kAltHome},
      {Key::End, scan::kEnd, scan::kCtrlEnd, scan::kAltEnd},
      {Key::PgUp, scan::kPgUp, scan::kCtrlPgUp, scan::kAltPgUp},
      {Key::PgDn, scan::kPgDn, scan::kCtrlPgDn, scan::kAltPgDn},
      {Key::Ins, scan::kIns, scan::kCtrlIns, scan::kAltIns},
      {Key::Del, scan::kDel, scan::kCtrlDel, scan::kAltDel},
  };
  for (const Codes& codes : kCursorKeys) {
    if (codes.key != key) continue;
    // Shift with a cursor key gives the plain key, as on the PC.
    return InputEvent::Scan(mods.alt ? codes.alt : mods.ctrl ? codes.ctrl : codes.plain);
  }
  return std::nullopt;
}

// The key of a final letter (CSI or SS3): arrows, Home, End, F1 to F4, Shift-Tab.
Key KeyOfLetter(char final) {
  switch (final) {
    case 'A':
      return Key::Up;
    case 'B':
      return Key::Down;
    case 'C':
      return Key::Right;
    case 'D':
      return Key::Left;
    case 'H':
      return Key::Home;
    case 'F':
      return Key::End;
    case 'P':
      return Key::F1;
    case 'Q':
      return Key::F2;
    case 'R':
      return Key::F3;
    case 'S':
      return Key::F4;
    case 'Z':
      return Key::ShiftTab;
    default:
      return Key::None;
  }
}

// `ESC [ n ~`: the VT220 numbering that xterm, tmux, screen, rxvt and the Linux console use.
// 25 to 34 are the shifted F3 to F10 of rxvt and the Linux console.
Key KeyOfNumber(int n, Mods* mods) {
  switch (n) {
    case 1:
    case 7:
      return Key::Home;
    case 2:
      return Key::Ins;
    case 3:
      return Key::Del;
    case 4:
    case 8:
      return Key::End;
    case 5:
      return Key::PgUp;
    case 6:
      return Key::PgDn;
    case 11:
      return Key::F1;
    case 12:
      return Key::F2;
    case 13:
      return Key::F3;
    case 14:
      return Key::F4;
    case 15:
      return Key::F5;
    case 17:
      return Key::F6;
    case 18:
      return Key::F7;
    case 19:
      return Key::F8;
    case 20:
      return Key::F9;
    case 21:
      return Key::F10;
    case 23:
      return Key::F11;
    case 24:
      return Key::F12;
    default:
      break;
  }
  static constexpr std::array<std::pair<int, Key>, 8> kShifted = {{
      {25, Key::F3},
      {26, Key::F4},
      {28, Key::F5},
      {29, Key::F6},
      {31, Key::F7},
      {32, Key::F8},
      {33, Key::F9},
      {34, Key::F10},
  }};
  for (const auto& [number, key] : kShifted) {
    if (number == n) {
      mods->shift = true;
      return key;
    }
  }
  return Key::None;
}

// The PC scan code of Alt with a letter or digit key.
std::optional<uint8_t> AltScan(char c) {
  static constexpr std::string_view kTop = "qwertyuiop";     // 16..25
  static constexpr std::string_view kHomeRow = "asdfghjkl";  // 30..38
  static constexpr std::string_view kBottom = "zxcvbnm";     // 44..50
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (size_t i = kTop.find(c); i != std::string_view::npos) return static_cast<uint8_t>(16 + i);
  if (size_t i = kHomeRow.find(c); i != std::string_view::npos) return static_cast<uint8_t>(30 + i);
  if (size_t i = kBottom.find(c); i != std::string_view::npos) return static_cast<uint8_t>(44 + i);
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(scan::kAlt1 + (c - '1'));
  if (c == '0') return static_cast<uint8_t>(scan::kAlt1 + 9);
  if (c == '-') return static_cast<uint8_t>(scan::kAlt1 + 10);
  if (c == '=') return static_cast<uint8_t>(scan::kAlt1 + 11);
  return std::nullopt;
}

// Numeric parameters separated by ';' (an empty one counts as 0). False on anything else.
bool ParseParameters(std::string_view text, std::vector<int>* out) {
  out->assign(1, 0);
  for (char c : text) {
    if (c == ';') {
      out->push_back(0);
    } else if (c >= '0' && c <= '9') {
      int& value = out->back();
      if (value < 100000) value = value * 10 + (c - '0');
    } else {
      return false;
    }
  }
  return true;
}

// Mouse reports: `b` is the xterm button code, column and row from 1.
std::optional<InputEvent> MouseEvent(int b, int column, int row, bool release) {
  if (release || (b & (64 | 128)) || column < 1 || row < 1) return std::nullopt;  // wheel too
  if (b & 32) return InputEvent::Move(column, row);
  switch (b & 3) {
    case 0:
      return InputEvent::Button(kLeftButton, column, row);
    case 2:
      return InputEvent::Button(kRightButton, column, row);
    default:
      return std::nullopt;  // middle button, or a legacy release
  }
}

bool IsFinal(char c) {
  return c >= 0x40 && c <= 0x7E;
}

// A character typed beyond ASCII: its code page 437 character, or Unheld where code page
// 437 has none, or has it only under a control code (the glyphs of 1 to 31 and 127, which
// would act as Enter, Esc, Backspace or the break key). The C1 controls are no typed
// characters: nothing.
std::optional<InputEvent> TypedCharacter(char32_t code_point) {
  if (code_point < 0xA0) return std::nullopt;
  const std::optional<uint8_t> mapped = UnicodeToCp437(code_point);
  if (!mapped || *mapped < 32 || *mapped == 127) return InputEvent::Unheld();
  return InputEvent::Char(*mapped);
}

}  // namespace

void InputDecoder::Feed(std::string_view bytes, uint64_t now_ms) {
  Expire(now_ms);
  if (bytes.empty()) return;
  pending_.append(bytes);
  last_byte_ms_ = now_ms;
  Decode(false);
}

std::optional<InputEvent> InputDecoder::Next(uint64_t now_ms) {
  Expire(now_ms);
  if (ready_.empty()) return std::nullopt;
  const InputEvent event = ready_.front();
  ready_.pop_front();
  return event;
}

int InputDecoder::WaitMs(uint64_t now_ms) const {
  if (pending_.empty()) return -1;
  const uint64_t due = last_byte_ms_ + kEscWaitMs;
  return due > now_ms ? static_cast<int>(due - now_ms) : 0;
}

void InputDecoder::Expire(uint64_t now_ms) {
  if (!pending_.empty() && now_ms >= last_byte_ms_ + kEscWaitMs) Decode(true);
}

void InputDecoder::Decode(bool at_end) {
  while (!pending_.empty()) {
    const Step step = DecodeOne(pending_, at_end);
    if (step.status == Status::NeedMore) return;
    if (step.event) ready_.push_back(*step.event);
    pending_.erase(0, step.length);
  }
}

InputDecoder::Step InputDecoder::DecodeOne(std::string_view s, bool at_end) const {
  const auto c = static_cast<uint8_t>(s[0]);
  if (c == kEsc) return DecodeEscape(s, at_end);
  if (c == 127 || c == 8) return {Status::Done, 1, InputEvent::Char(8)};
  if (c == 0) return {Status::Done, 1, InputEvent::Scan(3)};  // Ctrl-@, as the PC gives it
  if (c < 0x80) return {Status::Done, 1, InputEvent::Char(c)};
  if (utf8_) return DecodeUtf8(s, at_end);
  return {Status::Done, 1, TypedCharacter(c)};  // Latin-1
}

InputDecoder::Step InputDecoder::DecodeEscape(std::string_view s, bool at_end) const {
  const Step lone_esc{Status::Done, 1, InputEvent::Char(27)};
  if (s.size() < 2) return at_end ? lone_esc : NeedMore();
  const char c = s[1];
  if (c == '[') return DecodeCsi(s, 2, false, at_end);
  if (c == 'O') return DecodeSs3(s, 2, false, at_end);
  if (c == kEsc) {
    // ESC ESC [ ... is Alt with a key (rxvt); otherwise the first ESC is an Esc.
    if (s.size() < 3) return at_end ? lone_esc : NeedMore();
    if (s[2] == '[') {
      Step step = DecodeCsi(s, 3, true, at_end);
      if (step.status == Status::Done && step.length <= 3) return lone_esc;
      return step;
    }
    if (s[2] == 'O' && s.size() > 3) return DecodeSs3(s, 3, true, at_end);
    if (s[2] == 'O' && !at_end) return NeedMore();
    return lone_esc;
  }
  if (c == 127) return {Status::Done, 2, InputEvent::Scan(14)};  // Alt-Backspace
  if (std::optional<uint8_t> alt = AltScan(c)) return {Status::Done, 2, InputEvent::Scan(*alt)};
  return lone_esc;  // the next byte is a key of its own
}

InputDecoder::Step InputDecoder::DecodeCsi(std::string_view s, size_t start, bool alt,
                                           bool at_end) const {
  const Step need_more = at_end ? Step{Status::Done, s.size(), std::nullopt} : NeedMore();
  if (s.size() <= start) return need_more;
  // The Linux console's F1 to F5: ESC [ [ A..E.
  if (s[start] == '[') {
    if (s.size() <= start + 1) return need_more;
    const char final = s[start + 1];
    if (!IsFinal(final)) return {Status::Done, start + 1, std::nullopt};
    std::optional<InputEvent> event;
    if (final >= 'A' && final <= 'E') {
      Mods mods;
      mods.alt = alt;
      event = ScanOf(static_cast<Key>(static_cast<int>(Key::F1) + (final - 'A')), mods);
    }
    return {Status::Done, start + 2, event};
  }
  // The legacy mouse report: ESC [ M, then button, column and row, each plus 32.
  if (s[start] == 'M') {
    if (s.size() < start + 4) return need_more;
    const int b = static_cast<uint8_t>(s[start + 1]) - 32;
    const int column = static_cast<uint8_t>(s[start + 2]) - 32;
    const int row = static_cast<uint8_t>(s[start + 3]) - 32;
    const bool release = (b & 3) == 3 && !(b & 32);
    return {Status::Done, start + 4, MouseEvent(b, column, row, release)};
  }
  // Parameter bytes, intermediates, one final byte. rxvt's '$' (Shift) counts as final.
  size_t i = start;
  while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
  while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F && s[i] != '$') ++i;
  if (i == s.size()) {
    return i - start > kMaxSequence ? Step{Status::Done, i, std::nullopt} : need_more;
  }
  const char final = s[i];
  if (!IsFinal(final) && final != '$') return {Status::Done, i, std::nullopt};  // broken
  const Step dropped{Status::Done, i + 1, std::nullopt};
  std::string_view parameters = s.substr(start, i - start);

  if (!parameters.empty() && parameters[0] == '<') {  // SGR mouse report
    if (final != 'M' && final != 'm') return dropped;
    std::vector<int> values;
    if (!ParseParameters(parameters.substr(1), &values) || values.size() != 3) return dropped;
    return {Status::Done, i + 1, MouseEvent(values[0], values[1], values[2], final == 'm')};
  }
  std::vector<int> values;
  if (!ParseParameters(parameters, &values)) return dropped;  // private or intermediate forms
  const bool has_modifier = values.size() >= 2;
  Mods mods = ModsOf(has_modifier ? values[1] : 1);
  mods.alt = mods.alt || alt;

  Key key = Key::None;
  switch (final) {
    case '~':
      key = KeyOfNumber(values[0], &mods);
      break;
    case '^':  // rxvt: Ctrl
      key = KeyOfNumber(values[0], &mods);
      mods.ctrl = true;
      break;
    case '$':  // rxvt: Shift
      key = KeyOfNumber(values[0], &mods);
      mods.shift = true;
      break;
    case '@':  // rxvt: Ctrl and Shift
      key = KeyOfNumber(values[0], &mods);
      mods.ctrl = mods.shift = true;
      break;
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt: Shift with an arrow
      key = KeyOfLetter(static_cast<char>(final - 'a' + 'A'));
      mods.shift = true;
      break;
    default:
      key = KeyOfLetter(final);
      break;
  }
  return {Status::Done, i + 1, ScanOf(key, mods)};
}

InputDecoder::Step InputDecoder::DecodeSs3(std::string_view s, size_t start, bool alt,
                                           bool at_end) const {
  // ESC O alone is Alt-O once its time is up.
  if (s.size() <= start) {
    if (!at_end) return NeedMore();
    if (alt) return {Status::Done, 1, InputEvent::Char(27)};
    return {Status::Done, start, InputEvent::Scan(*AltScan('o'))};
  }
  size_t i = start;
  while (i < s.size() && s[i] >= '0' && s[i] <= ';') ++i;
  if (i == s.size()) {
    const bool drop = at_end || i - start > kMaxSequence;
    return drop ? Step{Status::Done, i, std::nullopt} : NeedMore();
  }
  const char final = s[i];
  if (!IsFinal(final)) {
    if (i == start && !alt) return {Status::Done, start, InputEvent::Scan(*AltScan('o'))};
    return {Status::Done, i, std::nullopt};
  }
  std::vector<int> values;
  ParseParameters(s.substr(start, i - start), &values);
  // Old xterms put the modifier alone (ESC O 2 P); newer ones after "1;".
  Mods mods = ModsOf(values.back());
  mods.alt = mods.alt || alt;
  Key key = KeyOfLetter(final);
  if (final >= 'a' && final <= 'd') {  // rxvt: Ctrl with an arrow
    key = KeyOfLetter(static_cast<char>(final - 'a' + 'A'));
    mods.ctrl = true;
  }
  if (final == 'M') return {Status::Done, i + 1, InputEvent::Char(13)};  // keypad Enter
  return {Status::Done, i + 1, ScanOf(key, mods)};
}

InputDecoder::Step InputDecoder::DecodeUtf8(std::string_view s, bool at_end) const {
  const Utf8Char ch = DecodeUtf8Char(s);
  switch (ch.status) {
    case Utf8Char::Status::Truncated:
      return at_end ? Step{Status::Done, ch.length, std::nullopt} : NeedMore();
    case Utf8Char::Status::Invalid:
      return {Status::Done, ch.length, std::nullopt};  // broken: keep what follows
    case Utf8Char::Status::Valid:
      break;
  }
  return {Status::Done, ch.length, TypedCharacter(ch.code_point)};
}

}  // namespace telvora
