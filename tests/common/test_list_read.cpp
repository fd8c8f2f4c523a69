// Free-format reading: each case is a file's text, the kinds of the items of one read
// (i integer, f real, d double, t text), the items afterwards and the record that the
// next read would start on. Items start as 7, 7.5, 7.25 and 'old', so an item left
// unchanged shows its start value.
#include <cstdio>
#include <string>
#include <vector>

#include "common/capacities.hpp"
#include "common/failure.hpp"
#include "common/files.hpp"
#include "common/records.hpp"
#include "support/temp_dir.hpp"

namespace {

using common::Failure;
using common::ListRead;
using common::Text;
using common::TextFile;

struct ReadCase {
  const char* input;
  const char* kinds;
  const char* items;  // rendered items, separated by |
  const char* next;   // the next record after the read, or "<eof>"
};

std::string render_float(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", digits, v);
  return buf;
}

// One read of the given kinds; returns the items rendered.
std::string read_items(TextFile& f, const std::string& kinds) {
  std::vector<int> iv(kinds.size(), 7);
  std::vector<float> fv(kinds.size(), 7.5f);
  std::vector<double> dv(kinds.size(), 7.25);
  std::vector<Text> tv(kinds.size(), Text("old"));
  ListRead r(f);
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    switch (kinds[k]) {
      case 'i': r(iv[k]); break;
      case 'f': r(fv[k]); break;
      case 'd': r(dv[k]); break;
      default: r(tv[k]); break;
    }
  }
  r.end();
  std::string out;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    if (k > 0) out += '|';
    switch (kinds[k]) {
      case 'i': out += std::to_string(iv[k]); break;
      case 'f': out += render_float(fv[k], 9); break;
      case 'd': out += render_float(dv[k], 17); break;
      default: out += "'" + tv[k].trimmed() + "'"; break;
    }
  }
  return out;
}

std::string next_record(TextFile& f) {
  std::string line;
  return f.next_record(line) ? line : "<eof>";
}

class ListReadTest : public test_support::TempDirTest {
 protected:
  void open_with(const std::string& text) {
    f_.close();
    put("in.dat", text);
    f_.open("in.dat");
  }
  void run(const ReadCase* begin, const ReadCase* end);
  TextFile f_;
};

const ReadCase kSeparators[] = {
    {"1 2 3", "iii", "1|2|3", "<eof>"},
    {"1,2,3\nnext", "iii", "1|2|3", "next"},
    {"1\t2\t\t3", "iii", "1|2|3", "<eof>"},
    {"  1 ,  2\t,3  ", "iii", "1|2|3", "<eof>"},
    {"1\t,\t2", "ii", "1|2", "<eof>"},
    {"1 2\r\nnext\r\n", "ii", "1|2", "next"},
};

const ReadCase kRecords[] = {
    // A read goes on to the following records while it needs values...
    {"1 2\n3\nnext", "iii", "1|2|3", "next"},
    {"1\n\n  \n2 3\nnext", "iii", "1|2|3", "next"},
    {"\n\n1 2\nnext", "ii", "1|2", "next"},
    // ...and skips the rest of its last record.
    {"1 2 3 4 5\nnext", "ii", "1|2", "next"},
    {"1 2 zzz 'open\nnext", "ii", "1|2", "next"},
    {"1\n2 3 4\nnext", "ii", "1|2", "next"},
    // A read with no items skips one record, even an empty one.
    {"1 2 3\nnext", "", "", "next"},
    {"\nnext", "", "", "next"},
};

