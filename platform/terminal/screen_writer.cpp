#include "platform/terminal/screen_writer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "screen/cp437.h"

namespace telvora {
namespace {

// Cells at most this far right of the cursor may be reached by writing them again.
constexpr int kMaxRewrite = 16;
// One-step movements are repeated at most this often.
constexpr int kMaxSteps = 8;

Rendition WithoutLineDrawing(Rendition rendition) {
  rendition.line_drawing = false;
  return rendition;
}

// A blank without reverse video or an underline shows its background alone: its foreground
// and boldness are free.
bool PlainBlank(const OutCell& cell) {
  return cell.ch == ' ' && !cell.rendition.reverse && !cell.rendition.underline;
}
bool PlainBlank(const Rendition& rendition) {
  return PlainBlank(OutCell{' ', rendition});
}

// The same cell: compared as bytes, since they have no padding (the commonest case while
// the cells are scanned for those that changed).
static_assert(sizeof(OutCell) == 16 && std::has_unique_object_representations_v<OutCell>);
inline bool Equal(const OutCell& a, const OutCell& b) {
  return std::memcmp(&a, &b, sizeof(OutCell)) == 0;
}

// Whether two cells look the same on the terminal.
inline bool LooksSame(const OutCell& a, const OutCell& b) {
  if (Equal(a, b)) return true;
  if (PlainBlank(a) && PlainBlank(b)) return a.rendition.background == b.rendition.background;
  return false;
}

// The parameters of a select-graphic-rendition sequence (ESC [ params m) at `at`, and its
// length; no length where there is none.
size_t SgrAt(const std::string& text, size_t at, std::string* parameters) {
  if (text.compare(at, 2, "\x1b[") != 0) return 0;
  size_t end = at + 2;
  while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == ';')) ++end;
  if (end >= text.size() || text[end] != 'm') return 0;
  *parameters = text.substr(at + 2, end - at - 2);
  return end + 1 - at;
}

// Consecutive rendition sequences as one: ESC[m ESC[1m ESC[31m becomes ESC[0;1;31m.
std::string JoinSgr(const std::string& codes) {
  std::string out;
  bool pending = false;  // rendition parameters are gathered in `joined`
  std::string joined;
  auto flush = [&] {
    if (pending) out += "\x1b[" + joined + "m";
    pending = false;
  };
  for (size_t i = 0; i < codes.size();) {
    std::string parameters;
    if (const size_t length = SgrAt(codes, i, &parameters)) {
      if (pending) {
        if (joined.empty()) joined = "0";
        joined += ";" + (parameters.empty() ? std::string("0") : parameters);
      } else {
        joined = parameters;
        pending = true;
      }
      i += length;
    } else {
      flush();
      out.push_back(codes[i++]);
    }
  }
  flush();
  return out;
}

// A rendition's colours and its attributes, as their bytes.
static_assert(sizeof(Rendition) == 12 && std::has_unique_object_representations_v<Rendition>);
uint64_t ColoursOf(const Rendition& rendition) {
  uint64_t colours;
  std::memcpy(&colours, &rendition, sizeof colours);
  return colours;
}
uint64_t AttributesOf(const Rendition& rendition) {
  uint32_t attributes;
  std::memcpy(&attributes, reinterpret_cast<const char*>(&rendition) + 8, sizeof attributes);
  return attributes;
}

inline bool SameRendition(const Rendition& a, const Rendition& b) {
  return std::memcmp(&a, &b, sizeof(Rendition)) == 0;
}

// Whether a row holds cells left for the second pass.
bool AnyDeferred(const Picture& picture, const std::vector<uint8_t>& deferred, int row) {
  const size_t start = static_cast<size_t>(row) * picture.width;
  return std::memchr(&deferred[start], 1, picture.width) != nullptr;
}

size_t Utf8Length(char32_t ch) {
  return ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
}

}  // namespace

// The bytes an update writes, or, while tries are weighed, only how many they would be.
class ScreenWriter::Output {
 public:
  explicit Output(std::string* bytes) : bytes_(bytes) {}

