#include "sync/sync_folder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "commands/tool_command.h"
#include "interchange/contact_entry.h"
#include "interchange/input_files.h"
#include "interchange/vcard_reader.h"
#include "interchange/whole_file.h"
#include "sync/card_merge.h"

namespace telvora {
namespace {

// The most read of the state file or of one card file.
constexpr size_t kMostSyncFileBytes = size_t{16} << 20;

bool IsCardFile(const std::string& name) {
  return name.size() > 4 && name[0] != '.' && name.compare(name.size() - 4, 4, ".vcf") == 0;
}

// The folder's names (every one, for names of our own that meet none) and its card files,
// in the order of their names.
int ListFolder(const std::string& dir, std::set<std::string>* names,
               std::vector<std::string>* cards) {
  DIR* stream = ::opendir(dir.c_str());
  if (stream == nullptr) return errno;
  while (const dirent* item = ::readdir(stream)) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    names->insert(name);
    struct stat info;
    // Only plain files: a link could lead a write or a removal out of the folder.
    if (IsCardFile(name) && ::lstat((dir + "/" + name).c_str(), &info) == 0 &&
        S_ISREG(info.st_mode)) {
      cards->push_back(name);
    }
  }
  ::closedir(stream);
  std::sort(cards->begin(), cards->end());
  return 0;
}

// The card file `name` of `dir` as the book would see it, its bytes into `text` and what
// the entry made of it told into `changes`.
FolderItem ReadCardFile(const std::string& dir, const std::string& name, std::string* text,
                        std::vector<std::string>* changes) {
  FolderItem item;
  item.file = name;
  if (const std::string why = ReadRegularFile(dir + "/" + name, kMostSyncFileBytes, text);
      !why.empty()) {
    item.usable = false;
    item.remark = "cannot be read: " + why;
    return item;
  }
  item.digest = DigestOf(*text);
  item.uid = CardUid(*text);
  const ContactsRead read = ContactsFromVCards(*text, name);
  if (read.contacts.empty()) {
    item.usable = false;
    item.remark = "no card in it";
    return item;
  }
  EntryFromContactResult made = EntryFromContact(read.contacts[0]);
  item.entry = made.entry;
  *changes = std::move(made.changes);
  if (item.entry.free()) {
    item.usable = false;
    item.remark = "a card without a name";
  }
  return item;
}

}  // namespace

bool ReadSyncStateFile(const std::string& path, std::vector<SyncRecord>* state) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) return true;
  std::string text, error;
  // Only a regular file of the folder's own: a link is not followed, a FIFO not waited on.
  if (const std::string why = ReadRegularFile(path, kMostSyncFileBytes, &text); !why.empty()) {
    Complain("cannot read the sync state " + path + ": " + why + "; nothing was changed");
    return false;
  }
  if (!ParseSyncState(text, state, &error)) {
    Complain("the sync state " + path + " is damaged (" + error +
             "); nothing was changed. Move it away to sync afresh: cards and entries are "
             "then matched by UID and name, and nothing is removed on either side.");
    return false;
  }
  return true;
}

bool ReadFolderCards(const std::string& dir, FolderCards* folder) {
  std::vector<std::string> card_files;
  if (const int result = ListFolder(dir, &folder->names, &card_files); result != 0) {
    if (result == ENOMEM) throw std::bad_alloc();  // told as every out of memory is
    Complain("cannot read the folder " + dir + ": " + std::strerror(result));
    return false;
  }
  for (const std::string& name : card_files) {
    std::string text;
    std::vector<std::string> changes;
    folder->items.push_back(ReadCardFile(dir, name, &text, &changes));
    folder->texts.push_back(std::move(text));
    folder->changes.push_back(std::move(changes));
  }
  return true;
}

int WriteIntoFolder(const std::string& path, const std::string& text) {
  int unconfirmed = 0;
  const int result = WriteFileWhole(path, text, AtLink::Replace, &unconfirmed);
  if (result == 0 && unconfirmed != 0) {
    Complain(UnconfirmedText(path + " was written", unconfirmed));
  }
  return result;
}

}  // namespace telvora
