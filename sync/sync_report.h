// What `telvora sync` tells on standard error: a line for each thing it does or leaves, and
// the closing line of counts.
#pragma once

#include <string>

namespace telvora {

// `text` and a line feed on standard error, its control bytes made visible.
void Say(const std::string& text);

struct SyncCounts {
  int book_added = 0, book_changed = 0, book_removed = 0;
  int folder_added = 0, folder_changed = 0, folder_removed = 0;
  int conflicts = 0, not_synced = 0;

  // "book: added N, changed N, removed N; folder: added N, changed N, removed N; conflicts
  // N; not synced N"
  std::string Line() const;
};

}  // namespace telvora
