/*
 * Turns a sync's messages and counts into text; only Say prints, while Line just builds its
 * string.
 */
#include "sync/sync_report.h"

#include <cstdio>

#include "cli/visible_text.h"

namespace telvora {

// The text is passed as an argument, not as the format, so a '%' in it prints as it stands.
void Say(const std::string& text) {
  std::fprintf(stderr, "%s\n", VisibleText(text).c_str());
}

std::string SyncCounts::Line() const {
  return "book: added " + std::to_string(book_added) + ", changed " + std::to_string(book_changed) +
         ", removed " + std::to_string(book_removed) + "; folder: added " +
         std::to_string(folder_added) + ", changed " + std::to_string(folder_changed) +
         ", removed " + std::to_string(folder_removed) + "; conflicts " +
         std::to_string(conflicts) + "; not synced " + std::to_string(not_synced);
}

}  // namespace telvora
