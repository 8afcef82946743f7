#include "platform/terminal/codes_probe.h"

namespace telvora {
namespace {

// Each question is asked from the start of a row below the first (so that no key can pass
// for its answer) and lands the cursor elsewhere than a terminal that ignores the code
// would leave it. Rows and columns from 0; answers from 1.
constexpr int kRepeatRow = 1;
constexpr int kRepeated = 3;  // a blank and three more of it
constexpr int kColumnRow = 2;
constexpr int kColumnTo = 5;
constexpr int kRowFrom = 3;
constexpr int kRowTo = 4;
// The window the questions need.
constexpr int kLeastRows = kRowTo + 1;
constexpr int kLeastColumns = kColumnTo + 1;

}  // namespace

CodesProbe::CodesProbe(const TerminalCodes& codes, const std::string& ask, int rows, int columns) {
  if (ask.empty() || !codes.move || rows < kLeastRows || columns < kLeastColumns) return;
  std::string body;
  if (codes.repeat) {
    const std::string repeat = codes.repeat(kRepeated);
    if (!repeat.empty()) {
      body += codes.move(kRepeatRow, 0) + " " + repeat + ask;
      checks_.push_back({Code::Repeat, {kRepeatRow + 1, 1 + 1 + kRepeated}});
    }
  }
  if (codes.column) {
    body += codes.move(kColumnRow, 0) + codes.column(kColumnTo) + ask;
    checks_.push_back({Code::Column, {kColumnRow + 1, kColumnTo + 1}});
  }
  if (codes.row) {
    body += codes.move(kRowFrom, 0) + codes.row(kRowTo) + ask;
    checks_.push_back({Code::Row, {kRowTo + 1, 1}});
  }
  // The cursor is hidden meanwhile, and the blank goes out in the default colours.
  if (!body.empty()) question_ = codes.hide_cursor + codes.reset + body;
}

ProvenCodes CodesProbe::Judge(const std::vector<CursorPosition>& answers) const {
  ProvenCodes proven;
  for (size_t i = 0; i < checks_.size() && i < answers.size(); ++i) {
    const bool right = answers[i] == checks_[i].expected;
    switch (checks_[i].code) {
      case Code::Repeat:
        proven.repeat = right;
        break;
      case Code::Column:
        proven.column = right;
        break;
      case Code::Row:
        proven.row = right;
        break;
    }
  }
  return proven;
}

TerminalCodes WithoutUnproven(TerminalCodes codes, const ProvenCodes& proven) {
  if (!proven.repeat) codes.repeat = nullptr;
  if (!proven.column) codes.column = nullptr;
  if (!proven.row) codes.row = nullptr;
  return codes;
}

}  // namespace telvora