const ReadCase kSlashAndEmpty[] = {
    {"1 / 9\nnext", "iii", "1|7|7", "next"},
    {"1,/", "iii", "1|7|7", "<eof>"},
    {"1/2", "ii", "1|7", "<eof>"},
    {"/\nnext", "iii", "7|7|7", "next"},
    {"1\n/\nnext", "iii", "1|7|7", "next"},
    {"abc/def", "tt", "'abc'|'old'", "<eof>"},
    {"1,,3", "iii", "1|7|3", "<eof>"},
    {"1, ,3", "iii", "1|7|3", "<eof>"},
    {"1 , \t , 3", "iii", "1|7|3", "<eof>"},
    {",2,3", "iii", "7|2|3", "<eof>"},
    {" , , 3", "iii", "7|7|3", "<eof>"},
    {",,", "ii", "7|7", "<eof>"},
    {"1.5,,2.5d0,,x", "fdfdt", "1.5|7.25|2.5|7.25|'x'", "<eof>"},
    // A value, its comma at the end of the record and the next value on the next
    // record: no empty value between them.
    {"1,\n2,\n3", "iii", "1|2|3", "<eof>"},
    {"1 ,  \n  2 3", "iii", "1|2|3", "<eof>"},
    // The end of a record counts as a blank, so a comma that starts the next record
    // is the separator of the value before it...
    {"1\n,2,3", "iii", "1|2|3", "<eof>"},
    {"1  \n  , 2\n3", "iii", "1|2|3", "<eof>"},
    {"'ab'\n,x", "tt", "'ab'|'x'", "<eof>"},
    // ...and a second comma makes an empty value.
    {"1,\n,3", "iii", "1|7|3", "<eof>"},
    {"1\n,,3", "iii", "1|7|3", "<eof>"},
    // A comma at the start of a read's first record is a leading comma.
    {"\n,2", "ii", "7|2", "<eof>"},
};

const ReadCase kRepeats[] = {
    {"3*5", "iii", "5|5|5", "<eof>"},
    {"2*5 6", "iii", "5|5|6", "<eof>"},
    {"2*1.5,2.5", "fff", "1.5|1.5|2.5", "<eof>"},
    {"2* 6", "iii", "7|7|6", "<eof>"},
    {"2*,6", "iii", "7|7|6", "<eof>"},
    {"3*", "iii", "7|7|7", "<eof>"},
    {"2*\n6", "iii", "7|7|6", "<eof>"},
    {"2*1/", "iii", "1|1|7", "<eof>"},
    {"5*9\nnext", "ii", "9|9", "next"},
    {"1*4 5", "ii", "4|5", "<eof>"},
    {"2*'ab c' x", "ttt", "'ab c'|'ab c'|'x'", "<eof>"},
    {"2*abc", "tt", "'abc'|'abc'", "<eof>"},
    {"2*1.5d0", "df", "1.5|1.5", "<eof>"},
};

const ReadCase kTexts[] = {
    {"abc def", "tt", "'abc'|'def'", "<eof>"},
    {"abc,def/ghi", "ttt", "'abc'|'def'|'old'", "<eof>"},
    {"abc\tdef", "tt", "'abc'|'def'", "<eof>"},
    {"it's x\"y", "tt", "'it's'|'x\"y'", "<eof>"},
    {"12.5 -3", "tt", "'12.5'|'-3'", "<eof>"},
    {"'a b,c/d' z", "tt", "'a b,c/d'|'z'", "<eof>"},
    {"\"x 'y'\"", "t", "'x 'y''", "<eof>"},
    {"'it''s'", "t", "'it's'", "<eof>"},
    {"\"say \"\"hi\"\"\"", "t", "'say \"hi\"'", "<eof>"},
    {"'''' \"\"\"\"", "tt", "'''|'\"'", "<eof>"},
    {"'' x", "tt", "''|'x'", "<eof>"},
    {"'  lead'", "t", "'  lead'", "<eof>"},
    // A quoted text goes on in the next record, directly after the last character.
    {"'ab\ncd' 5\nnext", "ti", "'abcd'|5", "next"},
    {"'ab \n cd'", "t", "'ab  cd'", "<eof>"},
    {"'ab\n\nc'", "t", "'abc'", "<eof>"},
    {"'ab'/", "tt", "'ab'|'old'", "<eof>"},
    {"'pts.dat' 'My map'", "tt", "'pts.dat'|'My map'", "<eof>"},
};