  size_t size() const { return size_; }
  void Add(const std::string& code) {
    size_ += code.size();
    if (bytes_ != nullptr) bytes_->append(code);
  }
  void Add(const Way& way);
  void Skip(size_t bytes) { size_ += bytes; }  // counted only
  void Glyph(char32_t ch, bool utf8) {
    if (!utf8) {
      ++size_;
      if (bytes_ != nullptr) bytes_->push_back(static_cast<char>(ch));
    } else if (bytes_ != nullptr) {
      const size_t before = bytes_->size();
      AppendUtf8(ch, bytes_);
      size_ += bytes_->size() - before;
    } else {
      size_ += Utf8Length(ch);
    }
  }

 private:
  std::string* bytes_;  // null: counted only
  size_t size_ = 0;
};

// A movement of the cursor: at most three codes, each sent a number of times.
struct ScreenWriter::Way {
  struct Piece {
    const std::string* code;
    int times;
  };
  Piece pieces[3];
  int count = 0;
  size_t size = 0;

  Way& Then(const std::string& code, int times = 1) {
    times = std::max(times, 0);  // a place left of the picture: no steps at all
    pieces[count++] = {&code, times};
    size += code.size() * static_cast<size_t>(times);
    return *this;
  }
  Way& Then(const Way& after) {
    for (int i = 0; i < after.count; ++i) Then(*after.pieces[i].code, after.pieces[i].times);
    return *this;
  }
};

void ScreenWriter::Output::Add(const Way& way) {
  for (int i = 0; i < way.count; ++i) {
    for (int k = 0; k < way.pieces[i].times; ++k) Add(*way.pieces[i].code);
  }
}

ScreenWriter::ScreenWriter(TerminalCodes codes)
    : codes_(std::move(codes)),
      move_(codes_.move),
      column_(codes_.column),
      row_(codes_.row),
      right_(codes_.right),
      left_(codes_.left),
      up_(codes_.up),
      down_(codes_.down),
      erase_(codes_.erase),
      repeat_(codes_.repeat),
      foreground_(codes_.foreground),
      background_(codes_.background) {}

size_t ScreenWriter::ChangeHash::operator()(const ChangeKey& key) const {
  return (key.from_colours * 0x9E3779B97F4A7C15ULL ^ key.from_rest * 0xC2B2AE3D27D4EB4FULL ^
          key.to_colours * 0x165667B19E3779F9ULL ^ key.to_rest * 0x27D4EB2F165667C5ULL) *
         0xFF51AFD7ED558CCDULL;
}

ScreenWriter::ChangeKey ScreenWriter::KeyOf(const Modes& from, const Rendition& to) {
  const Rendition known = from.rendition.value_or(Rendition{});
  const uint64_t line_drawing = from.line_drawing ? 1 + *from.line_drawing : 0;
  return ChangeKey{
      ColoursOf(known),
      AttributesOf(known) | uint64_t{from.rendition.has_value()} << 32 | line_drawing << 40,
      ColoursOf(to), AttributesOf(to)};
}

bool ScreenWriter::Erasable(const Rendition& rendition) const {
  // Erased cells take the background alone (where the terminal erases in colour), never
  // reverse video or an underline.
  if (rendition.reverse || rendition.underline) return false;
  return codes_.erase_in_colour || rendition.background < 0;
}

void ScreenWriter::Restore() {
  for (auto it = overwritten_.rbegin(); it != overwritten_.rend(); ++it) {
    shown_.cells[it->index] = it->cell;
  }
  overwritten_.clear();
}

const std::string& ScreenWriter::RenditionCodes(const Rendition& wanted, Modes* modes) {
  static const std::string kNothing;
  const std::optional<Rendition>& now_known = modes->rendition;
  // Nothing to change, the commonest case while a run is written and tries are weighed.
  if (now_known && *now_known == WithoutLineDrawing(wanted) &&
      (codes_.line_drawing_on.empty() || modes->line_drawing == wanted.line_drawing)) {
    return kNothing;
  }
  const ChangeKey key = KeyOf(*modes, wanted);
  RecentChange& recent =
      recent_changes_[ChangeHash()(key) >> (64 - kRecentBits) & ((1 << kRecentBits) - 1)];
  if (recent.change == nullptr || !(recent.key == key)) {
    const auto [at, fresh] = changes_.try_emplace(key);
    if (fresh) at->second = WorkOutChange(wanted, *modes);
    recent = {key, &at->second};
  }
  *modes = recent.change->after;
  return recent.change->codes;
}

