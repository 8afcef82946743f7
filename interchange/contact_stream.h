// The contacts of one file as an import reads it, a chunk at a time: UTF-16 made UTF-8 where
// a byte-order mark says so; a vCard file from its first line that starts with BEGIN:VCARD
// (in any case), else CSV once its first row names a column this book reads. Each card or row goes
// to the sink as soon as it is whole, so that what is held is one card or row, never the file; a
// file past the limits is refused.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "interchange/contact.h"
#include "interchange/csv_reader.h"
#include "interchange/text_decoding.h"
#include "interchange/text_lines.h"
#include "interchange/vcard_reader.h"

namespace telvora {

// The most cards (or CSV rows) an import takes from one file: a hundred times a full book.
inline constexpr int kMostContactsAFile = 100000;
// The longest card, row or line an import takes: room for a photo or two.
inline constexpr size_t kMostPieceBytes = size_t{4} << 20;

class ContactStream {
 public:
  // `source` names the file in origins, remarks and the error.
  ContactStream(std::string source, ContactSink& sink);
  ~ContactStream();
  ContactStream(const ContactStream&) = delete;
  ContactStream& operator=(const ContactStream&) = delete;

  // False once the file is refused (error() says why, naming it); what comes after is not
  // read.
  bool Feed(std::string_view bytes);
  bool Finish();  // the end of the file
  // "FILE:12: a card of more than 4 MiB (the most an import takes in one)", "FILE: more
  // than 100000 cards (the most an import takes from a file)"; "" while none.
  const std::string& error() const { return error_; }
  // The contacts given to the sink so far; where none was once the file is read, why:
  // "FILE: no contact in it: it is empty", "...: no row has a name", "...: it is neither
  // vCard nor CSV with a header row this book reads".
  int contacts() const;
  std::string WhyNoContact() const;

 private:
  class Counted;
  class Relay;
  enum class Mode { Undecided, Csv, VCard };

  void Start();
  void Bytes(std::string_view bytes);
  void Line(std::string_view line, std::string_view end);
  void CheckCount();
  void Refuse(int line, const std::string& what);

  std::string source_;
  std::unique_ptr<Counted> counted_;
  ContactSink& sink_;             // *counted_
  std::unique_ptr<Relay> relay_;  // holds what CSV gives until the file is known as CSV
  Mode mode_ = Mode::Undecided;
  std::string start_;  // the first bytes, until a byte-order mark is told from text
  bool started_ = false;
  std::unique_ptr<ToUtf8> utf16_;  // where a byte-order mark says UTF-16
  bool any_text_ = false;          // a line that is not blank was read
  LineSplitter lines_;
  LineSplitter::Take take_line_;
  int line_number_ = 0;  // of the last line taken
  std::unique_ptr<CsvContacts> csv_;
  std::unique_ptr<VCardContacts> vcard_;
  std::string error_;
};

}  // namespace telvora
