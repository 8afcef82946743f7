// CSV (RFC 4180: quoted fields, doubled quotes, line ends inside quotes, CRLF or LF) with a
// header row whose column names say what each column holds.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/contact.h"
#include "interchange/text_decoding.h"

namespace telvora {

// The character between the fields of a CSV text whose first line (without its end) is
// `line`: the one of comma, semicolon and tab found most often in it (a comma where none
// is); a line "sep=;", as spreadsheets write it, names it and is no row (`*skipped`: its
// bytes, else 0).
char CsvSeparatorOf(std::string_view line, size_t* skipped);

// Where the first line of a CSV text ends: its first CR or LF outside quotes, else its end.
size_t CsvFirstLineEnd(std::string_view text);

// The rows of `text`, each a list of fields split at `separator` (UTF-8 as written; a UTF-8
// byte-order mark at the start is dropped). `remarks` gets "LINE: ..." for an unterminated
// quote.
std::vector<std::vector<std::string>> ReadCsvRows(std::string_view text,
                                                  std::vector<std::string>* remarks,
                                                  char separator = ',');

// The rows of a CSV text read a chunk at a time (the chunks split it anywhere), each given to
// `take_row` with the line it starts on as soon as it is whole, and each remark as it
// arises: ReadCsvRows is this on a whole text (a byte-order mark is the caller's to drop).
class CsvRowReader {
 public:
  using TakeRow = std::function<void(std::vector<std::string> fields, int line)>;
  using TakeRemark = std::function<void(std::string remark)>;
  CsvRowReader(TakeRow take_row, TakeRemark take_remark);

  // The character between fields: ',' unless set before the first Feed.
  void SetSeparator(char separator) { separator_ = separator; }
  void Feed(std::string_view bytes);
  void Finish();  // the end of the text
  // The bytes held of the row being read, and the line it starts on.
  size_t held() const { return held_; }
  int held_line() const { return row_line_; }
  // Of each field of the row last given to take_row: how many of its first bytes were
  // written inside quotes, or kUnquoted for a field that did not open with a quote.
  static constexpr size_t kUnquoted = static_cast<size_t>(-1);
  const std::vector<size_t>& quoted() const { return row_quoted_; }

 private:
  enum class State { RowStart, FieldStart, Unquoted, Quoted, QuoteInQuoted };
  void Char(char c);
  void EndField();
  void EndRow();

  TakeRow take_row_;
  TakeRemark take_remark_;
  State state_ = State::RowStart;
  int line_ = 1;
  bool after_cr_ = false;
  int row_line_ = 1;
  int quote_line_ = 0;  // where the quoted field being read opened
  char separator_ = ',';
  std::string field_;
  size_t field_quoted_ = kUnquoted;
  std::vector<std::string> fields_;
  std::vector<size_t> quoted_, row_quoted_;
  size_t held_ = 0;
};

struct CsvColumns;

// The contacts of a CSV file: this program's own column names (name, street, city, state,
// zip, home_phone, work_phone, notes) and the common ones (Name / Full Name or First Name +
// Last Name, Street / Address, City, State / Region, Zip / Postal Code, the numbers of mail
// programs and spreadsheets: Home Phone, Mobile Phone, Business Phone 2, Google's Phone 1 -
// Type and Phone 1 - Value, ...; Notes), matched without regard to case, blanks or '_'; the
// numbers taken as ChooseNumbers says. Other columns are named once in a remark. Fields in
// quotes keep their blanks. The separator is found from the first line (comma, semicolon or
// tab); the text is UTF-8 where it is, else Windows-1252 (said in a remark). `source`
// prefixes each origin ("FILE:ROW's LINE").
ContactsRead ContactsFromCsv(std::string_view text, const std::string& source);

// ContactsFromCsv a chunk at a time: each row made a contact for `sink` as soon as it is
// whole.
class CsvContacts {
 public:
  CsvContacts(std::string source, ContactSink& sink);
  ~CsvContacts();
  CsvContacts(const CsvContacts&) = delete;
  CsvContacts& operator=(const CsvContacts&) = delete;

  // The text is UTF-8 (a byte-order mark said so, or it was made UTF-8 from UTF-16): it is
  // not told from its bytes. Before the first Feed.
  void KnownUtf8() { known_utf8_ = true; }
  void Feed(std::string_view bytes);
  void Finish();
  size_t held() const { return reader_.held() + first_line_.size() + encoding_.held(); }
  int held_line() const { return reader_.held_line(); }
  int rows() const { return rows_; }  // rows after the header with anything in them, so far
  // True once the first row has named a column this book reads.
  bool knows_columns() const { return knows_columns_; }

 private:
  void TellEncoding();
  void Text(std::string_view text);
  void FindSeparator(size_t line_end);
  void Header(const std::vector<std::string>& header, int line);
  void Row(const std::vector<std::string>& fields, int line);

  std::string source_;
  ContactSink& sink_;
  CsvRowReader reader_;
  bool known_utf8_ = false;
  Utf8OrWindows1252 encoding_;
  bool told_encoding_ = false;
  bool separator_found_ = false;
  std::string first_line_;  // held until its end, which the separator is found from
  size_t scanned_ = 0;
  bool quoted_ = false;  // at `scanned_`
  bool had_header_ = false;
  bool knows_columns_ = false;
  size_t header_size_ = 0;
  std::unique_ptr<CsvColumns> columns_;
  int rows_ = 0;
  int longer_rows_ = 0, first_longer_ = 0;
};

}  // namespace telvora
