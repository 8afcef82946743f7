// The CSV reader: RFC 4180 rows, the columns found by their names as other programs write
// them, and rows that do not fit the header.
#include "interchange/csv_reader.h"

#include <gtest/gtest.h>

#include "tests/interchange/reader_checks.h"

namespace telvora {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using testing::ExpectContact;
using testing::FixtureCase;

TEST(CsvFixtures, AbookAndMailProgramExportsAreReadWhole) {
  const std::vector<FixtureCase> cases = {
      {"abook_like.csv",
       {{"Ann Lee", "12 Elm St, Apt 3", "Orlando", "FL", "32801", "407-555-0100", "407-555-0199",
         "Caf\u00e9 friend", "abook_like.csv:2", {}},
        {"Bob \"The Builder\" Stone", "", "Tampa", "FL", "", "813-555-0123", "",
         "Line one\nLine two", "abook_like.csv:3", {}}},
       {"abook_like.csv: columns ignored: email, country, nick, url",
        "abook_like.csv:5: a row without a name"}},
      {"mail_program.csv",
       {{"Maria Santos", "12 Palm Ave", "Orlando", "FL", "32801", "(407) 555-0100",
         "(321) 555-0199", "Likes \"quotes\", commas", "mail_program.csv:2", {}},
        {"Johnny Doe", "500 Main St, Suite 200", "Tampa", "FL", "33602", "407 555 0111", "", "",
         "mail_program.csv:3", {}},
        {"Solo", "", "", "", "", "", "", "", "mail_program.csv:4", {}},
        {"Extra Fields", "", "", "", "", "555-0100", "", "", "mail_program.csv:5", {}}},
       {"mail_program.csv: columns ignored: Nickname, Primary Email, Secondary Email, Screen "
        "Name, Home Country, Work Country, Job Title, Department, "
        "Organization, Web Page 1, Web Page 2, Birth Year, Birth Month, Birth Day, Custom 1, "
        "Custom 2, Custom 3, Custom 4",
        "mail_program.csv:5: 1 row has more fields than the header; the extra ones ignored"}},
  };
  // The reader is passed as a function, so the shared helper runs the same checks on it as on any
  // other reader with this signature.
  testing::ExpectFixturesRead(ContactsFromCsv, cases);
}

// These cases call the row splitter alone, before any header is looked at, so fields come back
// exactly as split. A quote opens a quoted field only as the field's first character: after a
// blank, as in the case of blanks kept, or inside a field, it stays as text. A doubled quote
// inside quotes gives one, and text after the closing quote is joined on, so "a"b gives ab.
TEST(CsvRows, Rfc4180AndItsCommonVariants) {
  const struct {
    const char* what;
    std::string text;
    // A line with nothing on it gives no row, but one holding only an empty quoted field and a
    // comma gives a row of two empty fields. A comma at the end of a line therefore always stands
    // for one more field.
    Rows rows;
  } cases[] = {
      {"CRLF", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"LF, no last line end", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"lone CR", "a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}},
      {"quoted", "\"a,b\",\"c\"\"d\"\"\"\n", {{"a,b", "c\"d\""}}},
      {"line ends inside quotes", "\"one\r\ntwo\",\"x\ny\"\nz\n", {{"one\r\ntwo", "x\ny"}, {"z"}}},
      {"empty fields", ",a,,\n\"\",\n", {{"", "a", "", ""}, {"", ""}}},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "name\nA\n",
       {{"name"}, {"A"}}},
      {"empty lines are no rows", "\r\na\n\n\r\nb\n\n", {{"a"}, {"b"}}},
      {"blanks kept as written", " a , \"b\" \n", {{" a ", " \"b\" "}}},
      {"text after a closing quote", "\"a\"b,c\n", {{"ab", "c"}}},
      {"a quote inside a field", "a\"b,c\n", {{"a\"b", "c"}}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh list for each case, so a remark from one variant can't be blamed on another.
    std::vector<std::string> remarks;
    EXPECT_EQ(ReadCsvRows(c.text, &remarks), c.rows);
    // None of these variants is a fault in the file, so none may leave a remark.
    EXPECT_TRUE(remarks.empty());
  }
}

// Once a quote is left open, commas and line ends are plain text up to the end of the input, so
// the rest becomes a single field, its last line end included. The rows before it stay as read.
TEST(CsvRows, AnUnclosedQuoteTakesTheRestAndIsReported) {
  std::vector<std::string> remarks;
  EXPECT_EQ(ReadCsvRows("a,b\r\n\"c\r\nd,e\n", &remarks), (Rows{{"a", "b"}, {"c\r\nd,e\n"}}));
  EXPECT_EQ(remarks, (std::vector<std::string>{"2: a quoted field not closed"}));
  // The list of remarks may be null. A lone quote still makes a row, with one empty field in it.
  EXPECT_EQ(ReadCsvRows("\"", nullptr), (Rows{{""}}));
}

// One contact of `header` and `row`.
Contact OneContact(const std::string& header, const std::string& row) {
  const ContactsRead read = ContactsFromCsv(header + "\n" + row + "\n", "f");
  // EXPECT and not ASSERT: a googletest ASSERT returns without a value, which doesn't compile in a
  // function that returns a Contact.
  EXPECT_EQ(read.contacts.size(), 1u) << header;
  // An empty Contact keeps a failed read from indexing an empty list; the caller's own comparisons
  // then fail too.
  return read.contacts.empty() ? Contact{} : read.contacts[0];
}

// Case, blanks, hyphens, underscores and a leading # make no difference to a column's name, but
// the words do: Region and Province both have to be known as names for the state.
TEST(CsvColumns, NamesAreMatchedWithoutCaseBlanksOrPunctuation) {
  // The eight columns this book reads, as three programs spell them.
  for (const char* header :
       {"name,street,city,state,zip,home_phone,work_phone,notes",
        "Full Name,Address,CITY,Region,Postal Code,HOME-PHONE,Business Phone,Note",
        "#name,Street Address,Town,Province,Zip Code,Home Phone,Work_Phone,NOTES"}) {
    SCOPED_TRACE(header);
    // A different value in each column, so two columns swapped by the mapping would show.
    ExpectContact(OneContact(header, "N,S,C,ST,Z,H,W,X"),
                  {"N", "S", "C", "ST", "Z", "H", "W", "X", "f:2", {}});
  }
  // A name of parts, a number of one kind among others, an address of lines; the state,
  // zip, work number and notes stay empty.
  const struct {
    // A full name wins over its parts, which are used only where it is empty: "Full,Ann,Lee" gives
    // Full, ",Ann,Lee" gives Ann Lee. Parts are joined given name first whatever the order of the
    // columns, and empty ones leave no stray blank. Address lines, whether in columns of their own
    // or split by a line end inside one field, are joined with a comma and a blank.
    std::string header, row;
    std::string name, street, city, home_phone;
  } cases[] = {
      {"First Name,Middle Name,Last Name", "Ann,B.,Lee", "Ann B. Lee", "", "", ""},
      {"Given Name,Family Name,Phone", "Ann,Lee,1", "Ann Lee", "", "", "1"},
      {"Last Name,First Name", ",Ann", "Ann", "", "", ""},
      {"Name,First Name,Last Name", "Full,Ann,Lee", "Full", "", "", ""},
      {"Name,First Name,Last Name", ",Ann,Lee", "Ann Lee", "", "", ""},
      {"name,  home   phone  ,mobile", "A,,2", "A", "", "", "2"},
      {"name,home phone,mobile", "A,1,2", "A", "", "", "1"},
      {"name,address,address2,address 3", "A,1 Main St,Apt 2,", "A", "1 Main St, Apt 2", "", ""},
      {"name,street", "A,\"1 Main St\nUnit 3\"", "A", "1 Main St, Unit 3", "", ""},
      {"name,  city  ", "  A  ,  Orlando ", "A", "", "Orlando", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    ExpectContact(OneContact(c.header, c.row),
                  {c.name, c.street, c.city, "", "", c.home_phone, "", "", "f:2", {}});
  }
}

// The choice between home and business is made once for the whole address, not field by field. One
// filled home column is enough: with only HC at home, the street, state and zip stay empty
// although the business columns have them. Mixing the two would make an address that exists
// nowhere. The business address is taken only where all home columns are empty.
TEST(CsvColumns, AnAddressIsTakenWholeFromOneKindOfColumns) {
  const std::string header =
      "Name,Business Street,Business City,Business State,Business Postal Code,Home Street,"
      "Home Street 2,Home City,Home State,Home Postal Code";
  const struct {
    std::string row;
    std::string street, city, state, zip;
  } cases[] = {
      {"A,1 Work St,WC,WS,11111,2 Home St,Apt 1,HC,HS,22222", "2 Home St, Apt 1", "HC", "HS",
       "22222"},
      // Only a city at home: the home address still, not the work street with it.
      {"A,1 Work St,WC,WS,11111,,,HC,,", "", "HC", "", ""},
      {"A,1 Work St,WC,WS,11111,,,,,", "1 Work St", "WC", "WS", "11111"},
      {"A", "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    // The fields are compared one by one so that a failure names the part of the address that came
    // from the wrong kind. The last row, a bare name, has fewer fields than the header, and what
    // it lacks reads as empty.
    const Contact got = OneContact(header, c.row);
    EXPECT_EQ(got.street, c.street);
    EXPECT_EQ(got.city, c.city);
    EXPECT_EQ(got.state, c.state);
    EXPECT_EQ(got.zip, c.zip);
  }
}

TEST(CsvColumns, RowsThatDoNotFitTheHeader) {
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> names;
    // Compared whole and in order. Column names come from the file, so a control character in one
    // is shown as a question mark; columns with an empty name are left out of the list, as the two
    // at the end of the E-mail header show.
    std::vector<std::string> remarks;
  } cases[] = {
      {"short rows", "name,city,zip\nA\nB,C\n", {"A", "B"}, {}},
      {"longer rows, one remark",
       "name\nA,x\nB\nC,,y\nD,\n",
       {"A", "B", "C", "D"},
       {"f:2: 2 rows have more fields than the header; the extra ones ignored"}},
      {"rows without a name",
       "name,city\n,Orlando\nA,\n\"\",x\n",
       {"A"},
       {"f:2: a row without a name", "f:4: a row without a name"}},
      {"blank rows are passed over", "name,city\n,\n  ,  \nA,B\n", {"A"}, {}},
      {"a duplicate column is ignored", "name,Name\nA,B\n", {"A"}, {"f: columns ignored: Name"}},
      {"each ignored column named once",
       "E-mail,name,Birthday,,\nx,A,y,,\n",
       {"A"},
       {"f: columns ignored: E-mail, Birthday"}},
      {"control characters in a column name",
       "name,\x1b[2Jx\nA,1\n",
       {"A"},
       {"f: columns ignored: ?[2Jx"}},
      {"no header row", "", {}, {"f: no header row"}},
      {"no known column: data where a header should be",
       "\"Ann Lee\",ann@x.org,555-0100\n"
       "\"Bob\",b@x.org,555-0101\n",
       {},
       {"f:1: no column of the first row is one this book reads (is it a header row?)"}},
      {"only a header", "name,city\r\n", {}, {}},
      {"an unclosed quote",
       "name,notes\nA,\"open\nB,x\n",
       {"A"},
       {"f:2: a quoted field not closed"}},
      // UTF-8 from the first character past ASCII on: what is not UTF-8 after it is replaced.
      {"bytes that are not UTF-8",
       "name\nCaf\u00e9\nCaf\xE9\n",
       {"Caf\u00e9", "Caf\uFFFD"},
       {"f:3: bytes that are not UTF-8 replaced by U+FFFD"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ContactsRead read = ContactsFromCsv(c.text, "f");
    std::vector<std::string> names;
    for (const Contact& contact : read.contacts) names.push_back(contact.name);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(read.remarks, c.remarks);
  }
}

// The numbers of the exports of mail programs and spreadsheets, each taken by the rule of
// the book (the first home, else untyped, else mobile; the first work) and the rest named.
TEST(CsvNumbers, GoogleAndOutlookColumnsAreMappedByKind) {
  using Left = std::vector<std::string>;
  // Kind decides before position. In the first case the home number comes from the second phone,
  // and the mobile field ahead of it holds two numbers joined by ":::", which are left out
  // separately, each with the kind of its column. A work fax is not a work number, so the work
  // field stays empty there. In the untyped case 2 beats the mobile 1 although it comes later.
  const struct {
    const char* what;
    std::string text;
    std::string home, work;
    // The numbers that found no place, in the order of their columns and with their kind in
    // brackets. In the first Outlook case Home Phone is empty, so Home Phone 2 becomes the home
    // number and isn't listed, while Business Phone 2 is, since Business Phone already fills the
    // work field.
    Left left_out;
  } cases[] = {
      {"Google, old columns: Type and Value, several values joined",
       "Name,Given Name,Family Name,Phone 1 - Type,Phone 1 - Value,Phone 2 - Type,"
       "Phone 2 - Value,Phone 3 - Type,Phone 3 - Value\n"
       "Ann Lee,Ann,Lee,* Mobile,+45 20 12 34 56 ::: (407) 555-0111,Home,407-555-0100,Work Fax,"
       "407-555-0177\n",
       "407-555-0100",
       "",
       {"+45 20 12 34 56 (mobile)", "(407) 555-0111 (mobile)", "407-555-0177 (work fax)"}},
      {"Google, new columns: Label and Value",
       "First Name,Last Name,Phone 1 - Label,Phone 1 - Value,Phone 2 - Label,Phone 2 - Value\n"
       "Ann,Lee,Mobile,407 555 0111,Work,212 555 0199\n",
       "407 555 0111",
       "212 555 0199",
       {}},
      {"Google: a value whose type column is empty is untyped",
       "Name,Phone 1 - Type,Phone 1 - Value,Phone 2 - Type,Phone 2 - Value\n"
       "Ann,Mobile,1,,2\n",
       "2",
       "",
       {"1 (mobile)"}},
      {"Outlook: mobile and second numbers",
       "First Name,Last Name,Business Phone,Business Phone 2,Business Fax,Home Phone,"
       "Home Phone 2,Mobile Phone,Pager,Other Phone\n"
       "Ann,Lee,212 555 0199,212 555 0198,212 555 0197,,407 555 0102,407 555 0111,1,2\n",
       "407 555 0102",
       "212 555 0199",
       {"212 555 0198 (work)", "212 555 0197 (work fax)", "407 555 0111 (mobile)", "1 (pager)",
        "2 (other)"}},
      {"Outlook: only a mobile",
       "First Name,Mobile Phone,Home Phone\nAnn,407 555 0111,\n",
       "407 555 0111",
       "",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ContactsRead read = ContactsFromCsv(c.text, "f");
    // ASSERT, since the next line takes the first contact and would index an empty list.
    ASSERT_EQ(read.contacts.size(), 1u);
    const Contact& got = read.contacts[0];
    EXPECT_EQ(got.home_phone, c.home);
    EXPECT_EQ(got.work_phone, c.work);
    EXPECT_EQ(got.numbers_left_out, c.left_out);
  }
}

// Spreadsheets in many locales split by semicolons, some by tabs; the header row says which.
// Fields in quotes keep their blanks, as the export writes them; others are trimmed.
TEST(CsvDialects, TheSeparatorIsFoundFromTheHeaderRow) {
  // The separator found most often outside quotes in the header row is used for the whole file.
  // "Name;City;Notes,x" has two semicolons and one comma, so it splits into three columns, and
  // "Notes,x" is one unknown name. Later rows don't change the choice, so "Lee, Ann" stays one
  // field without quotes.
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> fields;  // name, city, notes of the one contact
    std::vector<std::string> remarks;
  } cases[] = {
      {"semicolons",
       "Name;City;Notes\r\nLee, Ann;Orlando;a, b\r\n",
       {"Lee, Ann", "Orlando", "a, b"},
       {}},
      {"tabs", "Name\tCity\tNotes\nLee, Ann\tOrlando\tx;y\n", {"Lee, Ann", "Orlando", "x;y"}, {}},
      {"the most found wins",
       "Name;City;Notes,x\nA;B;C\n",
       {"A", "B", ""},
       {"f: columns ignored: Notes,x"}},
      {"quoted separators do not count",
       "\"a;b;c\",City\nA,B\n",
       {"", "", ""},
       {"f:1: no column of the first row is one this book reads (is it a header row?)"}},
      {"sep= names it", "sep=;\nName;City\nA;B\n", {"A", "B", ""}, {}},
      {"blanks in quotes kept",
       "name,city,notes\n\" A\" , Orlando ,\"cut to 25 with a blank \"\n",
       {" A", "Orlando", "cut to 25 with a blank "},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ContactsRead read = ContactsFromCsv(c.text, "f");
    // Three empty fields stand for no contact at all, so the case that gives none is compared like
    // the others.
    std::vector<std::string> fields = {"", "", ""};
    if (!read.contacts.empty()) {
      fields = {read.contacts[0].name, read.contacts[0].city, read.contacts[0].notes};
    }
    EXPECT_EQ(fields, c.fields);
    EXPECT_EQ(read.remarks, c.remarks);
  }
  // The line numbers stay those of the file after a sep= line.
  const ContactsRead read = ContactsFromCsv("sep=;\nName\n\nA\n", "f");
  ASSERT_EQ(read.contacts.size(), 1u);
  EXPECT_EQ(read.contacts[0].origin, "f:4");
}

// UTF-8 where the text is; else Windows-1252, said once.
TEST(CsvDialects, Windows1252IsToldFromTheBytes) {
  const struct {
    const char* what;
    // The 5 after \x80 is written \x35 because a plain 5 would be read as one more digit of the
    // hex escape.
    std::string text;
    std::vector<std::string> names;
    // A byte that Windows-1252 leaves undefined, such as 0x81, becomes U+FFFD with no remark of
    // its own; the one about the encoding is all there is.
    std::vector<std::string> remarks;
  } cases[] = {
      {"Windows-1252",
       "name,notes\nJos\xE9,\x93quoted\x94 \x80\x35\nZo\xEB,\n",
       {"Jos\u00e9", "Zo\u00eb"},
       {"f: read as Windows-1252"}},
      {"UTF-8", "name\nJos\u00e9\nZo\u00eb\n", {"Jos\u00e9", "Zo\u00eb"}, {}},
      {"a byte of no Windows-1252 character",
       "name\nA\x81\n",
       {"A\uFFFD"},
       {"f: read as Windows-1252"}},
      {"cut by the end", "name\nJos\xC3", {"Jos\u00c3"}, {"f: read as Windows-1252"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ContactsRead read = ContactsFromCsv(c.text, "f");
    std::vector<std::string> names;
    for (const Contact& contact : read.contacts) names.push_back(contact.name);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(read.remarks, c.remarks);
  }
  // The cases above compare only names. Here 0x93 and 0x94 in the notes must become curly quotes:
  // in ISO-8859-1 the same bytes are control characters, so this tells the two encodings apart.
  const ContactsRead read = ContactsFromCsv("name,notes\nA,\x93q\x94\n", "f");
  ASSERT_EQ(read.contacts.size(), 1u);
  EXPECT_EQ(read.contacts[0].notes, "\u201cq\u201d");
}

}  // namespace
}  // namespace telvora
