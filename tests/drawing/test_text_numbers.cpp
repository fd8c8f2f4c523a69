// Script text commands and stroked numbers: the four text records, and the glyphs that
// DRAW_NUMBER strokes, read back from the script and recognised by their shapes.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "common/areas.hpp"
#include "common/failure.hpp"
#include "drawing/text_numbers.hpp"
#include "drawing_fixture.hpp"

namespace {

using drawing::DRAW_NUMBER;
using drawing::WRITE_TEXT;
using drawing_test::DrawingTest;
using drawing_test::Records;

TEST_F(DrawingTest, TitleTakesFourPartsAndTwoTextRecords) {
  common::SCRIPTW.XPORG = 2.0f;
  common::SCRIPTW.YPORG = 0.0f;
  std::string title;
  for (int i = 0; i < 8; ++i) title += "0123456789";
  drawing::PUT_TEXT(10.0f, -5.0f, 5.0f, title, 0.0f, 80);
  Records want = {"TEXT .120000E+02,-.500000E+01", ".500000E+01", ".000000E+00",
                  " " + title.substr(0, 79), " 9"};
  EXPECT_EQ(script(), want);
}

TEST_F(DrawingTest, TextCountsAndSigns) {
  WRITE_TEXT(1, 1, 1, "NOTHING", 0, 0);  // n = 0: nothing at all
  WRITE_TEXT(1, 1, 1, "NOTHING", 0, -3);
  WRITE_TEXT(0.0f, 3.0f, -2.0f, "HELLO WORLD", -1.0f, 5);
  Records want = {"TEXT .000000E+00,.300000E+01",
                  "***********",
                  "***********",
                  " HELLO"};
  EXPECT_EQ(script(), want);
}

// A text whose insertion point (the plot origin included), height or rotation is not
// finite is refused before any of its records is written.
TEST_F(DrawingTest, NonFiniteTextIsRefused) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float x, y, h, rot, xorg;
    const char* message;
  };
  const Case cases[] = {
      {std::nanf(""), 0, 1, 0, 0, "x of a text's insertion point is not a number"},
      {0, -inf, 1, 0, 0, "y of a text's insertion point is -infinity"},
      {3.0e38f, 0, 1, 0, 3.0e38f, "x of a text's insertion point is +infinity"},
      {0, 0, inf, 0, 0, "the height of a text is +infinity"},
      {0, 0, 1, inf, 0, "the rotation of a text is +infinity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    restart();
    common::SCRIPTW.XPORG = c.xorg;
    try {
      WRITE_TEXT(c.x, c.y, c.h, "AB", c.rot, 4);
      ADD_FAILURE() << "not refused";
    } catch (const common::Failure& f) {
      EXPECT_EQ(f.number(), common::ERR_NOT_FINITE);
      EXPECT_EQ(f.detail(), c.message);
    }
    EXPECT_EQ(script(), Records{});
  }
}

// ---------------------------------------------------------------- stroked numbers

struct P {
  double x, y;
};

// The glyphs, as the seven points each (quarters of the height), to recognise them.
const P kGlyphs[12][7] = {
    {{-1, -2}, {-1, 2}, {1, 2}, {1, -2}, {-1, -2}, {-1, -2}, {-1, -2}},
    {{0, -2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}},
    {{-1, 2}, {1, 2}, {1, 0}, {-1, 0}, {-1, -2}, {1, -2}, {1, -2}},
    {{-1, 2}, {1, 2}, {1, 0}, {-1, 0}, {1, 0}, {1, -2}, {-1, -2}},
    {{1, -1}, {-1, -1}, {0.5, 2}, {0.5, -2}, {0.5, -2}, {0.5, -2}, {0.5, -2}},
    {{1, 2}, {-1, 2}, {-1, 0}, {1, 0}, {1, -2}, {-1, -2}, {-1, -2}},
    {{1, 2}, {-1, 2}, {-1, -2}, {1, -2}, {1, 0}, {-1, 0}, {-1, 0}},
    {{-1, 2}, {1, 2}, {0.5, -2}, {0.5, -2}, {0.5, -2}, {0.5, -2}, {0.5, -2}},
    {{1, 0}, {-1, 0}, {-1, 2}, {1, 2}, {1, -2}, {-1, -2}, {-1, 0}},
    {{1, 0}, {-1, 0}, {-1, 2}, {1, 2}, {1, -2}, {-1, -2}, {-1, -2}},
    {{-0.2, -0.7}, {0.2, -0.7}, {0.2, -0.7}, {0.2, -0.7}, {0.2, -0.7}, {0.2, -0.7}, {0.2, -0.7}},
    {{-1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}},
};
const char kGlyphChar[] = "0123456789.-";

P parse_point(const std::string& rec) {
  std::size_t comma = rec.find(',');
  return {std::strtod(rec.c_str(), nullptr), std::strtod(rec.c_str() + comma + 1, nullptr)};
}

