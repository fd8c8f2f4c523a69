// The sheet-script writer: the number form, the polyline state machine, trace widths
// and "PLOT.DAT", and the opening of each sheet's script.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "common/areas.hpp"
#include "common/failure.hpp"
#include "common/records.hpp"
#include "drawing/layers.hpp"
#include "drawing/script_writer.hpp"
#include "drawing_fixture.hpp"

namespace {

using drawing::PLOT;
using drawing::script_number;
using drawing::script_number_unsigned;
using drawing_test::DrawingTest;
using drawing_test::Records;

struct FormCase {
  float v;
  const char* text;
};

TEST(ScriptNumber, FormOfTheExactSingleValue) {
  const float inf = std::numeric_limits<float>::infinity();
  const FormCase cases[] = {
      {123.4567f, ".123457E+03"},
      {-123.4567f, "-.123457E+03"},
      {0.00001234f, ".123400E-04"},
      {99.99996f, ".100000E+03"},      // carry into the exponent
      {0.8f, ".800000E+00"},
      {512.0625f, ".512062E+03"},      // ties go to the even sixth digit
      {512.1875f, ".512188E+03"},
      {123456.5f, ".123456E+06"},
      {123457.5f, ".123458E+06"},
      {999999.5f, ".100000E+07"},      // tie, even is up, carry
      {999999.375f, ".999999E+06"},
      {0.9999995f, ".100000E+01"},
      {0.0f, ".000000E+00"},
      {-0.0f, ".000000E+00"},          // minus zero is not below zero
      {1.0f, ".100000E+01"},
      {1e10f, ".100000E+11"},
      {1e-10f, ".100000E-09"},
      {8388607.5f, ".838861E+07"},
      {16777216.0f, ".167772E+08"},
      {FLT_MAX, ".340282E+39"},
      {-FLT_MAX, "-.340282E+39"},
      {FLT_MIN, ".117549E-37"},
      {std::bit_cast<float>(std::uint32_t{1}), ".140130E-44"},  // smallest denormal
      // Just off a tie: rounding a nine-digit string first would go the wrong way.
      {2.7298650007168135e-09f, ".272987E-08"},
      {5.0016349962926324e+30f, ".500163E+31"},
      {8.728714998888278e-32f, ".872871E-31"},
      {inf, "***********"},
      {-inf, "***********"},
      {std::nanf(""), "***********"},
  };
  for (const FormCase& c : cases) EXPECT_EQ(script_number(c.v), c.text) << c.v;
}

TEST(ScriptNumber, UnsignedFormRefusesNegativeValues) {
  EXPECT_EQ(script_number_unsigned(0.8f), ".800000E+00");
  EXPECT_EQ(script_number_unsigned(0.0f), ".000000E+00");
  EXPECT_EQ(script_number_unsigned(-0.0f), ".000000E+00");
  EXPECT_EQ(script_number_unsigned(-0.5f), "***********");
  EXPECT_EQ(script_number_unsigned(std::nanf("")), "***********");
}

// Against the C library's exact conversion of the double that holds the single, over
// random bit patterns spread across every exponent.
TEST(ScriptNumber, AgreesWithExactConversionOverAllExponents) {
  std::mt19937 gen(12345);
  for (int i = 0; i < 200000; ++i) {
    std::uint32_t bits = gen();
    float v = std::bit_cast<float>(bits);
    if (!std::isfinite(v) || v == 0.0f) continue;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.5e", double(std::fabs(v)));
    // d.ddddde+XX -> .dddddd E (XX+1)
    int ex = std::atoi(buf + 8) + 1;
    char want[40];
    std::snprintf(want, sizeof want, "%s.%c%.5sE%c%02d", v < 0 ? "-" : "", buf[0], buf + 2,
                  ex < 0 ? '-' : '+', ex < 0 ? -ex : ex);
    ASSERT_EQ(script_number(v), want) << bits;
  }
}

TEST_F(DrawingTest, PolylineStateTable) {
  PLOT(1, 2, 3);     // move: nothing written
  PLOT(1, 2, 3);     // second move: only the start point changes
  PLOT(5, 6, 3);
  PLOT(5, 6, 2);     // first draw: opening record, then the point
  PLOT(7, 8, 2);
  PLOT(7, 8, 999);   // end codes write nothing
  PLOT(7, 8, -999);
  PLOT(10, 10, -3);  // origin to (10, 10), closes the polyline
  PLOT(-1, 0, 2);
  PLOT(-10, -10, -3);  // origin back to 0; pen at (-10, -10)
  PLOT(-2, 3, 2);
  PLOT(0, 0, 3);
  PLOT(0, 0, 3);
  EXPECT_EQ(common::SCRIPTW.XPORG, 0.0f);
  EXPECT_EQ(common::SCRIPTW.YPORG, 0.0f);
  Records want = {
      "LINE .500000E+01,.600000E+01",
      ".500000E+01,.600000E+01",
      ".700000E+01,.800000E+01",
      ".700000E+01,.800000E+01 ",
      "LINE .200000E+02,.200000E+02",
      ".900000E+01,.100000E+02",
      ".900000E+01,.100000E+02 ",
      "LINE -.100000E+02,-.100000E+02",
      "-.200000E+01,.300000E+01",
      "-.200000E+01,.300000E+01 ",
  };
  EXPECT_EQ(script(), want);
  Records pts = {
      "   5.000000       6.000000    ",
      "   7.000000       8.000000    ",
      "   9.000000       10.00000    ",
      "  -2.000000       3.000000    ",
  };
  EXPECT_EQ(plotdat(), pts);
}

// A drawn point, or the start of the line it opens, that is not finite is refused before
// it is written; a move alone writes nothing and is not refused.
TEST_F(DrawingTest, NonFiniteDrawnPointIsRefusedBeforeItIsWritten) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    float x0, y0;  // the move
    float x1, y1;  // the draw
    float xorg;    // the plot origin
    const char* message;
  };
  const Case cases[] = {
      {"drawn x", 1, 1, inf, 1, 0, "x of a drawn point is +infinity"},
      {"drawn y", 1, 1, 1, -inf, 0, "y of a drawn point is -infinity"},
      {"start", std::nanf(""), 1, 1, 1, 0, "x of the start point of a drawn line is not a number"},
      {"origin", 1, 1, 2, 2, 3.0e38f, "x of a drawn point is +infinity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    PLOT(c.xorg, 0, -3);
    PLOT(c.x0, c.y0, 3);
    try {
      PLOT(c.x1 + c.xorg, c.y1, 2);
      ADD_FAILURE() << "not refused";
    } catch (const common::Failure& f) {
      EXPECT_EQ(f.number(), common::ERR_NOT_FINITE);
      EXPECT_EQ(f.file(), "S.SCR");
      EXPECT_EQ(f.detail(), c.message);
    }
    EXPECT_EQ(script(), Records{});
    EXPECT_EQ(plotdat(), Records{});
  }
  // A move to a point that is not finite, replaced by the next move, is harmless.
  restart();
  PLOT(inf, 1, 3);
  PLOT(1, 1, 3);
  PLOT(2, 1, 2);
  PLOT(2, 1, 3);
  Records want = {"LINE .100000E+01,.100000E+01", ".200000E+01,.100000E+01",
                  ".200000E+01,.100000E+01 "};
  EXPECT_EQ(script(), want);
}

