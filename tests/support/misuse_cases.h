// A table of a command's misused words, each with the one message it must give.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telvora::testing {

struct Misuse {
  std::vector<std::string> words;
  std::string error;
};

// `parse` (ParseFindOptions, ParseImportOptions, ...) tells each case's misuse.
template <typename Parse>
void ExpectMisuses(Parse parse, const std::vector<Misuse>& cases) {
  for (const Misuse& misuse : cases) {
    SCOPED_TRACE(::testing::PrintToString(misuse.words));
    EXPECT_EQ(parse(misuse.words).error, misuse.error);
  }
}

}  // namespace telvora::testing
