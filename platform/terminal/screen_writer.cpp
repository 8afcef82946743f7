#include "platform/terminal/screen_writer.h"

#include <algorithm>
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

// Whether two cells look the same on the terminal.
bool LooksSame(const OutCell& a, const OutCell& b) {
  if (PlainBlank(a) && PlainBlank(b)) return a.rendition.background == b.rendition.background;
  return a == b;
}

std::string Times(const std::string& step, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += step;
  return out;
}

// The relative ways to go `n` cells forward (n > 0) or back (n < 0) along a row or a column:
// by count, and one step at a time where the steps are few.
void AddRelative(int n, const std::function<std::string(int)>& forward,
                 const std::function<std::string(int)>& back, const std::string& forward1,
                 const std::string& back1, std::vector<std::string>* ways) {
  const auto& many = n > 0 ? forward : back;
  const std::string& one = n > 0 ? forward1 : back1;
  const int count = n > 0 ? n : -n;
  if (many) ways->push_back(many(count));
  if (!one.empty() && count <= kMaxSteps) ways->push_back(Times(one, count));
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

}  // namespace

void ScreenWriter::PutGlyph(char32_t ch, std::string* out) const {
  if (codes_.utf8) {
    AppendUtf8(ch, out);
  } else {
    out->push_back(static_cast<char>(ch));
  }
}

bool ScreenWriter::Erasable(const Rendition& rendition) const {
  // Erased cells take the background alone (where the terminal erases in colour), never
  // reverse video or an underline.
  if (rendition.reverse || rendition.underline) return false;
  return codes_.erase_in_colour || rendition.background < 0;
}

std::string ScreenWriter::RenditionCodes(const Rendition& wanted, Modes* modes) const {
  const std::optional<Rendition>& now_known = modes->rendition;
  // Nothing to change, the commonest case while a run is written and tries are weighed.
  if (now_known && *now_known == WithoutLineDrawing(wanted) &&
      (codes_.line_drawing_on.empty() || modes->line_drawing == wanted.line_drawing)) {
    return std::string();
  }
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
    if (normal_set != std::string::npos && modes->line_drawing == false) {
      codes.erase(normal_set, codes_.line_drawing_off.size());
    }
    out += codes;
    modes->rendition = Rendition{};
    if (normal_set == std::string::npos) {
      modes->line_drawing.reset();
    } else {
      modes->line_drawing = false;
    }
  }
  Rendition& now = *modes->rendition;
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
  if (!codes_.line_drawing_on.empty() && modes->line_drawing != wanted.line_drawing) {
    out += wanted.line_drawing ? codes_.line_drawing_on : codes_.line_drawing_off;
    modes->line_drawing = wanted.line_drawing;
  }
  return JoinSgr(out);
}

std::string ScreenWriter::Movement(int row, int column) const {
  std::string best = codes_.move ? codes_.move(row, column) : std::string();
  auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  if (row == 0 && column == 0 && !codes_.home.empty()) consider(codes_.home);
  if (!state_.cursor_known) return best;
  if (row == state_.cursor_row && column == state_.cursor_column) return "";

  std::vector<std::string> vertical;
  const int rows = row - state_.cursor_row;
  if (rows == 0) {
    vertical.emplace_back();
  } else {
    AddRelative(rows, codes_.down, codes_.up, codes_.down1, codes_.up1, &vertical);
    if (codes_.row) vertical.push_back(codes_.row(row));
  }
  std::vector<std::string> horizontal;
  const int columns = column - state_.cursor_column;
  if (columns == 0) {
    horizontal.emplace_back();
  } else {
    AddRelative(columns, codes_.right, codes_.left, codes_.right1, codes_.left1, &horizontal);
  }
  if (!codes_.carriage_return.empty() && column != state_.cursor_column) {
    if (column == 0) {
      horizontal.push_back(codes_.carriage_return);
    } else {
      if (codes_.right) horizontal.push_back(codes_.carriage_return + codes_.right(column));
      if (!codes_.right1.empty() && column <= kMaxSteps) {
        horizontal.push_back(codes_.carriage_return + Times(codes_.right1, column));
      }
    }
  }
  if (codes_.column && column != state_.cursor_column) horizontal.push_back(codes_.column(column));
  for (const std::string& v : vertical) {
    for (const std::string& h : horizontal) {
      if (v.size() + h.size() < best.size()) best = v + h;
    }
  }
  return best;
}

