// Layers, colours and the colour table: the layer records, the colour record's
// columns, the end of an open polyline at a colour change, the reading of the table
// and the pen of a contour level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/areas.hpp"
#include "common/failure.hpp"
#include "common/records.hpp"
#include "drawing/layers.hpp"
#include "drawing/script_writer.hpp"
#include "drawing_fixture.hpp"

namespace {

using drawing::SELECT_PEN;
using drawing::SET_COLOR;
using drawing::SET_LAYER;
using drawing_test::DrawingTest;
using drawing_test::Records;

TEST_F(DrawingTest, DefineLayersWritesTwentyFourRecords) {
  drawing::DEFINE_LAYERS();
  Records want = {"LAYER", "N",  "CONTO ", "LAYER", "N",  "FAULT ", "LAYER", "N",
                  "POINT ", "LAYER", "N",  "BOUND ", "LAYER", "OF", "CONTO ", "LAYER",
                  "OF", "FAULT ", "LAYER", "OF", "POINT ", "LAYER", "OF", "BOUND "};
  EXPECT_EQ(script(), want);
}

TEST_F(DrawingTest, SetLayerByKind) {
  for (int kind : {0, 1, 2, 3, 4, 5, -1}) SET_LAYER(kind);
  Records want = {"LAYER", "S", "0 ",     "LAYER", "S", "CONTO ", "LAYER", "S",
                  "FAULT ", "LAYER", "S", "POINT ", "LAYER", "S", "BOUND "};
  EXPECT_EQ(script(), want);
}

TEST_F(DrawingTest, ColourRecordColumns) {
  struct Case {
    int icol;
    const char* rec;
  };
  const Case cases[] = {
      {0, "COLOR   0"},      {7, "COLOR   7"},      {9, "COLOR   9"},
      {10, "COLOR   10"},    {12, "COLOR   12"},    {99, "COLOR   99"},
      {100, "COLOR   100"},  {256, "COLOR   256"},  {1000, "COLOR  1000"},
      {99999, "COLOR 99999"}, {100000, "COLOR *****"}, {-5, "COLOR  -5"},
      {-99, "COLOR -99"},    {-100, "COLOR ***"},
  };
  for (const Case& c : cases) SET_COLOR(c.icol, 0);
  Records got = script();
  ASSERT_EQ(got.size(), std::size(cases));
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], cases[i].rec);
}

TEST_F(DrawingTest, ColourChangeEndsAnOpenPolyline) {
  drawing::PLOT(1, 1, 3);
  drawing::PLOT(1, 1, 2);
  drawing::PLOT(2, 1, 2);
  SET_COLOR(3, 0);  // closing record, then the colour
  SET_COLOR(4, 0);  // only the colour
  EXPECT_EQ(common::SCRIPTW.LASTPEN, 3);
  drawing::PLOT(2, 2, 2);  // a draw right after starts where the last polyline ended
  drawing::PLOT(2, 2, 3);
  Records want = {"LINE .100000E+01,.100000E+01",
                  ".100000E+01,.100000E+01",
                  ".200000E+01,.100000E+01",
                  ".200000E+01,.100000E+01 ",
                  "COLOR   3",
                  "COLOR   4",
                  "LINE .200000E+01,.100000E+01",
                  ".200000E+01,.200000E+01",
                  ".200000E+01,.200000E+01 "};
  EXPECT_EQ(script(), want);
}

// The colour table of the parameter file, then the record that follows it.
class ColourTable : public DrawingTest {
 protected:
  void open_par(const std::string& text) {
    put("VELDA.PAR", text);
    common::UNITS.PAR.open("VELDA.PAR");
  }
  int next_record_value() {
    int v = 0;
    common::READ(common::UNITS.PAR, v);
    return v;
  }
  // Pens: negative 1, positive 2, index 3, zero 4, normal 5, boundary 6, faults 7.
  void load_table(const char* cintx) {
    open_par(std::string("1\n5 0\n4 0\n2 0\n1 0\n") + cintx + "\n3 0\n6 0\n7 0\n26\n");
    SELECT_PEN(0, 0.0f);
  }
};

TEST_F(ColourTable, UsedTableIsReadAndAppliesTheNormalPen) {
  open_par("1 extra values are skipped\n5 25\n4 0\n2 0\n1 0\n50.0\n3 0\n6 0\n7 80\n26\n");
  SELECT_PEN(0, 0.0f);
  EXPECT_EQ(next_record_value(), 26);
  const common::ColourTable& t = common::COLTAB;
  EXPECT_EQ(t.USECOL, 1);
  EXPECT_EQ(t.IWIDD, 25);
  EXPECT_EQ(t.CINTX, 50.0f);
  EXPECT_EQ(t.ICOLF, 7);
  EXPECT_EQ(t.IWIDF, 80);
  EXPECT_EQ(common::SCRIPTW.IWIDTH, 25);
  EXPECT_EQ(common::SCRIPTW.WIDTH, 0.25f);
  Records want = {"COLOR   5"};
  EXPECT_EQ(script(), want);
}