// Trace polylines: the width record, and what "PLOT.DAT" lists for widths near 0.8.
struct TraceCase {
  int iwid;
  float wlevel;
  Records script;
  Records plotdat;
};

TEST_F(DrawingTest, TracePolylinesAndPlotDat) {
  const TraceCase cases[] = {
      {80, 100.0f,
       {"COLOR   7", "TRACE .800000E+00", ".100000E+01,.200000E+01", ".100000E+01,.200000E+01",
        ".300000E+01,.200000E+01", ".300000E+01,.200000E+01 "},
       {}},
      {79, 100.0f,
       {"COLOR   7", "TRACE .790000E+00", ".100000E+01,.200000E+01", ".100000E+01,.200000E+01",
        ".300000E+01,.200000E+01", ".300000E+01,.200000E+01 "},
       {" 0 0 W=   100.0000    ", "   1.000000       2.000000    ",
        "   1.000000       2.000000    ", "   3.000000       2.000000    "}},
      {81, -2.5f,
       {"COLOR   7", "TRACE .810000E+00", ".100000E+01,.200000E+01", ".100000E+01,.200000E+01",
        ".300000E+01,.200000E+01", ".300000E+01,.200000E+01 "},
       {" 0 0 W=  -2.500000    ", "   1.000000       2.000000    ",
        "   1.000000       2.000000    ", "   3.000000       2.000000    "}},
      // Level 0: no header and no start point, the drawn points all the same.
      {79, 0.0f,
       {"COLOR   7", "TRACE .790000E+00", ".100000E+01,.200000E+01", ".100000E+01,.200000E+01",
        ".300000E+01,.200000E+01", ".300000E+01,.200000E+01 "},
       {"   1.000000       2.000000    ", "   3.000000       2.000000    "}},
      // A negative width does not fit the width's form.
      {-5, 0.0f,
       {"COLOR   7", "TRACE ***********", ".100000E+01,.200000E+01", ".100000E+01,.200000E+01",
        ".300000E+01,.200000E+01", ".300000E+01,.200000E+01 "},
       {"   1.000000       2.000000    ", "   3.000000       2.000000    "}},
  };
  for (const TraceCase& c : cases) {
    SCOPED_TRACE(c.iwid);
    reopen();
    common::FAULTGAP.WLEVEL = c.wlevel;
    drawing::SET_COLOR(7, c.iwid);
    PLOT(1, 2, 3);
    PLOT(1, 2, 2);
    PLOT(3, 2, 2);
    PLOT(3, 2, 3);
    EXPECT_EQ(script(), c.script);
    EXPECT_EQ(records_of(get("PLOT.DAT")), c.plotdat);
  }
}