// Reads the script as glyphs of height 4 written from right to left along x from
// (x0, y0), each one polyline of seven points, and gives the text left to right.
std::string read_glyphs(const Records& recs, double x0, double y0) {
  std::string text;
  std::size_t i = 0;
  int k = 0;
  while (i < recs.size()) {
    if (recs[i].rfind("LINE ", 0) != 0 || i + 7 >= recs.size()) {
      ADD_FAILURE() << "not a glyph polyline at record " << i;
      return text;
    }
    P pts[7];
    pts[0] = parse_point(recs[i].substr(5));
    for (int j = 1; j < 7; ++j) pts[j] = parse_point(recs[i + j]);
    EXPECT_EQ(recs[i + 7], recs[i + 6] + " ");  // closing record at point 7
    double cx = x0 - 3.2 * k;
    char found = '?';
    for (int g = 0; g < 12 && found == '?'; ++g) {
      bool same = true;
      for (int j = 0; j < 7; ++j) {
        same = same && std::fabs(pts[j].x - (cx + kGlyphs[g][j].x)) < 1e-3 &&
               std::fabs(pts[j].y - (y0 + kGlyphs[g][j].y)) < 1e-3;
      }
      if (same) found = kGlyphChar[g];
    }
    text.insert(text.begin(), found);
    i += 8;
    ++k;
  }
  return text;
}

struct NumberCase {
  float v;
  int ndec;
  const char* text;
};

TEST_F(DrawingTest, NumbersAreStrokedRightToLeft) {
  const NumberCase cases[] = {
      {0.0f, 0, "0"},
      {0.05f, 2, "0.05"},
      {-3.7f, 0, "-4"},
      {9.96f, 1, "10.0"},          // estimate from 9.96, four glyphs drawn
      {12345.0f, -2, "123"},       // scaled down, no point, no trailing zeros
      {126.5f, 0, "127"},          // exactly half: rounded up
      {1234.5678f, 2, "1234.57"},
      {5.0f, 3, "5.000"},
      {-0.3f, 0, "-0"},            // the sign of the value, whatever the rounding
      {3e38f, 0, "300000000549775575777803994281145270272"},  // every digit of the single
      {5.0f, INT_MIN, "0"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    reopen();
    float dlast = -1.0e30f;
    DRAW_NUMBER(c.v, 4.0f, 100.0f, 50.0f, c.ndec, 0.0f, dlast, 1.0e30f);
    EXPECT_EQ(dlast, 1.0e30f);
    EXPECT_EQ(read_glyphs(script(), 100.0, 50.0), c.text);
  }
}

TEST_F(DrawingTest, MinusFourStrokeByStroke) {
  float dlast = -100.0f;
  DRAW_NUMBER(-3.7f, 4.0f, 100.0f, 100.0f, 0, 0.0f, dlast, 100.0f);
  Records want = {
      "LINE .101000E+03,.990000E+02", ".990000E+02,.990000E+02", ".100500E+03,.102000E+03",
      ".100500E+03,.980000E+02",      ".100500E+03,.980000E+02", ".100500E+03,.980000E+02",
      ".100500E+03,.980000E+02",      ".100500E+03,.980000E+02 ",
      "LINE .958000E+02,.100000E+03", ".978000E+02,.100000E+03", ".978000E+02,.100000E+03",
      ".978000E+02,.100000E+03",      ".978000E+02,.100000E+03", ".978000E+02,.100000E+03",
      ".978000E+02,.100000E+03",      ".978000E+02,.100000E+03 ",
  };
  EXPECT_EQ(script(), want);
}

TEST_F(DrawingTest, NumberSpacingTest) {
  // 9.96 with one decimal: estimate 2, room needed 2 x 0.8 + 4 (not (2 x 0.8 + 1) x 4).
  const float need = 2.0f * 0.8f + 4.0f;
  float dlast = 0.0f;
  DRAW_NUMBER(9.96f, 4.0f, 100.0f, 50.0f, 1, 0.0f, dlast, std::nextafter(need, 0.0f));
  EXPECT_EQ(dlast, 0.0f);
  EXPECT_TRUE(script().empty());
  reopen();
  DRAW_NUMBER(9.96f, 4.0f, 100.0f, 50.0f, 1, 0.0f, dlast, need);  // equality: drawn
  EXPECT_EQ(dlast, need);
  EXPECT_EQ(read_glyphs(script(), 100.0, 50.0), "10.0");
}

TEST_F(DrawingTest, NumbersThatWouldNeverEndDrawNothing) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float v;
    int ndec;
  } cases[] = {{inf, 0}, {-inf, 2}, {std::nanf(""), 0}, {1e30f, 10}, {0.0f, 50},
               {1.0f, 1000}, {1.0f, INT_MAX}};
  for (const Case& c : cases) {
    float dlast = -100.0f;
    DRAW_NUMBER(c.v, 1.0f, 0.0f, 0.0f, c.ndec, 0.0f, dlast, 100.0f);
    EXPECT_EQ(dlast, -100.0f) << c.v << " " << c.ndec;
  }
  EXPECT_TRUE(script().empty());
}

TEST_F(DrawingTest, GlyphStepsBackAlongTheWritingDirection) {
  float x = 10.0f, y = 20.0f;
  const float ang = static_cast<float>(std::numbers::pi / 2);
  drawing::DRAW_GLYPH(1, 4.0f, x, y, std::cos(ang), std::sin(ang));
  EXPECT_NEAR(x, 10.0f, 1e-5f);
  EXPECT_FLOAT_EQ(y, 16.8f);
  // Glyph 1 upright is (0, -2) to (0, 2); turned a quarter it runs from (12, 20) to (8, 20).
  Records got = script();
  ASSERT_EQ(got.size(), 8u);
  P first = parse_point(got[0].substr(5));
  P last = parse_point(got[6]);
  EXPECT_NEAR(first.x, 12.0, 1e-4);
  EXPECT_NEAR(first.y, 20.0, 1e-4);
  EXPECT_NEAR(last.x, 8.0, 1e-4);
  EXPECT_NEAR(last.y, 20.0, 1e-4);
}

}  // namespace
