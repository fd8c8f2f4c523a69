// Levels, the frame of the grid area, the fault-gap switch, the nudging of node values
// and the refusal of counts that do not fit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/failure.hpp"
#include "contouring/contour_fixture.hpp"

namespace contouring_test {
namespace {

using common::FAULTGAP;
using common::SCALEA;

struct LevelCase {
  float zlo, zhi, cint;
  std::vector<double> expected;  // the moved levels in double precision
};

TEST_F(Contour, LevelListsFromZloByCint) {
  const LevelCase cases[] = {
      {0, 50, 10, {0, 10.000001, 20.000001, 30.000001, 40.000001, 50.000001}},
      {50, 0, -10, {50.000001, 40.000001, 30.000001, 20.000001, 10.000001, 0}},
      {50, 0, 10, {50.000001, 60.000001, 70.000001, 80.000001, 90.000001, 100.000001}},
      {-20, 0, 10, {-20.000001, -10.000001, 0}},
      // The count comes from the absolute value; levels always start at ZLO.
      {0, -20, 10, {0, 10.000001, 20.000001}},
  };
  for (const LevelCase& c : cases) {
    reset();
    SCALEA.IMARG = 2;
    fill(3, 5, [](double x, double) { return -30.0 + 35.0 * x; });  // -30 .. 110
    contour(3, 5, 1, c.zlo, c.zhi, c.cint);
    std::vector<float> want;
    for (double l : c.expected) want.push_back(static_cast<float>(l));
    EXPECT_EQ(levels(), want) << c.zlo << " " << c.zhi << " " << c.cint;
  }
  EXPECT_EQ(static_cast<float>(50.000001), 50.0f);
}

TEST_F(Contour, OnlyLevelsWithinTheStoredExtremesAreTraced) {
  SCALEA.IMARG = 2;
  // 0 .. 30: the level 30 moved to 30.000001 lies above the largest value.
  fill(3, 4, [](double x, double) { return 10.0 * x; });
  contour(3, 4, 1, 0, 50, 10);
  EXPECT_EQ(levels(), (std::vector<float>{0.0f, static_cast<float>(10.000001),
                                          static_cast<float>(20.000001)}));
  EXPECT_EQ(node(1, 4), 30.0f);  // an inactive level nudges nothing
  EXPECT_EQ(node(1, 2), static_cast<float>(10.000001 + 0.0001));

  // -30 .. 0: the level 0 equals the largest value and is traced.
  reset();
  SCALEA.IMARG = 2;
  fill(3, 4, [](double x, double) { return -10.0 * x; });
  contour(3, 4, 1, 0, -30, -10);
  EXPECT_EQ(levels(), (std::vector<float>{0.0f, static_cast<float>(-10.000001),
                                          static_cast<float>(-20.000001)}));
}

TEST_F(Contour, NoLevelsDrawsTheFrameAndTheFinalMove) {
  for (float cint : {0.0f, 2.0e10f}) {
    reset();
    SCALEA.IMARG = 2;
    FAULTGAP.JUMPF = 3.0f;
    fill(3, 4, [](double x, double y) { return x + y; });
    contour(3, 4, 2, 0, 10, cint, 2.0f, 3.0f);
    // IGAPPEN is 10 while the frame is drawn, 2 from then on.
    const std::vector<PenCall> want = {
        {true, 0, 0, 3, 10, 0},      {false, 0, 0, 3, 10, 0}, {false, 0, 6, 2, 10, 0},
        {false, 6, 6, 2, 10, 0},     {false, 6, 0, 2, 10, 0}, {false, 0, 0, 2, 10, 0},
        {false, 0, 0, 3, 2, 0},
    };
    ASSERT_EQ(CALLS.size(), want.size()) << cint;
    for (std::size_t k = 0; k < want.size(); ++k) {
      EXPECT_EQ(CALLS[k].select, want[k].select) << k;
      EXPECT_EQ(CALLS[k].x, want[k].x) << k;
      EXPECT_EQ(CALLS[k].y, want[k].y) << k;
      EXPECT_EQ(CALLS[k].code, want[k].code) << k;
      EXPECT_EQ(CALLS[k].igappen, want[k].igappen) << k;
    }
    // The gap is the diagonal of one sub-cell (1 x 1.5 drawing units).
    EXPECT_FLOAT_EQ(FAULTGAP.GAP, std::sqrt(1.0f + 2.25f));
    EXPECT_FLOAT_EQ(FAULTGAP.JUMPD, 3.0f * std::sqrt(1.0f + 2.25f));
  }
}

TEST_F(Contour, NodesCloseToAnActiveLevelAreMovedBeforeTracing) {
  SCALEA.IMARG = 0;  // margin nodes take part
  fill(4, 4, [](double, double) { return 5.0; });
  node(1, 1) = -1.0f;
  node(4, 4) = 35.0f;
  node(2, 2) = 10.0f;       // equal to the level 10.000001 within 0.0001
  node(2, 3) = 10.0002f;    // 0.0002 above: left alone
  node(3, 2) = 29.99995f;   // below 30.000001 by less than 0.0001
  S(1, 1) = 20.0f;          // a margin node
  contour(4, 4, 2, 0, 30, 10);
  EXPECT_EQ(node(2, 2), static_cast<float>(10.000001 + 0.0001));
  EXPECT_EQ(node(2, 3), 10.0002f);
  EXPECT_EQ(node(3, 2), static_cast<float>(30.000001 + 0.0001));
  EXPECT_EQ(S(1, 1), static_cast<float>(20.000001 + 0.0001));
  EXPECT_EQ(node(1, 2), 5.0f);
}

TEST_F(Contour, HugeLevelCountsTraceOnlyTheActiveLevels) {
  SCALEA.IMARG = 2;
  fill(3, 4, [](double x, double) { return x; });  // 0 .. 3
  // Two thousand million levels, three of them within the values.
  contour(3, 4, 1, -1.0e9f, 1.0e9f, 1.0f);
  EXPECT_EQ(levels(), (std::vector<float>{0.0f, static_cast<float>(1.000001),
                                          static_cast<float>(2.000001)}));
  reset();
  SCALEA.IMARG = 2;
  fill(3, 4, [](double x, double) { return x; });
  contour(3, 4, 1, 1.0e9f, -1.0e9f, -1.0f);
  EXPECT_EQ(levels(), (std::vector<float>{static_cast<float>(2.000001),
                                          static_cast<float>(1.000001), 0.0f}));
}

TEST_F(Contour, CountsThatDoNotFitAreRefused) {
  SCALEA.IMARG = 2;
  fill(3, 4, [](double x, double) { return x; });
  try {
    contour(3, 4, 1, 0.0f, 1.0f, 1.0e-30f);
    FAIL() << "level count accepted";
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.number(), common::ERR_INT_RANGE);
    EXPECT_NE(std::string(f.what()).find("number of contour levels"), std::string::npos);
  }
  try {
    contour(3, 4, 1 << 30, 0.0f, 1.0f, 1.0f);
    FAIL() << "sub-node count accepted";
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.number(), common::ERR_INT_RANGE);
    EXPECT_NE(std::string(f.what()).find("sub-cells along x"), std::string::npos);
  }
}

TEST_F(Contour, AGridOfOneNodeColumnHasNoContours) {
  SCALEA.IMARG = 2;
  fill(4, 1, [](double, double y) { return y; });
  contour(4, 1, 2, 0.5f, 2.5f, 1.0f);
  EXPECT_EQ(levels().size(), 3u);
  EXPECT_TRUE(lines().empty());
  reset();
  SCALEA.IMARG = 2;
  fill(1, 4, [](double x, double) { return x; });
  contour(1, 4, 2, 0.5f, 2.5f, 1.0f);
  EXPECT_EQ(levels().size(), 3u);
  EXPECT_TRUE(lines().empty());
}

}  // namespace
}  // namespace contouring_test