ScreenWriter::Change ScreenWriter::WorkOutChange(const Rendition& wanted, Modes modes) const {
  const std::optional<Rendition>& now_known = modes.rendition;
  std::string out;
  // Attributes are switched off only by the reset, which also drops the colours.
  const bool reset = !now_known || (now_known->bold && !wanted.bold) ||
                     (now_known->reverse && !wanted.reverse) ||
                     (now_known->underline && !wanted.underline) ||
                     (wanted.foreground < 0 && now_known->foreground >= 0) ||
                     (wanted.background < 0 && now_known->background >= 0);
  if (reset) {
    // The reset may select the normal character set too; where it holds the code for it,
    // it does, and that part is left out where the normal set is known to be selected.
    std::string codes = codes_.reset;
    const size_t normal_set =
        codes_.line_drawing_off.empty() ? std::string::npos : codes.find(codes_.line_drawing_off);
    if (normal_set != std::string::npos && modes.line_drawing == false) {
      codes.erase(normal_set, codes_.line_drawing_off.size());
    }
    out += codes;
    modes.rendition = Rendition{};
    if (normal_set == std::string::npos) {
      modes.line_drawing.reset();
    } else {
      modes.line_drawing = false;
    }
  }
  Rendition& now = *modes.rendition;
  if (wanted.bold && !now.bold) out += codes_.bold;
  if (wanted.reverse && !now.reverse) out += codes_.reverse;
  if (wanted.underline && !now.underline) out += codes_.underline;
  if (wanted.foreground >= 0 && wanted.foreground != now.foreground && codes_.foreground) {
    out += codes_.foreground(wanted.foreground);
  }
  if (wanted.background >= 0 && wanted.background != now.background && codes_.background) {
    out += codes_.background(wanted.background);
  }
  now = WithoutLineDrawing(wanted);
  if (!codes_.line_drawing_on.empty() && modes.line_drawing != wanted.line_drawing) {
    out += wanted.line_drawing ? codes_.line_drawing_on : codes_.line_drawing_off;
    modes.line_drawing = wanted.line_drawing;
  }
  return Change{JoinSgr(out), modes};
}

ScreenWriter::Way ScreenWriter::Movement(int row, int column) {
  const bool home = row == 0 && column == 0 && !codes_.home.empty();
  // The absolute move, or home where that is shorter.
  auto absolute = [&] {
    Way best;
    if (move_) best.Then(move_(row, column));
    if (home && codes_.home.size() < best.size) best = Way().Then(codes_.home);
    return best;
  };
  if (!pen_.cursor_known) return absolute();
  if (row == pen_.cursor_row && column == pen_.cursor_column) return Way();

  // The ways along the column and along the row, each at most two codes; the pair of them
  // shortest of all, the first of equals.
  Way vertical[3], horizontal[5];
  int verticals = 0, horizontals = 0;
  if (row == pen_.cursor_row) {
    vertical[verticals++] = Way();
  } else {
    Relative(row - pen_.cursor_row, down_, up_, codes_.down1, codes_.up1, vertical, &verticals);
    if (row_) vertical[verticals++] = Way().Then(row_(row));
  }
  if (column == pen_.cursor_column) {
    horizontal[horizontals++] = Way();
  } else {
    Relative(column - pen_.cursor_column, right_, left_, codes_.right1, codes_.left1, horizontal,
             &horizontals);
    const std::string& cr = codes_.carriage_return;
    if (!cr.empty() && column == 0) {
      horizontal[horizontals++] = Way().Then(cr);
    } else if (!cr.empty()) {
      if (right_) horizontal[horizontals++] = Way().Then(cr).Then(right_(column));
      if (!codes_.right1.empty() && column <= kMaxSteps) {
        horizontal[horizontals++] = Way().Then(cr).Then(codes_.right1, column);
      }
    }
    if (column_) horizontal[horizontals++] = Way().Then(column_(column));
  }
  int best_v = -1, best_h = -1;
  size_t pair_size = std::numeric_limits<size_t>::max();
  for (int v = 0; v < verticals; ++v) {
    for (int h = 0; h < horizontals; ++h) {
      if (vertical[v].size + horizontal[h].size < pair_size) {
        pair_size = vertical[v].size + horizontal[h].size;
        best_v = v;
        best_h = h;
      }
    }
  }
  // The absolute move wins a tie; it is made only where it could win, so that a jump along a
  // row costs no terminal string for a place it will not use.
  if (best_v >= 0 && move_ && pair_size < codes_.move_least) {
    if (home && codes_.home.size() <= pair_size) return Way().Then(codes_.home);
    return vertical[best_v].Then(horizontal[best_h]);
  }
  const Way best = absolute();
  if (best_v < 0 || pair_size >= best.size) return best;
  return vertical[best_v].Then(horizontal[best_h]);
}

