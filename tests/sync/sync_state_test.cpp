// The sync state file: what is written reads back the same, and a damaged file is refused
// whole, never half read.
#include "sync/sync_state.h"

#include <gtest/gtest.h>

namespace telvora {
namespace {

// These tests drive SyncStateText and ParseSyncState against each other and then against text
// written by hand. The records built here are chosen to strain the writer: a name used twice at
// places 0 and 1, a UID full of characters that would break a tab-separated line, a name byte
// outside ASCII and an entry without a UID. The round trip, the line count and the damaged cases
// all start from them. The last tests read the older heading with its five fields and check the
// digest itself.
std::vector<SyncRecord> Awkward() {
  return {
      {"telvora-00ff00ff00ff00ff", "telvora-00ff00ff00ff00ff.vcf", "Lee, Ann", "0123456789abcdef",
       "fedcba9876543210", 0, "4444444444444444"},
      // The second entry of that name.
      {"telvora-00ff00ff00ff00ff-2", "telvora-00ff00ff00ff00ff-2.vcf", "Lee, Ann",
       "5555555555555555", "6666666666666666", 1, "7777777777777777"},
      // A UID from a server with a path's characters, blanks, a tab, '%' and a line end;
      // a name in code page 437 (0x81 is u-umlaut).
      {"../x/ 50%\tdone\n", "abc.vcf", "M\x81ller", "0000000000000000", "1111111111111111"},
      {"", "no-uid.vcf", "No Uid", "2222222222222222", "3333333333333333", 0, ""},
  };
}

TEST(SyncState, ReadsBackWhatItWrites) {
  // A list without records has to survive too: it still gives a readable state, whereas a text
  // with nothing in it is refused below.
  for (const std::vector<SyncRecord>& records : {std::vector<SyncRecord>{}, Awkward()}) {
    std::vector<SyncRecord> read;
    std::string error;
    ASSERT_TRUE(ParseSyncState(SyncStateText(records), &read, &error)) << error;
    EXPECT_EQ(read, records);
  }
}

TEST(SyncState, WritesOneRecordPerLineInPrintableText) {
  const std::string text = SyncStateText(Awkward());
  int lines = 0;
  for (const char ch : text) {
    if (ch == '\n') {
      ++lines;
      continue;
    }
    // Tab is let through as the field separator. A raw 0x81 fails whether char is signed
    // (negative, so below 0x20) or unsigned (above 0x7e), so the name has to be escaped.
    EXPECT_TRUE(ch == '\t' || (ch >= 0x20 && ch < 0x7f)) << static_cast<int>(ch);
  }
  // The heading, four records and the closing count. The UID that ends in a line end would make it
  // seven if that character were written raw.
  EXPECT_EQ(lines, 1 + 4 + 1);
}

TEST(SyncState, RefusesADamagedFileWhole) {
  const std::string good = SyncStateText(Awkward());
  // The two headings set the number of fields: five after "telvora-sync 1", seven after
  // "telvora-sync 2", which adds the place and a third digest.
  const std::string heading = "telvora-sync 1\n";
  const std::string record = "u\ta.vcf\tAnn\t0123456789abcdef\tfedcba9876543210\n";
  const std::string now = "telvora-sync 2\n";
  // Starts with a tab so that it can follow a place directly, and brings its own line end.
  const std::string digests = "\t0123456789abcdef\tfedcba9876543210\t0123456789abcdef\n";
  const struct {
    std::string what, text, line;
  } cases[] = {
      {"empty", "", "line 1"},
      {"cut inside a line", good.substr(0, good.size() - 20), ""},
      {"cut after a record", heading + record, "line 2"},
      {"no line end at the end", good.substr(0, good.size() - 1), "line 1"},
      {"a count that does not match", heading + record + "end 2\n", "line 3"},
      {"another heading", "telvora-sync 3\n" + record + "end 1\n", "line 1"},
      {"five fields after the second heading", "telvora-sync 2\n" + record + "end 1\n", "line 2"},
      {"a place that is not a number", now + "u\ta.vcf\tAnn\t-1" + digests + "end 1\n", "line 2"},
      {"a place with a leading zero", now + "u\ta.vcf\tAnn\t01" + digests + "end 1\n", "line 2"},
      {"a place past a book", now + "u\ta.vcf\tAnn\t1000" + digests + "end 1\n", "line 2"},
      {"a short digest without the name",
       now + "u\ta.vcf\tAnn\t0\t0123456789abcdef\tfedcba9876543210\t12\nend 1\n", "line 2"},
      {"a name twice at one place",
       now + "u\ta.vcf\tAnn\t1" + digests + "v\tb.vcf\tAnn\t1" + digests + "end 2\n", "line 3"},
      {"four fields", heading + "u\ta.vcf\tAnn\t0123456789abcdef\nend 1\n", "line 2"},
      {"a short digest", heading + "u\ta.vcf\tAnn\t0123\tfedcba9876543210\nend 1\n", "line 2"},
      {"an upper-case digest",
       heading + "u\ta.vcf\tAnn\t0123456789ABCDEF\tfedcba9876543210\nend 1\n", "line 2"},
      {"a path for a file name",
       heading + "u\t..%2fa.vcf\tAnn\t0123456789abcdef\tfedcba9876543210\nend 1\n", "line 2"},
      {"the state itself for a file name",
       heading + "u\t.telvora-sync\tAnn\t0123456789abcdef\tfedcba9876543210\nend 1\n", "line 2"},
      {"not a card file", heading + "u\ta.txt\tAnn\t0123456789abcdef\tfedcba9876543210\nend 1\n",
       "line 2"},
      {"an escape cut short",
       heading + "u%2\ta.vcf\tAnn\t0123456789abcdef\tfedcba9876543210\nend 1\n", "line 2"},
      {"a raw blank", heading + "u v\ta.vcf\tAnn\t0123456789abcdef\tfedcba9876543210\nend 1\n",
       "line 2"},
      {"no name", heading + "u\ta.vcf\t\t0123456789abcdef\tfedcba9876543210\nend 1\n", "line 2"},
      {"a UID twice",
       heading + record + "u\tb.vcf\tBob\t0123456789abcdef\tfedcba9876543210\nend 2\n", "line 3"},
      {"a file twice",
       heading + record + "v\ta.vcf\tBob\t0123456789abcdef\tfedcba9876543210\nend 2\n", "line 3"},
      {"a name twice",
       heading + record + "v\tb.vcf\tAnn\t0123456789abcdef\tfedcba9876543210\nend 2\n", "line 3"},
  };
  for (const auto& c : cases) {
    // Starts with a leftover record, so the check for an empty list proves that a refused parse
    // clears the caller's vector and keeps nothing of what it read before the fault.
    std::vector<SyncRecord> read = {{"left", "over.vcf", "x", "", ""}};
    std::string error;
    EXPECT_FALSE(ParseSyncState(c.text, &read, &error)) << c.what;
    EXPECT_TRUE(read.empty()) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    if (!c.line.empty()) {
      EXPECT_EQ(error.rfind(c.line + ":", 0), 0u) << c.what << ": " << error;
    }
  }
}

// A state written before places and digests without the name were kept reads on: each entry
// the first of its name, no rename told from it.
TEST(SyncState, ReadsAStateOfTheFirstVersion) {
  // The second record begins with a tab, so its UID is empty, which the format allows.
  std::vector<SyncRecord> read;
  std::string error;
  ASSERT_TRUE(
      ParseSyncState("telvora-sync 1\nu\ta.vcf\tAnn\t0123456789abcdef\tfedcba9876543210\n"
                     "\tb.vcf\tBob\t1111111111111111\t2222222222222222\nend 2\n",
                     &read, &error))
      << error;
  EXPECT_EQ(read, (std::vector<SyncRecord>{
                      {"u", "a.vcf", "Ann", "0123456789abcdef", "fedcba9876543210", 0, ""},
                      {"", "b.vcf", "Bob", "1111111111111111", "2222222222222222", 0, ""}}));
  // Writing uses the second heading even for records read from the first; 15 is the length of that
  // heading with its line end.
  EXPECT_EQ(SyncStateText(read).substr(0, 15), "telvora-sync 2\n");
}

TEST(SyncState, DigestTellsBytesApart) {
  EXPECT_EQ(DigestOf("abc"), DigestOf("abc"));
  EXPECT_NE(DigestOf("abc"), DigestOf("abd"));
  // The explicit length 3 keeps the zero byte and what follows. Built from the bare literals, both
  // strings would stop at "a" and be equal.
  EXPECT_NE(DigestOf(std::string("a\0b", 3)), DigestOf(std::string("a\0c", 3)));
  // The width is the same 16 characters that the digest fields of a record hold.
  EXPECT_EQ(DigestOf("").size(), 16u);
}

}  // namespace
}  // namespace telvora