// A level that is not finite is refused before anything of its trace is written.
TEST_F(DrawingTest, NonFiniteLevelOfATraceIsRefusedBeforeTheTrace) {
  reopen();
  common::FAULTGAP.WLEVEL = std::numeric_limits<float>::infinity();
  drawing::SET_COLOR(7, 79);
  PLOT(1, 2, 3);
  try {
    PLOT(3, 2, 2);
    ADD_FAILURE() << "not refused";
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.number(), common::ERR_NOT_FINITE);
    EXPECT_EQ(f.detail(), "the contour level of a drawn line is +infinity");
  }
  EXPECT_EQ(script(), Records{"COLOR   7"});
  EXPECT_EQ(records_of(get("PLOT.DAT")), Records{});
}

TEST_F(DrawingTest, WidthZeroGivesLinePolylinesAgain) {
  drawing::SET_COLOR(1, 50);
  drawing::SET_COLOR(2, 0);
  PLOT(1, 2, 3);
  PLOT(1, 2, 2);
  PLOT(1, 2, 3);
  Records want = {"COLOR   1", "COLOR   2", "LINE .100000E+01,.200000E+01",
                  ".100000E+01,.200000E+01", ".100000E+01,.200000E+01 "};
  EXPECT_EQ(script(), want);
}

class SheetOutput : public DrawingTest {
 protected:
  common::Array1<common::Text, common::MAXSHT> names;
};

TEST_F(SheetOutput, EachSheetStartsAFreshScript) {
  common::UNITS.SCRIPT.close();
  names(1) = common::Text("A.SCR");
  names(2) = common::Text("B.SCR   ");
  put("B.SCR", "old contents\r\nof an earlier run\r\nthat is long\r\n");
  drawing::OPEN_SHEET_OUTPUT(names, 1);
  PLOT(5, 5, -3);
  PLOT(1, 1, 2);
  PLOT(-5, -5, -3);
  drawing::OPEN_SHEET_OUTPUT(names, 2);
  EXPECT_EQ(common::SCRIPTW.XPORG, 0.0f);
  EXPECT_EQ(common::SCRIPTW.LASTPEN, 3);
  PLOT(1, 1, 3);
  PLOT(2, 2, 2);
  PLOT(2, 2, 3);
  common::UNITS.SCRIPT.close();
  Records a = {"REGEN", "BLIPMODE OFF", "LINE .100000E+02,.100000E+02",
               ".600000E+01,.600000E+01", ".600000E+01,.600000E+01 "};
  Records b = {"REGEN", "BLIPMODE OFF", "LINE .100000E+01,.100000E+01",
               ".200000E+01,.200000E+01", ".200000E+01,.200000E+01 "};
  EXPECT_EQ(records_of(get("A.SCR")), a);
  EXPECT_EQ(records_of(get("B.SCR")), b);
}

TEST_F(SheetOutput, BlankSheetNameIsRefusedBeforeAnythingIsWritten) {
  common::UNITS.SCRIPT.close();
  names(1) = common::Text("A.SCR");
  drawing::OPEN_SHEET_OUTPUT(names, 1);
  for (const char* blank : {"", "      "}) {
    names(2) = common::Text(blank);
    try {
      drawing::OPEN_SHEET_OUTPUT(names, 2);
      FAIL() << "blank name accepted";
    } catch (const common::Failure& f) {
      EXPECT_EQ(f.number(), common::ERR_EMPTY_NAME);
    }
  }
  // The first sheet's script is untouched and still the current one.
  EXPECT_TRUE(common::UNITS.SCRIPT.is_open());
  EXPECT_EQ(common::UNITS.SCRIPT.name(), "A.SCR");
  common::UNITS.SCRIPT.close();
  Records a = {"REGEN", "BLIPMODE OFF"};
  EXPECT_EQ(records_of(get("A.SCR")), a);
}

TEST_F(SheetOutput, ScriptIsNeverWrittenIntoAnotherFileOfTheRun) {
  common::UNITS.SCRIPT.close();
  put("VELDA.PAR", "1\r\n");
  int v = 0;
  common::UNITS.PAR.open("VELDA.PAR");
  common::READ(common::UNITS.PAR, v);
  for (const char* other : {"PLOT.DAT", "VELDA.PAR"}) {
    names(1) = common::Text(other);
    try {
      drawing::OPEN_SHEET_OUTPUT(names, 1);
      FAIL() << other << " accepted as a sheet script";
    } catch (const common::Failure& f) {
      EXPECT_EQ(f.number(), common::ERR_SAME_FILE) << other;
    }
  }
  common::UNITS.PLOTDAT.close();
  EXPECT_EQ(get("PLOT.DAT"), "");
  EXPECT_EQ(get("VELDA.PAR"), "1\r\n");
}

}  // namespace
