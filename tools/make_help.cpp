// Builds phone.hlp from the readable help texts.
//
// The source holds six or more pages, each begun by a line "@page N" (N counting from 0 in
// order); the lines up to the next such line are the page's text. Each page is written as
// 20 lines of one length byte and 76 characters (1540 bytes). Non-ASCII characters are
// stored in code page 437.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "screen/cp437.h"

namespace {

constexpr size_t kLines = 20, kWidth = 76;

// Decodes UTF-8 into code page 437; false when a character has no code page 437 form.
bool ToCp437(const std::string& utf8, std::string* out) {
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int extra = lead < 0x80         ? 0
                      : (lead >> 5) == 6  ? 1
                      : (lead >> 4) == 14 ? 2
                      : (lead >> 3) == 30 ? 3
                                          : -1;
    if (extra < 0 || i + extra >= utf8.size()) return false;
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += extra + 1;
    const auto ch = telvora::UnicodeToCp437(cp);
    if (!ch) return false;
    out->push_back(static_cast<char>(*ch));
  }
  return true;
}

int Fail(const std::string& message) {
  std::cerr << "make_help: " << message << "\n";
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
    if (line.rfind("@page ", 0) == 0) {
      if (std::stoi(line.substr(6)) != static_cast<int>(pages.size())) {
        return Fail("line " + std::to_string(number) + ": pages must be numbered 0, 1, 2, ...");
      }
      pages.emplace_back();
      continue;
    }
    if (pages.empty()) continue;  // text before the first page is a comment
    std::string text;
    if (!ToCp437(line, &text)) {
      return Fail("page " + std::to_string(pages.size() - 1) + ", line " +
                  std::to_string(pages.back().size() + 1) + ": a character has no PC form");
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