void ScreenWriter::Relative(int n, NumberCode& forward, NumberCode& back,
                            const std::string& forward1, const std::string& back1, Way* ways,
                            int* count) {
  NumberCode& many = n > 0 ? forward : back;
  const std::string& one = n > 0 ? forward1 : back1;
  const int steps = n > 0 ? n : -n;
  if (many) ways[(*count)++] = Way().Then(many(steps));
  if (!one.empty() && steps <= kMaxSteps) ways[(*count)++] = Way().Then(one, steps);
}

int ScreenWriter::Rewrite(int column, const Rendition& rendition, size_t limit, Modes* modes,
                          Rendition* used, Output* out) {
  const int row = pen_.cursor_row;
  int done = 0;
  for (int k = pen_.cursor_column; k < column && out->size() <= limit; ++k) {
    const OutCell& cell = shown_.At(row, k);
    Rendition use = cell.rendition;
    if (PlainBlank(cell) && modes->rendition && PlainBlank(*modes->rendition) &&
        modes->rendition->background == cell.rendition.background) {
      use = *modes->rendition;  // a blank goes out in the colours there are
      use.line_drawing = modes->line_drawing.value_or(false);
    }
    out->Add(RenditionCodes(use, modes));
    out->Glyph(cell.ch, codes_.utf8);
    used[done++] = use;
  }
  out->Add(RenditionCodes(rendition, modes));
  return done;
}

void ScreenWriter::Reach(int row, int column, const Rendition& rendition, bool place, Output* out) {
  // Placing the cursor needs it there; for writing it is enough that the next character
  // lands there.
  const bool there = (place ? pen_.cursor_known : pen_.next_known) && pen_.cursor_row == row &&
                     pen_.cursor_column == column;
  Modes moved = pen_.modes;
  const Way way = there ? Way() : Movement(row, column);
  const std::string& codes = RenditionCodes(rendition, &moved);
  const size_t best = way.size + codes.size();
  // The cells in between are already right: writing them again may be shorter, and on a
  // tie it is taken too (the same bytes). Weighed first by the count alone.
  const int gap = column - pen_.cursor_column;
  bool again = false;
  // (A cursor placed left of the picture has no cells in between to write.)
  if (!there && pen_.next_known && row == pen_.cursor_row && gap > 0 && gap <= kMaxRewrite &&
      row < shown_.height && column <= shown_.width && pen_.cursor_column >= 0) {
    Modes written = pen_.modes;
    Rendition used[kMaxRewrite];
    Output count(nullptr);
    again = Rewrite(column, rendition, best, &written, used, &count) == gap && count.size() <= best;
  }
  if (again) {
    Rendition used[kMaxRewrite];
    Rewrite(column, rendition, std::string::npos, &pen_.modes, used, out);
    for (int k = 0; k < gap; ++k) Overwrite(row, pen_.cursor_column + k).rendition = used[k];
  } else {
    out->Add(way);
    out->Add(codes);
    pen_.modes = moved;
  }
  if (!there) pen_.cursor_known = true;
  pen_.next_known = true;
  pen_.cursor_row = row;
  pen_.cursor_column = column;
}

