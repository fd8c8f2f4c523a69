/*
 * Tests the reader of sheet scripts: a script held in a string goes through read_text into a
 * Recorder, and the items it records are checked for kind, layer, colour, width, points and text.
 * Records setting layer and colour change the pen of later items and record nothing themselves.
 * Refusals come back as common::Failure, checked for error number, file name, 1-based record
 * number and a piece of the message. Further tests check the limits on record and text length and
 * how a message quotes the bad record.
 */
#include <gtest/gtest.h>

#include <string>

#include "viewer_fixture.hpp"

namespace {

using viewer_test::Recorder;
using viewer_test::read_text;

// The records of a sheet as CONTOUR_MAP writes them, CR LF each: layers, colours, a plain
// and a trace polyline, and an 80-character title in two records.
std::string sheet() {
  // 9 characters of words and 71 blanks make the 80 characters of the title.
  const std::string title = "Map title" + std::string(71, ' ');
  // The two null entries mark where the two title records go; the loop below fills them in.
  const char* recs[] = {
      "REGEN", "BLIPMODE OFF", "LAYER", "N", "CONTO ", "LAYER", "OF", "CONTO ",
      "LAYER", "S", "0 ", "COLOR   7",
      "TEXT .200000E+02,-.275000E+01", ".500000E+01", ".000000E+00",
      nullptr, nullptr,
      "LINE .200000E+02,.200000E+02", ".316792E+02,.200000E+02", ".316792E+02,.200000E+02 ",
      "LAYER", "S", "CONTO ", "COLOR   1",
      "TRACE .300000E+00", "-.100000E+01,.000000E+00", ".100000E+01,.200000E+01",
      ".100000E+01,.200000E+01 ",
      "LAYER", "S", "0 ",
  };
  std::string s;
  for (const char* r : recs) {
    // The first null finds no " Map" in s yet and takes characters 1 to 79; the second finds it
    // and takes the 80th, which is a blank.
    if (r == nullptr) {
      // The title: one blank and 79 characters, then one blank and the 80th.
      s += (s.find(" Map") == std::string::npos ? " " + title.substr(0, 79)
                                                 : " " + title.substr(79, 1));
    } else {
      s += r;
    }
    // Every record, the last included, ends in CR LF.
    s += "\r\n";
  }
  return s;
}

TEST(SheetScript, ReadsLinesTracesAndTextsWithTheirPens) {
  Recorder r;
  read_text(sheet(), r);
  // Only TEXT, LINE and TRACE give items; each LAYER and COLOR record only sets the pen for the
  // items after it.
  ASSERT_EQ(r.items.size(), 3u);
  const auto& t = r.items[0];
  EXPECT_EQ(t.kind, "text");
  // The layer record "0 " comes back without its trailing blank, as "CONTO " does below.
  EXPECT_EQ(t.layer, "0");
  EXPECT_EQ(t.colour, 7);
  EXPECT_EQ(t.chars, "Map title");  // both records, trailing blanks removed
  // A text's numbers are its position (20, -2.75), then its height 5 and its rotation 0.
  EXPECT_EQ(t.xy, (std::vector<double>{20.0, -2.75, 5.0, 0.0}));
  const auto& line = r.items[1];
  EXPECT_EQ(line.kind, "line");
  EXPECT_EQ(line.width, 0.0);
  // The closing record is a point of the line as well.
  EXPECT_EQ(line.xy, (std::vector<double>{20, 20, 31.6792, 20, 31.6792, 20}));
  const auto& trace = r.items[2];
  EXPECT_EQ(trace.layer, "CONTO");
  EXPECT_EQ(trace.colour, 1);
  EXPECT_DOUBLE_EQ(trace.width, 0.3);
  EXPECT_EQ(trace.xy, (std::vector<double>{-1, 0, 1, 2, 1, 2}));
}

TEST(SheetScript, TakesBareLineEndsAndALastRecordWithout) {
  Recorder r;
  // Bare LF ends are taken, a trailing blank ("5,6 ") closes the polyline, and the final record "
  // abc" needs no line end.
  read_text("LINE 1,2\n3,4\n5,6 \nTEXT 0,0\n1\n0\n abc", r);
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(r.items[0].xy, (std::vector<double>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(r.items[1].chars, "abc");
  Recorder empty;
  // Empty input records nothing and raises nothing.
  read_text("", empty);
  EXPECT_TRUE(empty.items.empty());
}

TEST(SheetScript, LayerOffAndNewDoNotChangeTheCurrentLayer) {
  Recorder r;
  // Only "S" sets the current layer, so the line is drawn on POINT even after N and OF name
  // others.
  read_text("LAYER\r\nS\r\nPOINT \r\nLAYER\r\nN\r\nFAULT \r\nLAYER\r\nOF\r\nBOUND \r\n"
            "LINE 0,0\r\n1,1 \r\n", r);
  ASSERT_EQ(r.items.size(), 1u);
  EXPECT_EQ(r.items[0].layer, "POINT");
}

// Every record the reader cannot take: the error's number, the record it names and a
// piece of the message.
struct BadCase {
  const char* script;
  int number;
  long record;
  const char* says;
};

// Error 13 is a malformed record, 20 a name or text beyond its capacity, and 12 input that ends
// inside a command; the record number counts from 1.
const BadCase kBad[] = {
    {"REGEN\r\nZOOM E\r\n", 13, 2, "not a command of the sheet scripts"},
    {"REGEN\r\n\r\nLINE 0,0\r\n", 13, 2, "an empty record where a command is due"},
    {"LINE 1,2\r\nLAYER\r\n", 13, 2, "a point record \"x,y\" expected, found \"LAYER\""},
    {"LINE 1,2 \r\n3,4 \r\n", 13, 1, "start point of the LINE polyline has a trailing blank"},
    {"LINE 1;2\r\n", 13, 1, "a point record"},
    {"LINE 1, 2\r\n", 13, 1, "a number expected for the point's y"},
    {"LINE x,1\r\n", 13, 1, "a number expected for the point's x"},
    {"LINE 0,0\r\ninf,1 \r\n", 13, 2, "point's x is not finite"},
    {"LINE 0,0\r\n1,nan\r\n", 13, 2, "point's y is not finite"},
    {"LINE 0,0\r\n1,.340283E+39\r\n", 13, 2, "point's y is beyond single precision"},
    {"LINE 0,0\r\n1,2  \r\n", 13, 2, "a number expected for the point's y"},
    {"LINE .1E+01,.2E+01\r\n.1E+01,.2E+01 \r\nLINE\r\n", 13, 3, "not a command"},
    {"TRACE ***********\r\n", 13, 1, "trace width is asterisks"},
    {"TRACE -.500000E+00\r\n", 13, 1, "a trace width below 0"},
    {"TRACE .5\r\n1,2 \r\n", 13, 2, "start point of the TRACE polyline has a trailing blank"},
    {"COLOR\r\n", 13, 1, "not a command"},
    {"COLOR  seven\r\n", 13, 1, "a colour number expected"},
    {"COLOR *****\r\n", 13, 1, "a colour number expected"},
    {"COLOR 99999999999\r\n", 13, 1, "a colour number expected"},
    {"LAYER\r\nX\r\n", 13, 2, "a LAYER option (N, S, ON or OF) expected"},
    {"LAYER\r\nS\r\n   \r\n", 13, 3, "an empty layer name"},
    {"LAYER\r\nS\r\nCON TO\r\n", 13, 3, "letters, digits, $, - and _ only"},
    {"LAYER\r\nS\r\nABCDEFGHIJKLMNOPQRSTUVWXYZ0123456\r\n", 20, 3, "layer name longer than 31"},
    {"TEXT 1,2\r\n***********\r\n", 13, 2, "text height is asterisks"},
    {"TEXT 1,2\r\n5\r\nright\r\n", 13, 3, "text rotation"},
    {"TEXT 1,2\r\n5\r\n0\r\ntitle\r\n", 13, 4, "one blank, then the text"},
    {"TEXT 1,2\r\n5\r\n0\r\n\r\n", 13, 4, "one blank, then the text"},
    {"LINE 0,0\r\n1,1\r\n", 12, 2, "ends inside a polyline begun at record 1"},
    {"REGEN\r\nTEXT 1,2\r\n5\r\n", 12, 3, "ends inside a TEXT command begun at record 2"},
    {"LAYER\r\nS\r\n", 12, 2, "ends inside a LAYER command begun at record 1"},
    {"TRACE .3\r\n", 12, 1, "ends inside a polyline"},
};

TEST(SheetScript, RefusesEveryRecordItCannotReadNamingFileAndRecord) {
  for (const BadCase& c : kBad) {
    SCOPED_TRACE(c.script);
    Recorder r;
    try {
      // The file name given here is the one the failure reports.
      read_text(c.script, r, "bad.scr");
      ADD_FAILURE() << "not refused";
    } catch (const common::Failure& f) {
      EXPECT_EQ(f.number(), c.number);
      EXPECT_EQ(f.file(), "bad.scr");
      EXPECT_EQ(f.record(), c.record);
      EXPECT_NE(std::string(f.what()).find(c.says), std::string::npos) << f.what();
    }
  }
}

TEST(SheetScript, RefusesOverlongRecordsAndTextsWithoutReadingThemWhole) {
  struct Long {
    std::string script;
    int number;
    long record;
  };
  const Long cases[] = {
      {"REGEN\r\n" + std::string(10000000, 'x'), 13, 2},  // no line end at all
      {"REGEN\r\nLINE 0,0" + std::string(250, '0') + "\r\n", 13, 2},
      // A text may run over records, but not beyond its capacity.
      {"TEXT 0,0\r\n1\r\n0\r\n " + std::string(200, 'a') + "\r\n " + std::string(60, 'b') +
           "\r\n",
       20, 5},
  };
  for (const Long& c : cases) {
    Recorder r;
    try {
      read_text(c.script, r);
      ADD_FAILURE() << "not refused";
    } catch (const common::Failure& f) {
      EXPECT_EQ(f.number(), c.number) << f.what();
      EXPECT_EQ(f.record(), c.record) << f.what();
    }
  }
  // The longest record taken: 256 characters, and its CR.
  Recorder r;
  // 252 zeros and "1,2 " make exactly 256 characters; the zeros lead the x value, read as 1.
  read_text("LINE 0,0\r\n" + std::string(252, '0') + "1,2 \r\n", r);
  ASSERT_EQ(r.items.size(), 1u);
}

TEST(SheetScript, AMessageQuotesAtMostEightyCharactersOnOneLine) {
  Recorder r;
  try {
    // 100 q's, a tab and a stray CR: the quote stops at 80 characters with "..." and the message
    // stays on one line.
    read_text("Z" + std::string(100, 'q') + "\t\r\r\n", r);
    ADD_FAILURE() << "not refused";
  } catch (const common::Failure& f) {
    const std::string line = common::failure_line("SHEET_VIEWER", f);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // With no file name passed, the failure names "t.scr".
    EXPECT_NE(line.find("SHEET_VIEWER: error 13: malformed value: file \"t.scr\", record 1: "),
              std::string::npos) << line;
    EXPECT_NE(line.find("\"Z" + std::string(79, 'q') + "...\""), std::string::npos) << line;
  }
  Recorder nul;
  try {
    // The length 16 keeps the embedded NUL, which the message shows as \x00.
    read_text(std::string("LINE 0,0\r\n1,\0 \r\n", 16), nul);
    ADD_FAILURE() << "not refused";
  } catch (const common::Failure& f) {
    EXPECT_NE(std::string(f.what()).find("\"1,\\x00 \""), std::string::npos) << f.what();
  }
}

}  // namespace
