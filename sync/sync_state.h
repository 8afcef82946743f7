// What `telvora sync` remembers in the vdir between runs: for each contact last synced, its
// vCard UID, the file's name, the entry's name and place among the entries of that name,
// and digests of the entry (its record bytes; its fields but the name) and of the file (its
// bytes) as they were then. The three-way decisions compare against it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace telvora {

// The state file's name in the vdir: hidden, and not ending in .vcf, so that vdirsyncer's
// filesystem storage (fileext = ".vcf") never takes it for a contact.
inline constexpr char kSyncStateFileName[] = ".telvora-sync";

struct SyncRecord {
  std::string uid;   // the card's UID as the file has it; "" for a card without one
  std::string file;  // the file's name in the vdir ("ann.vcf")
  std::string name;  // the entry's name as the book holds it (code page 437)
  std::string entry_digest;
  std::string file_digest;
  int place = 0;  // of the entry among the book's entries of its name: 0 for the first
  // The digest of the entry's fields but the name, that tells a renamed entry; "" where it
  // is not known (a record of a state file of the first version).
  std::string nameless_digest = "";

  bool operator==(const SyncRecord&) const = default;
};

// 16 hexadecimal digits of the FNV-1a 64-bit hash of `bytes`: tells a changed entry or file
// from one left as it was.
std::string DigestOf(std::string_view bytes);

// The state file's text: a heading line ("telvora-sync 2"), one line per record (fields
// separated by tabs, any byte outside printable ASCII, '%' and tab written %XX), and a
// closing line with the count, so that a file cut short is told from a whole one.
std::string SyncStateText(const std::vector<SyncRecord>& records);

// Reads a state file's text, also one of the first version ("telvora-sync 1": five fields,
// no place and no digest without the name). False with `error` set ("line 3: a digest that
// is not 16 hex digits") where it is damaged in any way; nothing is guessed, since a wrong
// record could remove a contact.
bool ParseSyncState(std::string_view text, std::vector<SyncRecord>* records, std::string* error);

}  // namespace telvora
