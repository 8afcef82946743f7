// Builds phone.hlp from the readable help texts.
//
// The source holds six or more pages, each begun by a line "@page N" (N counting from 0 in
// order); the lines up to the next such line are the page's text. Each page is written as
// 20 lines of one length byte and 76 characters (1540 bytes). Non-ASCII characters are
// stored in code page 437.
#include <charconv>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/visible_text.h"
#include "screen/cp437.h"

namespace {

constexpr size_t kLines = 20, kWidth = 76;

// Decodes UTF-8 into code page 437; the problem, or nullptr when every character has a
// code page 437 form.
const char* ToCp437(std::string_view utf8, std::string* out) {
  while (!utf8.empty()) {
    const telvora::Utf8Char ch = telvora::DecodeUtf8Char(utf8);
    if (ch.status != telvora::Utf8Char::Status::Valid) return "the text is not valid UTF-8";
    const auto pc = telvora::UnicodeToCp437(ch.code_point);
    if (!pc) return "a character has no PC form";
    out->push_back(static_cast<char>(*pc));
    utf8.remove_prefix(ch.length);
  }
  return nullptr;
}

// The page number of a line "@page N": digits alone, nothing before or after them.
std::optional<int> PageNumber(std::string_view text) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;  // no sign either
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

int Fail(const std::string& message) {
  std::cerr << "make_help: " << telvora::VisibleText(message) << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: make_help PAGES.txt phone.hlp");
  std::ifstream in(argv[1]);
  if (!in) return Fail(std::string("cannot read ") + argv[1]);

  std::vector<std::vector<std::string>> pages;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string where = std::string(argv[1]) + ":" + std::to_string(number) + ": ";
    if (line.rfind("@page ", 0) == 0) {
      const std::optional<int> page = PageNumber(std::string_view(line).substr(6));
      if (!page) return Fail(where + "\"" + line + "\" does not give a page number");
      if (*page != static_cast<int>(pages.size())) {
        return Fail(where + "pages must be numbered 0, 1, 2, ...");
      }
      pages.emplace_back();
      continue;
    }
    if (pages.empty()) continue;  // text before the first page is a comment
    std::string text;
    if (const char* problem = ToCp437(line, &text)) {
      return Fail(where + "page " + std::to_string(pages.size() - 1) + ", line " +
                  std::to_string(pages.back().size() + 1) + ": " + problem);
    }
    pages.back().push_back(text);
  }
  if (pages.size() < 6) return Fail("need at least 6 pages, found " + std::to_string(pages.size()));

  std::string out;
  for (size_t p = 0; p < pages.size(); ++p) {
    auto& lines = pages[p];
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.size() > kLines) {
      return Fail("page " + std::to_string(p) + " has " + std::to_string(lines.size()) +
                  " lines; at most 20 fit");
    }
    for (size_t i = 0; i < kLines; ++i) {
      const std::string text = i < lines.size() ? lines[i] : "";
      if (text.size() > kWidth) {
        return Fail("page " + std::to_string(p) + ", line " + std::to_string(i + 1) + " has " +
                    std::to_string(text.size()) + " characters; at most 76 fit");
      }
      out.push_back(static_cast<char>(text.size()));
      out += text;
      out.append(kWidth - text.size(), '\0');
    }
  }
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  if (!file.write(out.data(), static_cast<std::streamsize>(out.size()))) {
    return Fail(std::string("cannot write ") + argv[2]);
  }
  return 0;
}