const ReadCase kNumbers[] = {
    {"12 -12 +12 0 -0 007", "iiiiii", "12|-12|12|0|0|7", "<eof>"},
    {"2147483647 -2147483648", "ii", "2147483647|-2147483648", "<eof>"},
    {"12 -.5 5. 1.5E3 2.5d-2", "fffff", "12|-0.5|5|1500|0.0250000004", "<eof>"},
    {"+.5e+1 1e2 3D0 4d1 -1.25E-2", "fffff", "5|100|3|40|-0.0125000002", "<eof>"},
    {"12 -.5 5. 1.5E3 2.5d-2", "ddddd", "12|-0.5|5|1500|0.025000000000000001", "<eof>"},
    {"0.1 0.1", "fd", "0.100000001|0.10000000000000001", "<eof>"},
    {"1.5D300 -2d-300", "dd", "1.5000000000000001e+300|-2.0000000000000001e-300", "<eof>"},
    {"1e-50", "f", "0", "<eof>"},
    // Largest finite single: the text just below the midpoint to the next power of two.
    {"3.40282356e38", "f", "3.40282347e+38", "<eof>"},
    // Rounded once, to single: through a double this would tie and round to 1.
    {"1.00000005960464477539062501", "f", "1.00000012", "<eof>"},
    {"1.00000005960464477539062501D0", "f", "1.00000012", "<eof>"},
    {"1.00000005960464477539062499", "f", "1", "<eof>"},
    {"5 2.5 name 1.5d0", "iftd", "5|2.5|'name'|1.5", "<eof>"},
};