void ScreenWriter::Reach(int row, int column, const Rendition& rendition, bool place,
                         std::string* out) {
  // Placing the cursor needs it there; for writing it is enough that the next character
  // lands there.
  const bool there = (place ? state_.cursor_known : state_.next_known) &&
                     state_.cursor_row == row && state_.cursor_column == column;
  Modes moved = state_.modes;
  std::string best = there ? std::string() : Movement(row, column);
  best += RenditionCodes(rendition, &moved);
  // The cells in between are already right: writing them again may be shorter.
  const int gap = column - state_.cursor_column;
  if (!there && state_.next_known && row == state_.cursor_row && gap > 0 && gap <= kMaxRewrite &&
      row < state_.shown.height && column <= state_.shown.width) {
    Modes written = state_.modes;
    std::string again;
    std::vector<Rendition> used;
    for (int k = state_.cursor_column; k < column && again.size() <= best.size(); ++k) {
      const OutCell& cell = state_.shown.At(row, k);
      Rendition use = cell.rendition;
      if (PlainBlank(cell) && written.rendition && PlainBlank(*written.rendition) &&
          written.rendition->background == cell.rendition.background) {
        use = *written.rendition;  // a blank goes out in the colours there are
        use.line_drawing = written.line_drawing.value_or(false);
      }
      again += RenditionCodes(use, &written);
      PutGlyph(cell.ch, &again);
      used.push_back(use);
    }
    again += RenditionCodes(rendition, &written);
    if (again.size() <= best.size() && used.size() == static_cast<size_t>(gap)) {
      best = std::move(again);  // on a tie too: the same bytes
      moved = written;
      for (int k = 0; k < gap; ++k)
        state_.shown.At(row, state_.cursor_column + k).rendition = used[k];
    }
  }
  *out += best;
  state_.modes = moved;
  if (!there) state_.cursor_known = true;
  state_.next_known = true;
  state_.cursor_row = row;
  state_.cursor_column = column;
}

int ScreenWriter::EraseBlanks(const Picture& picture, int row, int column,
                              const Rendition& rendition, std::string* out) {
  const OutCell blank{' ', rendition};
  if (!PlainBlank(picture.At(row, column))) return 0;
  if (!state_.cursor_known || !Erasable(rendition)) return 0;
  int end = column;
  int last_changed = column;
  while (end < picture.width && LooksSame(picture.At(row, end), blank)) {
    if (!LooksSame(state_.shown.At(row, end), blank)) last_changed = end;
    ++end;
  }
  const int count = last_changed - column + 1;
  std::string best;
  size_t best_cost = static_cast<size_t>(count);  // writing the blanks
  if (end == picture.width && !codes_.erase_line.empty() && codes_.erase_line.size() < best_cost) {
    best = codes_.erase_line;
    best_cost = best.size();
  }
  if (codes_.erase) {
    // Erasing leaves the cursor where it is; writing would have moved it past the blanks.
    std::string code = codes_.erase(count);
    size_t cost = code.size();
    if (column + count < picture.width) cost += Movement(row, column + count).size();
    if (cost < best_cost) {
      best = std::move(code);
      best_cost = cost;
    }
  }
  if (best.empty()) return 0;
  *out += best;
  for (int k = column; k < column + count; ++k) state_.shown.At(row, k) = blank;
  return count;
}

Rendition ScreenWriter::BlankRendition(const Picture& picture, int row, int column) const {
  constexpr int kLookAhead = 8;
  const Rendition& wanted = picture.At(row, column).rendition;
  // The next cell to be written on the row that is not a blank, if it comes soon.
  std::optional<Rendition> next;
  for (int k = column + 1; k < picture.width && k <= column + kLookAhead; ++k) {
    const OutCell& cell = picture.At(row, k);
    if (PlainBlank(cell) || LooksSame(cell, state_.shown.At(row, k))) continue;
    next = cell.rendition;
    break;
  }
  std::vector<Rendition> candidates = {wanted};
  if (state_.modes.rendition && PlainBlank(*state_.modes.rendition)) {
    Rendition now = *state_.modes.rendition;
    now.line_drawing = state_.modes.line_drawing.value_or(false);
    if (now.background == wanted.background) {
      candidates.push_back(now);
    } else if (wanted.background >= 0) {
      now.background = wanted.background;
      candidates.push_back(now);
    }
  }
  if (next && PlainBlank(*next) && next->background == wanted.background) {
    candidates.push_back(*next);
  }
  Rendition best = wanted;
  size_t best_cost = std::string::npos;
  for (const Rendition& candidate : candidates) {
    Modes modes = state_.modes;
    size_t cost = RenditionCodes(candidate, &modes).size();
    if (next) cost += RenditionCodes(*next, &modes).size();
    if (cost < best_cost) {
      best = candidate;
      best_cost = cost;
    }
  }
  return best;
}