TEST_F(ColourTable, UnusedTableWritesNoColours) {
  for (const char* usecol : {"0", "2"}) {
    restart();
    open_par(std::string(usecol) + "\n26\n");
    SELECT_PEN(0, 0.0f);
    EXPECT_EQ(next_record_value(), 26);
    for (int kind = 1; kind <= 4; ++kind) SELECT_PEN(kind, 100.0f);
    drawing::PLOT(1, 1, 3);
    drawing::PLOT(1, 1, 2);
    drawing::PLOT(1, 1, 3);
    Records want = {"LINE .100000E+01,.100000E+01", ".100000E+01,.100000E+01",
                    ".100000E+01,.100000E+01 "};
    EXPECT_EQ(script(), want);
  }
}

TEST_F(ColourTable, MalformedOrMissingRecordFailsTheRead) {
  open_par("1\n5 0\n4 0\nred 0\n");
  try {
    SELECT_PEN(0, 0.0f);
    FAIL() << "malformed colour accepted";
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.number(), common::ERR_VALUE);
    EXPECT_EQ(f.record(), 4);
  }
  restart();
  open_par("1\n5 0\n");
  try {
    SELECT_PEN(0, 0.0f);
    FAIL() << "short colour table accepted";
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.number(), common::ERR_EOF);
  }
}

// A colour outside -99 .. 99999 or a negative width would be written as asterisks: the
// record is refused where it is read, naming it; the limits themselves are taken.
TEST_F(ColourTable, PenThatDoesNotFitItsRecordIsMalformed) {
  struct Case {
    const char* table;  // records 17 to 25
    long record;        // 0: taken
    const char* message;
  };
  const char* kTail = "3 0\n6 0\n7 0\n26\n";
  const Case cases[] = {
      {"1\n1000000 0\n4 0\n2 0\n1 0\n50\n", 2,
       "colour 1000000 of the normal pen does not fit a colour record (-99 to 99999)"},
      {"1\n5 0\n4 0\n2 0\n-100 0\n50\n", 5,
       "colour -100 of the negative-contour pen does not fit a colour record (-99 to 99999)"},
      {"1\n5 0\n4 -1\n2 0\n1 0\n50\n", 3,
       "trace width -1 of the zero-contour pen is below 0 and does not fit a trace record"},
      {"1\n99999 2147483647\n-99 0\n2 0\n1 0\n50\n", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    restart();
    open_par(std::string(c.table) + kTail);
    try {
      SELECT_PEN(0, 0.0f);
      EXPECT_EQ(c.record, 0) << "not refused";
      EXPECT_EQ(next_record_value(), 26);
    } catch (const common::Failure& f) {
      EXPECT_EQ(f.number(), common::ERR_VALUE);
      EXPECT_EQ(f.file(), "VELDA.PAR");
      EXPECT_EQ(f.record(), c.record);
      EXPECT_EQ(f.detail(), c.message);
    }
  }
  // The boundary and fault pens, read after the normal pen is applied, are refused too.
  restart();
  open_par("1\n5 0\n4 0\n2 0\n1 0\n50\n3 0\n6 0\n7 -80\n26\n");
  EXPECT_THROW(SELECT_PEN(0, 0.0f), common::Failure);
}

struct LevelCase {
  const char* cintx;
  float level;
  Records colours;  // after the normal pen
};

TEST_F(ColourTable, ContourPenByLevel) {
  const LevelCase cases[] = {
      {"50", 100.0f, {"COLOR   2", "COLOR   3"}},   // positive, then index wins
      {"50", 75.0f, {"COLOR   2"}},
      {"50", 0.0f, {"COLOR   3", "COLOR   4"}},    // index, then zero wins
      {"50", -100.0f, {"COLOR   1", "COLOR   3"}},  // k = -2
      // The thresholds themselves take the signed pens (q near 0: an index level too).
      {"50", -0.00001f, {"COLOR   1", "COLOR   3"}},
      {"50", 0.00001f, {"COLOR   2", "COLOR   3"}},
      {"0.001", 0.00001f, {"COLOR   2"}},
      {"50", 0.000005f, {"COLOR   3", "COLOR   4"}},
      // The tolerance lies on the far side of each multiple from 0.
      {"1", 2.0005f, {"COLOR   2", "COLOR   3"}},
      {"1", -2.0005f, {"COLOR   1", "COLOR   3"}},
      {"1", 1.9995f, {"COLOR   2"}},
      {"1", -1.9995f, {"COLOR   1"}},
      // No interval: only level 0 is an index level.
      {"0", 0.0f, {"COLOR   3", "COLOR   4"}},
      {"0", 5.0f, {"COLOR   2"}},
      // A quotient beyond 32 bits is no index level.
      {"1e-6", 1.0e4f, {"COLOR   2"}},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(std::string(c.cintx) + " " + std::to_string(c.level));
    restart();
    load_table(c.cintx);
    SELECT_PEN(1, c.level);
    Records want = {"COLOR   5"};
    want.insert(want.end(), c.colours.begin(), c.colours.end());
    EXPECT_EQ(script(), want);
  }
}

TEST_F(ColourTable, NormalBoundaryAndFaultPens) {
  load_table("50");
  SELECT_PEN(2, 0.0f);
  SELECT_PEN(3, 0.0f);
  SELECT_PEN(4, 0.0f);
  SELECT_PEN(5, 0.0f);
  Records want = {"COLOR   5", "COLOR   5", "COLOR   6", "COLOR   7"};
  EXPECT_EQ(script(), want);
}

}  // namespace