void ListReadTest::run(const ReadCase* begin, const ReadCase* end) {
  for (const ReadCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(std::string("input \"") + c->input + "\" kinds " + c->kinds);
    open_with(c->input);
    try {
      EXPECT_EQ(read_items(f_, c->kinds), c->items);
      EXPECT_EQ(next_record(f_), c->next);
    } catch (const Failure& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

#define RUN_CASES(table) run(std::begin(table), std::end(table))

TEST_F(ListReadTest, Separators) { RUN_CASES(kSeparators); }
TEST_F(ListReadTest, RecordsOfARead) { RUN_CASES(kRecords); }
TEST_F(ListReadTest, SlashAndEmptyValues) { RUN_CASES(kSlashAndEmpty); }
TEST_F(ListReadTest, RepeatCounts) { RUN_CASES(kRepeats); }
TEST_F(ListReadTest, Texts) { RUN_CASES(kTexts); }
TEST_F(ListReadTest, Numbers) { RUN_CASES(kNumbers); }

TEST_F(ListReadTest, TextsAreEightyCharactersBlankPadded) {
  const std::string longer(90, 'x');
  open_with("'" + longer + "' short");
  Text a, b("previous content that is long");
  ListRead r(f_);
  r(a)(b).end();
  EXPECT_EQ(a.view(), std::string(80, 'x'));
  EXPECT_EQ(b.view(), "short" + std::string(75, ' '));
}

TEST_F(ListReadTest, ConsecutiveReadsStartOnNewRecords) {
  open_with("1 2 3\n4, 5\n'a\nb' c\n6\n");
  int a = 0, b = 0, c = 0;
  Text t;
  common::READ(f_, a);
  common::READ(f_, b);
  common::READ(f_, t);
  common::READ(f_, c);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 4);
  EXPECT_EQ(t.trimmed(), "ab");
  EXPECT_EQ(c, 6);
  EXPECT_EQ(next_record(f_), "<eof>");
}

TEST_F(ListReadTest, SeparatorDueAtTheEndOfAReadEndsWithIt) {
  // The first read ends after "2"; the comma that starts the next record is that
  // read's leading comma.
  open_with("1 2\n,3\n");
  int a = 0, b = 0, c = 7, d = 0;
  common::READ(f_, a, b);
  common::READ(f_, c, d);
  EXPECT_EQ(c, 7);
  EXPECT_EQ(d, 3);
}

TEST_F(ListReadTest, SlashedIsReported) {
  open_with("1 /\n");
  int a = 0, b = 0;
  ListRead r(f_);
  r(a);
  EXPECT_FALSE(r.slashed());
  r(b).end();
  EXPECT_TRUE(r.slashed());
}

struct BadCase {
  const char* input;
  const char* kinds;
  int number;
  long record;
};

const BadCase kBad[] = {
    {"abc", "i", common::ERR_VALUE, 1},
    {"1.5", "i", common::ERR_VALUE, 1},
    {"1e3", "i", common::ERR_VALUE, 1},
    {"5.", "i", common::ERR_VALUE, 1},
    {"'5'", "i", common::ERR_VALUE, 1},
    {"--1", "i", common::ERR_VALUE, 1},
    {"+", "i", common::ERR_VALUE, 1},
    {"2147483648", "i", common::ERR_VALUE, 1},
    {"-2147483649", "i", common::ERR_VALUE, 1},
    {"99999999999999999999999", "i", common::ERR_VALUE, 1},
    {"abc", "f", common::ERR_VALUE, 1},
    {"'1.5'", "d", common::ERR_VALUE, 1},
    {"nan", "f", common::ERR_VALUE, 1},
    {"NaN", "d", common::ERR_VALUE, 1},
    {"inf", "f", common::ERR_VALUE, 1},
    {"-Infinity", "d", common::ERR_VALUE, 1},
    {"0x10", "f", common::ERR_VALUE, 1},
    {"1.5.2", "f", common::ERR_VALUE, 1},
    {"1.5E", "f", common::ERR_VALUE, 1},
    {"1.5E+", "d", common::ERR_VALUE, 1},
    {".", "f", common::ERR_VALUE, 1},
    {"1.5Q3", "d", common::ERR_VALUE, 1},
    {"1e39", "f", common::ERR_VALUE, 1},
    {"3.5e38", "f", common::ERR_VALUE, 1},
    {"1e309", "d", common::ERR_VALUE, 1},
    {"0*5", "i", common::ERR_VALUE, 1},
    {"99999999999999*5", "i", common::ERR_VALUE, 1},
    {"2*x", "ii", common::ERR_VALUE, 1},
    {"1 2\n3 x", "iiii", common::ERR_VALUE, 2},
    {"", "i", common::ERR_EOF, 1},
    {"", "", common::ERR_EOF, 1},
    {"1 2\n3", "iiii", common::ERR_EOF, 3},
    {"1,\n", "ii", common::ERR_EOF, 2},
    {"'abc\n", "t", common::ERR_EOF, 2},
    {"3*", "iiii", common::ERR_EOF, 2},
};

TEST_F(ListReadTest, MalformedValuesAndEndOfFileFail) {
  for (const BadCase& c : kBad) {
    SCOPED_TRACE(std::string("input \"") + c.input + "\" kinds " + c.kinds);
    open_with(c.input);
    try {
      read_items(f_, c.kinds);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& e) {
      EXPECT_EQ(e.number(), c.number) << e.what();
      EXPECT_EQ(e.file(), "in.dat");
      EXPECT_EQ(e.record(), c.record) << e.what();
    }
  }
}

TEST_F(ListReadTest, FailureMessageNamesFileRecordAndValue) {
  open_with("1\n0 zero 0\n");
  int a = 0, b = 0;
  common::READ(f_, a);
  try {
    common::READ(f_, a, b);
    FAIL() << "no failure";
  } catch (const Failure& e) {
    EXPECT_STREQ(e.what(),
                 "error 13: malformed value: file \"in.dat\", record 2: "
                 "\"zero\" where an integer is due");
  }
  EXPECT_EQ(a, 0);  // values before the bad one are taken
}

// The end of the file at its first record: the file is empty, and the message says so.
TEST_F(ListReadTest, EndOfAnEmptyFileSaysItIsEmpty) {
  struct Case {
    const char* input;
    int reads;  // reads of one integer each
    const char* message;
  };
  for (const Case& c :
       {Case{"", 1, "error 12: end of file during read: file \"in.dat\", record 1: the file is empty"},
        Case{"\n", 1, "error 12: end of file during read: file \"in.dat\", record 2"},
        Case{"5\n", 2, "error 12: end of file during read: file \"in.dat\", record 2"}}) {
    SCOPED_TRACE(c.input);
    open_with(c.input);
    int v = 0;
    try {
      for (int k = 0; k < c.reads; ++k) common::READ(f_, v);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// A quoted text may run over records, but no further than one record could hold; a long
// value is shown by its start.
TEST_F(ListReadTest, LongTextsAndValuesInMessages) {
  std::string text = "1 'open";  // the text holds the records' characters, not their ends
  const std::string line(100, 'q');
  for (long held = 4; held <= common::MAXREC; held += 100) text += "\n" + line;
  open_with(text + "'\n");
  int n = 0;
  Text t;
  try {
    common::READ(f_, n, t);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& e) {
    EXPECT_EQ(e.number(), common::ERR_VALUE);
    EXPECT_NE(std::string(e.what()).find("a quoted text longer than 8388608 characters"),
              std::string::npos)
        << e.what();
  }
  open_with(std::string(200, '7') + "x\n");
  try {
    common::READ(f_, n);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& e) {
    EXPECT_STREQ(e.what(), ("error 13: malformed value: file \"in.dat\", record 1: \"" +
                            std::string(80, '7') + "...\" where an integer is due")
                               .c_str());
  }
}

}  // namespace