int ScreenWriter::EraseBlanks(const Picture& picture, const OutCell* cells, int row, int column,
                              const Rendition& rendition, Output* out) {
  const OutCell blank{' ', rendition};
  if (!PlainBlank(cells[column])) return 0;
  if (!pen_.cursor_known || !Erasable(rendition)) return 0;
  int end = column;
  int last_changed = column;
  while (end < picture.width && LooksSame(cells[end], blank)) {
    if (!LooksSame(shown_.At(row, end), blank)) last_changed = end;
    ++end;
  }
  const int count = last_changed - column + 1;
  const std::string* best = nullptr;
  size_t best_cost = static_cast<size_t>(count);  // writing the blanks
  if (end == picture.width && !codes_.erase_line.empty() && codes_.erase_line.size() < best_cost) {
    best = &codes_.erase_line;
    best_cost = best->size();
  }
  if (erase_) {
    // Erasing leaves the cursor where it is; writing would have moved it past the blanks.
    const std::string& code = erase_(count);
    size_t cost = code.size();
    if (column + count < picture.width && cost < best_cost) {
      cost += Movement(row, column + count).size;
    }
    if (cost < best_cost) {
      best = &code;
      best_cost = cost;
    }
  }
  if (best == nullptr || best->empty()) return 0;
  out->Add(*best);
  for (int k = column; k < column + count; ++k) Overwrite(row, k) = blank;
  return count;
}

Rendition ScreenWriter::BlankRendition(const Picture& picture, const OutCell* cells, int row,
                                       int column) {
  constexpr int kLookAhead = 8;
  const Rendition& wanted = cells[column].rendition;
  // The next cell to be written on the row that is not a blank, if it comes soon.
  std::optional<Rendition> next;
  for (int k = column + 1; k < picture.width && k <= column + kLookAhead; ++k) {
    const OutCell& cell = cells[k];
    if (PlainBlank(cell) || LooksSame(cell, shown_.At(row, k))) continue;
    next = cell.rendition;
    break;
  }
  Rendition candidates[3] = {wanted};
  int count = 1;
  if (pen_.modes.rendition && PlainBlank(*pen_.modes.rendition)) {
    Rendition now = *pen_.modes.rendition;
    now.line_drawing = pen_.modes.line_drawing.value_or(false);
    if (now.background == wanted.background) {
      candidates[count++] = now;
    } else if (wanted.background >= 0) {
      now.background = wanted.background;
      candidates[count++] = now;
    }
  }
  if (next && PlainBlank(*next) && next->background == wanted.background) {
    candidates[count++] = *next;
  }
  Rendition best = wanted;
  size_t best_cost = std::string::npos;
  for (int i = 0; i < count; ++i) {
    Modes modes = pen_.modes;
    size_t cost = RenditionCodes(candidates[i], &modes).size();
    if (next) cost += RenditionCodes(*next, &modes).size();
    if (cost < best_cost) {
      best = candidates[i];
      best_cost = cost;
    }
  }
  return best;
}

void ScreenWriter::Advance(int row, int column) {
  if (column + 1 < shown_.width) {
    pen_.next_known = pen_.cursor_known = true;
    pen_.cursor_row = row;
    pen_.cursor_column = column + 1;
    return;
  }
  // At the right margin terminals differ in where the cursor is; with automatic margins the
  // next character goes to the start of the next row all the same.
  pen_.cursor_known = false;
  pen_.next_known = codes_.auto_margins && row + 1 < shown_.height;
  pen_.cursor_row = row + 1;
  pen_.cursor_column = 0;
}

std::string ScreenWriter::Clear(const Picture& picture) {
  // Clear in the commonest rendition where clearing fills in colour; then only the cells
  // that differ from it need sending.
  std::vector<std::pair<Rendition, int>> counts;
  size_t last = 0;  // blanks come in runs: the kind of the last one first
  for (const OutCell& cell : picture.cells) {
    if (cell.ch != ' ') continue;
    if (last < counts.size() && SameRendition(counts[last].first, cell.rendition)) {
      ++counts[last].second;
      continue;
    }
    last = 0;
    while (last < counts.size() && !SameRendition(counts[last].first, cell.rendition)) ++last;
    if (last == counts.size()) {
      counts.emplace_back(cell.rendition, 1);
    } else {
      ++counts[last].second;
    }
  }
  Rendition fill;
  if (codes_.erase_in_colour && !counts.empty()) {
    auto best = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it) {
      if (it->second > best->second) best = it;
    }
    if (!best->first.reverse && !best->first.underline) fill = WithoutLineDrawing(best->first);
  }
  std::string out = RenditionCodes(fill, &pen_.modes) + codes_.clear;
  shown_.width = picture.width;
  shown_.height = picture.height;
  shown_.cells.assign(picture.cells.size(), OutCell{' ', fill});
  pen_.next_known = pen_.cursor_known = true;
  pen_.cursor_row = pen_.cursor_column = 0;
  full_ = false;
  return out;
}