void ScreenWriter::Advance(int row, int column) {
  if (column + 1 < state_.shown.width) {
    state_.next_known = state_.cursor_known = true;
    state_.cursor_row = row;
    state_.cursor_column = column + 1;
    return;
  }
  // At the right margin terminals differ in where the cursor is; with automatic margins the
  // next character goes to the start of the next row all the same.
  state_.cursor_known = false;
  state_.next_known = codes_.auto_margins && row + 1 < state_.shown.height;
  state_.cursor_row = row + 1;
  state_.cursor_column = 0;
}

std::string ScreenWriter::Clear(const Picture& picture) {
  // Clear in the commonest rendition where clearing fills in colour; then only the cells
  // that differ from it need sending.
  std::vector<std::pair<Rendition, int>> counts;
  for (const OutCell& cell : picture.cells) {
    if (cell.ch != ' ') continue;
    auto it = counts.begin();
    while (it != counts.end() && !(it->first == cell.rendition)) ++it;
    if (it == counts.end()) {
      counts.emplace_back(cell.rendition, 1);
    } else {
      ++it->second;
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
  std::string out = RenditionCodes(fill, &state_.modes) + codes_.clear;
  state_.shown = Picture(picture.width, picture.height, OutCell{' ', fill});
  state_.next_known = state_.cursor_known = true;
  state_.cursor_row = state_.cursor_column = 0;
  full_ = false;
  return out;
}

std::vector<std::vector<int>> ScreenWriter::Islands(const Picture& picture) const {
  constexpr int kLongest = 8;
  constexpr size_t kKinds = 8;
  std::vector<std::pair<Rendition, std::vector<int>>> kinds;
  for (int row = 0; row < picture.height; ++row) {
    for (int column = 0, end = 0; column < picture.width; column = end) {
      const Rendition& rendition = picture.At(row, column).rendition;
      bool changed = false;
      for (end = column; end < picture.width && picture.At(row, end).rendition == rendition;
           ++end) {
        changed = changed || !LooksSame(picture.At(row, end), state_.shown.At(row, end));
      }
      if (!changed || end - column > kLongest) continue;
      auto kind = kinds.begin();
      while (kind != kinds.end() && !(kind->first == rendition)) ++kind;
      if (kind == kinds.end()) kind = kinds.insert(kinds.end(), {rendition, {}});
      for (int k = column; k < end; ++k) kind->second.push_back(row * picture.width + k);
    }
  }
  std::stable_sort(kinds.begin(), kinds.end(),
                   [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
  std::vector<std::vector<int>> islands;
  for (auto& kind : kinds) {
    if (islands.size() == kKinds) break;
    islands.push_back(std::move(kind.second));
  }
  return islands;
}

void ScreenWriter::FirstPass(const Picture& picture, const std::vector<bool>& deferred,
                             Picture* first) const {
  *first = picture;
  for (int row = 0; row < picture.height; ++row) {
    for (int column = 0; column < picture.width; ++column) {
      if (!deferred[row * picture.width + column]) continue;
      OutCell& cell = first->At(row, column);
      const bool after_written =
          column > 0 && !LooksSame(first->At(row, column - 1), state_.shown.At(row, column - 1));
      cell = after_written ? OutCell{' ', first->At(row, column - 1).rendition}
                           : state_.shown.At(row, column);
    }
  }
}

int ScreenWriter::RepeatRun(const Picture& picture, int row, int column, std::string* out) {
  const OutCell& cell = state_.shown.At(row, column);
  // Only ASCII is repeated: terminals that take rep for a character of several bytes
  // (tmux 3.3 among them) repeat nothing, and all after it would stand too far left.
  if (!codes_.repeat || cell.rendition.line_drawing || cell.ch >= 0x80) return column;
  const bool last_row = row == picture.height - 1;
  const int limit = last_row && !codes_.last_cell_safe ? picture.width - 1 : picture.width;
  int last_changed = column;
  for (int end = column + 1; end < limit && LooksSame(picture.At(row, end), cell); ++end) {
    if (!LooksSame(state_.shown.At(row, end), cell)) last_changed = end;
  }
  const int more = last_changed - column;
  if (more == 0) return column;
  std::string code = codes_.repeat(more);
  std::string glyph;
  PutGlyph(cell.ch, &glyph);
  if (code.empty() || code.size() >= glyph.size() * static_cast<size_t>(more)) return column;
  *out += code;
  for (int k = column + 1; k <= last_changed; ++k) state_.shown.At(row, k) = cell;
  Advance(row, last_changed);
  return last_changed;
}

void ScreenWriter::WriteCells(const Picture& picture, size_t limit, std::string* out) {
  for (int row = 0; row < picture.height; ++row) {
    for (int column = 0; column < picture.width; ++column) {
      if (out->size() >= limit) return;
      if (LooksSame(picture.At(row, column), state_.shown.At(row, column))) continue;
      const bool last_row = row == picture.height - 1;
      if (last_row && column == picture.width - 1 && !codes_.last_cell_safe) continue;
      OutCell cell = picture.At(row, column);
      if (PlainBlank(cell)) cell.rendition = BlankRendition(picture, row, column);
      Reach(row, column, cell.rendition, false, out);
      if (const int erased = EraseBlanks(picture, row, column, cell.rendition, out)) {
        column += erased - 1;
        continue;
      }
      PutGlyph(cell.ch, out);
      state_.shown.At(row, column) = cell;
      Advance(row, column);
      column = RepeatRun(picture, row, column, out);
    }
  }
}

void ScreenWriter::PlaceCursor(const Picture& picture, std::string* out) {
  if (!picture.cursor_visible) return;
  const int row = picture.cursor_row;
  const int column = picture.cursor_column;
  const bool inside = row >= 0 && row < picture.height && column >= 0 && column < picture.width;
  const bool there =
      state_.cursor_known && state_.cursor_row == row && state_.cursor_column == column;
  // Right after a character just written, typing most likely goes on in its rendition.
  const bool typing = there && inside && column > 0 && state_.shown.At(row, column - 1).ch != ' ';
  if (inside && !typing) {
    // Elsewhere what is typed next goes under the cursor, in that cell's colours and never
    // from the line-drawing set: set them now, so that a typed character costs the
    // character alone.
    Reach(row, column, WithoutLineDrawing(picture.At(row, column).rendition), true, out);
  } else {
    if (!there) *out += Movement(row, column);
    state_.next_known = state_.cursor_known = true;
    state_.cursor_row = row;
    state_.cursor_column = column;
  }
  if (state_.cursor_visible != true) {
    *out += codes_.show_cursor;
    state_.cursor_visible = true;
  }
}

std::string ScreenWriter::Draw(const Picture& picture, const std::vector<bool>& deferred,
                               size_t limit) {
  std::string out;
  if (std::find(deferred.begin(), deferred.end(), true) != deferred.end()) {
    FirstPass(picture, deferred, &first_pass_);
    WriteCells(first_pass_, limit, &out);
  }
  WriteCells(picture, limit, &out);
  if (out.size() >= limit) return out;
  PlaceCursor(picture, &out);
  return out;
}

std::string ScreenWriter::Update(const Picture& picture) {
  std::string out;
  if (picture.width != state_.shown.width || picture.height != state_.shown.height) full_ = true;
  if (!picture.cursor_visible && state_.cursor_visible != false && !codes_.hide_cursor.empty()) {
    out += codes_.hide_cursor;
    state_.cursor_visible = false;
  }
  if (full_) out += Clear(picture);
  // Row by row first; then with the islands of one rendition after another left for the
  // second pass, each kept where it makes the whole shorter. Every try starts from the
  // state the update found (kept in before_); where the last try was not the best, the
  // best is drawn once more for its state. The bytes only grow as a try goes on, so a try
  // is given up once it is as long as the best: it could not have been taken.
  const std::vector<std::vector<int>> islands = Islands(picture);
  std::vector<bool> deferred(picture.cells.size(), false);
  if (!islands.empty()) before_ = state_;
  std::string drawn = Draw(picture, deferred);
  bool best_drawn_last = true;
  for (const std::vector<int>& island : islands) {
    std::vector<bool> more = deferred;
    for (const int cell : island) more[cell] = true;
    state_ = before_;
    std::string bytes = Draw(picture, more, drawn.size());
    best_drawn_last = bytes.size() < drawn.size();
    if (best_drawn_last) {
      drawn = std::move(bytes);
      deferred = std::move(more);
    }
  }
  if (!best_drawn_last) {
    state_ = before_;
    Draw(picture, deferred);
  }
  return out + drawn;
}

}  // namespace telvora
