#include "interchange/contact_stream.h"

#include <utility>
#include <vector>

#include "interchange/text_parts.h"

namespace telvora {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

bool StartsWithNoCase(std::string_view text, std::string_view start) {
  if (text.size() < start.size()) return false;
  for (size_t i = 0; i < start.size(); ++i) {
    char ch = text[i];
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch != start[i]) return false;
  }
  return true;
}

}  // namespace

// Passes on what it is given, counting the contacts.
class ContactStream::Counted final : public ContactSink {
 public:
  explicit Counted(ContactSink& sink) : sink_(sink) {}
  void Take(Contact contact) override {
    ++contacts_;
    sink_.Take(std::move(contact));
  }
  void Remark(std::string remark) override { sink_.Remark(std::move(remark)); }
  int contacts() const { return contacts_; }

 private:
  ContactSink& sink_;
  int contacts_ = 0;
};

// Passes on what the CSV reader gives, or while `hold` keeps it: until the first row has
// named a column, there are a few remarks at most, dropped if the file turns out vCards.
class ContactStream::Relay final : public ContactSink {
 public:
  explicit Relay(ContactSink& sink) : sink_(sink) {}
  void Take(Contact contact) override {
    if (!hold_) return sink_.Take(std::move(contact));
    kept_.Take(std::move(contact));
  }
  void Remark(std::string remark) override {
    if (!hold_) return sink_.Remark(std::move(remark));
    kept_.Remark(std::move(remark));
  }
  // Lets go of what was held, contacts after remarks as a file gives them.
  void Release() {
    hold_ = false;
    for (std::string& remark : kept_.read.remarks) sink_.Remark(std::move(remark));
    for (Contact& contact : kept_.read.contacts) sink_.Take(std::move(contact));
    kept_.read = {};
  }

 private:
  ContactSink& sink_;
  bool hold_ = true;
  ContactsKept kept_;
};

ContactStream::ContactStream(std::string source, ContactSink& sink)
    : source_(std::move(source)),
      counted_(std::make_unique<Counted>(sink)),
      sink_(*counted_),
      relay_(std::make_unique<Relay>(sink_)),
      take_line_([this](std::string_view line, std::string_view end) { Line(line, end); }),
      csv_(std::make_unique<CsvContacts>(source_, *relay_)) {}

ContactStream::~ContactStream() = default;

bool ContactStream::Feed(std::string_view bytes) {
  if (!error_.empty()) return false;
  if (!started_) {
    // A byte-order mark at the start is taken off, however the chunks split it.
    const size_t taken = std::min(bytes.size(), kUtf8Mark.size() - start_.size());
    start_.append(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
    if (start_.size() < kUtf8Mark.size()) return true;
    Start();
  }
  Bytes(bytes);
  // A line not yet ended is held whole: told between chunks.
  if (error_.empty() && lines_.held() > kMostPieceBytes) Refuse(line_number_ + 1, "a line");
  return error_.empty();
}

// The encoding from the byte-order mark: UTF-16 is made UTF-8 before the lines are split,
// and the CSV reader tells UTF-8 from Windows-1252 only where no mark says which.
void ContactStream::Start() {
  started_ = true;
  std::string_view start = start_;
  if (start.starts_with(kUtf8Mark)) {
    start.remove_prefix(kUtf8Mark.size());
    csv_->KnownUtf8();
  } else if (start.starts_with(kUtf16LeMark) || start.starts_with(kUtf16BeMark)) {
    utf16_ = std::make_unique<ToUtf8>(start[0] == '\xFF' ? "UTF-16LE" : "UTF-16BE", 2);
    start.remove_prefix(2);
    csv_->KnownUtf8();
  }
  Bytes(start);
}

bool ContactStream::Finish() {
  if (!error_.empty()) return false;
  if (!started_) Start();
  if (utf16_) {
    std::string text;
    utf16_->Finish(&text);
    lines_.Feed(text, take_line_);
    if (utf16_->replaced())
      sink_.Remark(source_ + ": bytes that are not UTF-16 replaced by U+FFFD");
  }
  lines_.Finish(take_line_);
  if (!error_.empty()) return false;
  if (mode_ == Mode::VCard) {
    vcard_->Finish();
  } else {
    csv_->Finish();
    relay_->Release();
  }
  CheckCount();
  return error_.empty();
}

int ContactStream::contacts() const {
  return counted_->contacts();
}

std::string ContactStream::WhyNoContact() const {
  if (!any_text_) return source_ + ": no contact in it: it is empty";
  if (mode_ == Mode::VCard) return source_ + ": no contact in it: no card has a name";
  if (mode_ == Mode::Csv) return source_ + ": no contact in it: no row has a name";
  return source_ +
         ": no contact in it: it is neither vCard nor CSV with a header row this book reads";
}

void ContactStream::Bytes(std::string_view bytes) {
  if (!utf16_) return lines_.Feed(bytes, take_line_);
  std::string text;
  utf16_->Feed(bytes, &text);
  lines_.Feed(text, take_line_);
}

void ContactStream::Line(std::string_view line, std::string_view end) {
  if (!error_.empty()) return;
  ++line_number_;
  if (line.size() > kMostPieceBytes) return Refuse(line_number_, "a line");
  any_text_ = any_text_ || !TrimBlanks(line, " \t\f\v").empty();
  if (mode_ == Mode::Undecided && StartsWithNoCase(line, "BEGIN:VCARD")) {
    // What came before is outside the cards, as a vCard file's reader skips it.
    mode_ = Mode::VCard;
    csv_.reset();
    relay_.reset();
    vcard_ = std::make_unique<VCardContacts>(source_, sink_, line_number_);
  }
  if (mode_ == Mode::VCard) {
    vcard_->Line(line);
    if (vcard_->held() > kMostPieceBytes) Refuse(vcard_->held_line(), "a card");
  } else {
    csv_->Feed(line);
    // Told before the line's end, where the row may end.
    if (csv_->held() > kMostPieceBytes) return Refuse(csv_->held_line(), "a row");
    csv_->Feed(end);
    if (mode_ == Mode::Undecided && csv_->knows_columns()) {
      mode_ = Mode::Csv;
      relay_->Release();
    }
  }
  CheckCount();
}

void ContactStream::CheckCount() {
  if (!error_.empty() || (vcard_ ? vcard_->cards() : csv_->rows()) <= kMostContactsAFile) return;
  error_ = source_ + ": more than " + std::to_string(kMostContactsAFile) +
           (vcard_ ? " cards" : " rows") + " (the most an import takes from a file)";
}

void ContactStream::Refuse(int line, const std::string& what) {
  error_ = source_ + ":" + std::to_string(line) + ": " + what + " of more than " +
           std::to_string(kMostPieceBytes >> 20) + " MiB (the most an import takes in one)";
}

}  // namespace telvora