void ScreenWriter::Islands(const Picture& picture) {
  constexpr int kLongest = 8;
  constexpr size_t kKinds = 8;
  std::vector<std::pair<Rendition, std::vector<int>>> kinds;
  for (int row = 0; row < picture.height; ++row) {
    const OutCell* cells = &picture.cells[static_cast<size_t>(row) * picture.width];
    const OutCell* shown = &shown_.cells[static_cast<size_t>(row) * picture.width];
    for (int column = 0, end = 0; column < picture.width; column = end) {
      const Rendition& rendition = cells[column].rendition;
      for (end = column + 1;
           end < picture.width && SameRendition(cells[end].rendition, rendition);) {
        ++end;
      }
      if (end - column > kLongest) continue;
      bool changed = false;
      for (int k = column; k < end && !changed; ++k) changed = !LooksSame(cells[k], shown[k]);
      if (!changed) continue;
      auto kind = kinds.begin();
      while (kind != kinds.end() && !(kind->first == rendition)) ++kind;
      if (kind == kinds.end()) kind = kinds.insert(kinds.end(), {rendition, {}});
      for (int k = column; k < end; ++k) kind->second.push_back(row * picture.width + k);
    }
  }
  std::stable_sort(kinds.begin(), kinds.end(),
                   [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
  islands_.clear();
  for (auto& kind : kinds) {
    if (islands_.size() == kKinds) break;
    islands_.push_back(std::move(kind.second));
  }
}

const OutCell* ScreenWriter::FirstPassRow(const Picture& picture,
                                          const std::vector<uint8_t>& deferred, int row) {
  if (!AnyDeferred(picture, deferred, row)) return RowOf(picture, row);
  const size_t start = static_cast<size_t>(row) * picture.width;
  first_row_.assign(picture.cells.begin() + start, picture.cells.begin() + start + picture.width);
  for (int column = 0; column < picture.width; ++column) {
    if (!deferred[start + column]) continue;
    const bool after_written =
        column > 0 && !LooksSame(first_row_[column - 1], shown_.At(row, column - 1));
    first_row_[column] =
        after_written ? OutCell{' ', first_row_[column - 1].rendition} : shown_.At(row, column);
  }
  return first_row_.data();
}

int ScreenWriter::RepeatRun(const Picture& picture, const OutCell* cells, int row, int column,
                            Output* out) {
  const OutCell cell = shown_.At(row, column);
  // Only ASCII is repeated: terminals that take rep for a character of several bytes
  // (tmux 3.3 among them) repeat nothing, and all after it would stand too far left.
  if (!repeat_ || cell.rendition.line_drawing || cell.ch >= 0x80) return column;
  const bool last_row = row == picture.height - 1;
  const int limit = last_row && !codes_.last_cell_safe ? picture.width - 1 : picture.width;
  int last_changed = column;
  for (int end = column + 1; end < limit && LooksSame(cells[end], cell); ++end) {
    if (!LooksSame(shown_.At(row, end), cell)) last_changed = end;
  }
  const int more = last_changed - column;
  if (more == 0) return column;
  const std::string& code = repeat_(more);
  // An ASCII character is one byte, written out `more` times.
  if (code.empty() || code.size() >= static_cast<size_t>(more)) return column;
  out->Add(code);
  for (int k = column + 1; k <= last_changed; ++k) Overwrite(row, k) = cell;
  Advance(row, last_changed);
  return last_changed;
}

bool ScreenWriter::WriteRow(const Picture& picture, const OutCell* cells, int row, size_t limit,
                            Output* out) {
  const bool last_row = row == picture.height - 1;
  for (int column = 0; column < picture.width; ++column) {
    if (out->size() >= limit) return false;
    if (LooksSame(cells[column], shown_.At(row, column))) continue;
    if (last_row && column == picture.width - 1 && !codes_.last_cell_safe) continue;
    OutCell cell = cells[column];
    if (PlainBlank(cell)) cell.rendition = BlankRendition(picture, cells, row, column);
    Reach(row, column, cell.rendition, false, out);
    if (const int erased = EraseBlanks(picture, cells, row, column, cell.rendition, out)) {
      column += erased - 1;
      continue;
    }
    out->Glyph(cell.ch, codes_.utf8);
    Overwrite(row, column) = cell;
    Advance(row, column);
    column = RepeatRun(picture, cells, row, column, out);
  }
  return true;
}

void ScreenWriter::PlaceCursor(const Picture& picture, Output* out) {
  if (!picture.cursor_visible) return;
  const int row = picture.cursor_row;
  const int column = picture.cursor_column;
  const bool inside = row >= 0 && row < picture.height && column >= 0 && column < picture.width;
  const bool there = pen_.cursor_known && pen_.cursor_row == row && pen_.cursor_column == column;
  // Right after a character just written, typing most likely goes on in its rendition.
  const bool typing = there && inside && column > 0 && shown_.At(row, column - 1).ch != ' ';
  if (inside && !typing) {
    // Elsewhere what is typed next goes under the cursor, in that cell's colours and never
    // from the line-drawing set: set them now, so that a typed character costs the
    // character alone.
    Reach(row, column, WithoutLineDrawing(picture.At(row, column).rendition), true, out);
  } else {
    if (!there) out->Add(Movement(row, column));
    pen_.next_known = pen_.cursor_known = true;
    pen_.cursor_row = row;
    pen_.cursor_column = column;
  }
  if (pen_.cursor_visible != true) {
    out->Add(codes_.show_cursor);
    pen_.cursor_visible = true;
  }
}

void ScreenWriter::Draw(const Picture& picture, const std::vector<uint8_t>* deferred, Output* out,
                        DrawRecord* record) {
  for (int pass = deferred != nullptr ? 1 : 2; pass <= 2; ++pass) {
    for (int row = 0; row < picture.height; ++row) {
      const OutCell* cells = RowOf(picture, row);
      if (pass == 1) {
        cells = FirstPassRow(picture, *deferred, row);
      } else if (deferred != nullptr && !AnyDeferred(picture, *deferred, row)) {
        continue;  // nothing deferred on the row: all written in the first pass
      }
      const Pen before = pen_;
      const size_t start = out->size();
      WriteRow(picture, cells, row, std::string::npos, out);
      if (record != nullptr) {
        (pass == 1 || deferred == nullptr ? record->first : record->second)[row] = {
            before, pen_, out->size() - start};
      }
    }
  }
  PlaceCursor(picture, out);
}

size_t ScreenWriter::Try(const Picture& picture, size_t limit) {
  // The cursor's row is drawn in any case: placing the cursor reads what it shows.
  const int cursor_row = picture.cursor_visible ? picture.cursor_row : -1;
  Output count(nullptr);
  for (int row = 0; row < picture.height; ++row) {
    const RowPass& known = best_.first[row];
    RowPass& now = try_.first[row];
    same_rows_[row] = !island_rows_[row] && pen_ == known.before;
    drawn_rows_[row] = !same_rows_[row] || row == cursor_row;
    if (!drawn_rows_[row]) {
      now = known;
      count.Skip(known.bytes);
      pen_ = known.after;
      continue;
    }
    now.before = pen_;
    const size_t start = count.size();
    if (!WriteRow(picture, FirstPassRow(picture, trial_, row), row, limit, &count)) return limit;
    now.after = pen_;
    now.bytes = count.size() - start;
  }
  for (int row = 0; row < picture.height; ++row) {
    const OutCell* cells = RowOf(picture, row);
    if (!AnyDeferred(picture, trial_, row)) continue;  // all written in the first pass
    const RowPass& known = best_.second[row];
    RowPass& now = try_.second[row];
    if (same_rows_[row] && row != cursor_row && pen_ == known.before) {
      now = known;
      count.Skip(known.bytes);
      pen_ = known.after;
      continue;
    }
    if (!drawn_rows_[row]) {
      // The first pass on the row was skipped: what it left is needed now.
      const Pen pen = pen_;
      pen_ = best_.first[row].before;
      Output ignored(nullptr);
      WriteRow(picture, FirstPassRow(picture, trial_, row), row, std::string::npos, &ignored);
      pen_ = pen;
    }
    now.before = pen_;
    const size_t start = count.size();
    if (!WriteRow(picture, cells, row, limit, &count)) return limit;
    now.after = pen_;
    now.bytes = count.size() - start;
  }
  if (count.size() < limit) PlaceCursor(picture, &count);
  return count.size();
}

bool ScreenWriter::Unchanged(const Picture& picture, const DrawnCursor& cursor) const {
  if (full_ || picture.width != shown_.width || picture.height != shown_.height) return false;
  if (!(cursor == drawn_cursor_)) return false;
  const size_t corner = picture.cells.size() - 1;  // never written where that scrolls
  for (size_t i = 0; i < picture.cells.size(); ++i) {
    if (!LooksSame(picture.cells[i], shown_.cells[i]) && (i != corner || codes_.last_cell_safe)) {
      return false;
    }
  }
  return true;
}

std::string ScreenWriter::Update(const Picture& picture) {
  DrawnCursor cursor{picture.cursor_visible, picture.cursor_row, picture.cursor_column, {}};
  const bool inside = picture.cursor_row >= 0 && picture.cursor_row < picture.height &&
                      picture.cursor_column >= 0 && picture.cursor_column < picture.width;
  if (cursor.visible && inside) cursor.rendition = picture.At(cursor.row, cursor.column).rendition;
  // The same picture again changes nothing: no cell to write, the cursor where it is, in
  // the colours it was given.
  if (Unchanged(picture, cursor)) return std::string();
  drawn_cursor_ = cursor;

  std::string out;
  if (picture.width != shown_.width || picture.height != shown_.height) full_ = true;
  if (!picture.cursor_visible && pen_.cursor_visible != false && !codes_.hide_cursor.empty()) {
    out += codes_.hide_cursor;
    pen_.cursor_visible = false;
  }
  if (full_) out += Clear(picture);
  // Row by row first; then with the islands of one rendition after another left for the
  // second pass, each kept where it makes the whole shorter. The tries are counted, not
  // written, each from the state the update found, and what a try wrote over is put back
  // after it; the best is then written. The bytes only grow as a try goes on, so a try is
  // given up once it is as long as the best: it could not have been taken.
  Islands(picture);
  Output bytes(&out);
  if (islands_.empty()) {
    Draw(picture, nullptr, &bytes);
    return out;
  }
  const Pen before = pen_;
  const size_t rows = static_cast<size_t>(picture.height);
  for (DrawRecord* record : {&best_, &try_}) {
    record->first.resize(rows);
    record->second.resize(rows);
  }
  island_rows_.resize(rows);
  same_rows_.resize(rows);
  drawn_rows_.resize(rows);
  trying_ = true;
  Output plain(nullptr);
  Draw(picture, nullptr, &plain, &best_);
  Restore();
  pen_ = before;
  size_t best = plain.size();
  bool deferring = false;
  deferred_.assign(picture.cells.size(), 0);
  for (const std::vector<int>& island : islands_) {
    trial_ = deferred_;
    std::fill(island_rows_.begin(), island_rows_.end(), 0);
    for (const int cell : island) {
      trial_[cell] = 1;
      island_rows_[cell / picture.width] = 1;
    }
    const size_t size = Try(picture, best);
    Restore();
    pen_ = before;
    if (size < best) {
      best = size;
      deferred_.swap(trial_);
      std::swap(best_, try_);
      deferring = true;
    }
  }
  trying_ = false;
  Draw(picture, deferring ? &deferred_ : nullptr, &bytes);
  return out;
}

}  // namespace telvora
