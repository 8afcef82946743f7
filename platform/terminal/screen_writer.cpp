/*
 * Turns each picture into the bytes that change the terminal from the one before, sending only
 * cells that differ. Update drives it: a full redraw clears and starts from a blank shown picture,
 * then changed cells go out as cursor move, rendition and glyph. The cursor, rendition and
 * character set are remembered as the terminal is assumed to hold them, so the returned bytes must
 * be sent whole and in order, or later differences start from a wrong state.
 */
#include "platform/terminal/screen_writer.h"

#include <utility>

#include "screen/cp437.h"

namespace telvora {
namespace {

// Cells at most this far right of the cursor are reached by writing them again.
constexpr int kMaxRewrite = 4;

Rendition WithoutLineDrawing(Rendition rendition) {
  rendition.line_drawing = false;
  return rendition;
}

}  // namespace

void ScreenWriter::PutGlyph(char32_t ch, std::string* out) const {
  if (codes_.utf8) {
    AppendUtf8(ch, out);
  } else {
    out->push_back(static_cast<char>(ch));
  }
}

void ScreenWriter::SetRendition(const Rendition& wanted, std::string* out) {
  // Attributes are only switched on one by one; dropping one, or going back to a negative (unset)
  // colour, takes a reset. From bold to underline this sends the reset, then underline.
  const bool reset = !current_ || (current_->bold && !wanted.bold) ||
                     (current_->reverse && !wanted.reverse) ||
                     (current_->underline && !wanted.underline) ||
                     (wanted.foreground < 0 && current_->foreground >= 0) ||
                     (wanted.background < 0 && current_->background >= 0);
  if (reset) {
    *out += codes_.reset;
    current_ = Rendition{};
    line_drawing_.reset();  // the reset may select the normal character set too
  }
  Rendition& now = *current_;
  if (wanted.bold && !now.bold) *out += codes_.bold;
  if (wanted.reverse && !now.reverse) *out += codes_.reverse;
  if (wanted.underline && !now.underline) *out += codes_.underline;
  if (wanted.foreground >= 0 && wanted.foreground != now.foreground && codes_.foreground) {
    *out += codes_.foreground(wanted.foreground);
  }
  if (wanted.background >= 0 && wanted.background != now.background && codes_.background) {
    *out += codes_.background(wanted.background);
  }
  now = WithoutLineDrawing(wanted);
  // After a reset the character set is unknown and equals neither value, so the next call selects
  // one explicitly, even the normal one.
  if (!codes_.line_drawing_on.empty() && line_drawing_ != wanted.line_drawing) {
    *out += wanted.line_drawing ? codes_.line_drawing_on : codes_.line_drawing_off;
    line_drawing_ = wanted.line_drawing;
  }
}

// Starts from the absolute move and takes another way only if it is strictly shorter. Those ways
// need a known cursor in the same row.
void ScreenWriter::MoveTo(int row, int column, std::string* out) {
  if (cursor_known_ && cursor_row_ == row && cursor_column_ == column) return;
  std::string best = codes_.move ? codes_.move(row, column) : std::string();
  auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  if (cursor_known_ && cursor_row_ == row) {
    if (column > cursor_column_) {
      const int gap = column - cursor_column_;
      if (gap <= kMaxRewrite) {
        // The cells in between are already right; writing them again moves the cursor.
        std::string again;
        bool usable = true;
        // From column 10 to 13 this writes columns 10, 11 and 12 again. One cell in another
        // rendition or character set rules it out, since switching would cost bytes and change the
        // tracked state.
        for (int k = cursor_column_; k < column && usable; ++k) {
          const OutCell& cell = shown_.At(row, k);
          usable = current_ && *current_ == WithoutLineDrawing(cell.rendition) &&
                   (codes_.line_drawing_on.empty() || line_drawing_ == cell.rendition.line_drawing);
          PutGlyph(cell.ch, &again);
        }
        if (usable) consider(std::move(again));
      }
      if (codes_.right) consider(codes_.right(gap));
    } else if (column == 0) {
      consider("\r");
    } else if (codes_.right) {
      consider("\r" + codes_.right(column));
    }
  }
  *out += best;
  cursor_known_ = true;
  cursor_row_ = row;
  cursor_column_ = column;
}

std::string ScreenWriter::Update(const Picture& picture) {
  std::string out;
  if (picture.width != shown_.width || picture.height != shown_.height) full_ = true;
  if (!picture.cursor_visible && cursor_visible_ != false && !codes_.hide_cursor.empty()) {
    out += codes_.hide_cursor;
    cursor_visible_ = false;
  }
  if (full_) {
    // Clear in the commonest rendition where clearing fills in colour; then only the
    // cells that differ from it need sending.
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
    // Without colour erase the fill stays the default rendition, so that shown_ matches what the
    // clear leaves. A reversed or underlined winner falls back to it too.
    if (codes_.erase_in_colour && !counts.empty()) {
      auto best = counts.begin();
      for (auto it = counts.begin(); it != counts.end(); ++it) {
        if (it->second > best->second) best = it;
      }
      if (!best->first.reverse && !best->first.underline) fill = WithoutLineDrawing(best->first);
    }
    // Must come before the clear, which erases in the rendition then in force.
    SetRendition(fill, &out);
    out += codes_.clear;
    shown_ = Picture(picture.width, picture.height, OutCell{' ', fill});
    cursor_known_ = true;
    cursor_row_ = cursor_column_ = 0;
    full_ = false;
  }
  for (int row = 0; row < picture.height; ++row) {
    for (int column = 0; column < picture.width; ++column) {
      const OutCell& cell = picture.At(row, column);
      if (cell == shown_.At(row, column)) continue;
      const bool last_cell = row == picture.height - 1 && column == picture.width - 1;
      // Writing the bottom right cell can scroll a terminal. shown_ keeps its old value there, so
      // the cell still counts as different next time.
      if (last_cell && !codes_.last_cell_safe) continue;
      // Moving first lets the cells in between be rewritten in the rendition left by the previous
      // cell.
      MoveTo(row, column, &out);
      SetRendition(cell.rendition, &out);
      PutGlyph(cell.ch, &out);
      shown_.At(row, column) = cell;
      if (column + 1 < picture.width) {
        cursor_column_ = column + 1;
      } else {
        cursor_known_ = false;  // at the right margin terminals differ
      }
    }
  }
  if (picture.cursor_visible) {
    MoveTo(picture.cursor_row, picture.cursor_column, &out);
    // What is typed next most likely goes under the cursor, in that cell's colours: set
    // them now, so that a typed character costs the character alone.
    if (picture.cursor_row >= 0 && picture.cursor_row < picture.height &&
        picture.cursor_column >= 0 && picture.cursor_column < picture.width) {
      SetRendition(picture.At(picture.cursor_row, picture.cursor_column).rendition, &out);
    }
    if (cursor_visible_ != true) {
      out += codes_.show_cursor;
      cursor_visible_ = true;
    }
  }
  return out;
}

}  // namespace telvora
