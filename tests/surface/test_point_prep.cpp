// Points moved off faults, and the order of the points by coarse cells.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "common/areas.hpp"
#include "common/failure.hpp"
#include "surface/point_prep.hpp"
#include "surface_fixture.hpp"

namespace {

using common::POINTSET;
using common::RAWXY;
using common::ROTATION;
using surface_test::add_fault;
using surface_test::failure_number;
using surface_test::XY;

// ---------------------------------------------------------------- SHIFT_OFF_FAULTS

class ShiftOffFaults : public surface_test::Areas {};

struct ShiftCase {
  const char* name;
  std::vector<std::vector<XY>> faults;  // vertices as read
  XY p;                                 // the point as read
  float angle;                          // map rotation, degrees
  XY move;                              // expected move in the working frame
};

// Each row places one point near the listed faults and checks how far SHIFT_OFF_FAULTS moves it in
// the working frame. Rows with several faults check that moves from different faults add up, and
// that a point on a first vertex blocks moves from that fault and from later ones.
TEST_F(ShiftOffFaults, Table) {
  // A unit step along +y of the read frame becomes (sin 30°, cos 30°) in the working frame,
  // because x' = x cos + y sin and y' = y cos − x sin. That is the expected move for the rotated
  // row.
  const float c30 = std::cos(30.0f * 0.0174532925f), s30 = std::sin(30.0f * 0.0174532925f);
  // The fault used by several rows: a 1000-unit segment along the x axis, then a turn upward at
  // (1000, 0).
  const std::vector<XY> line3 = {{0, 0}, {1000, 0}, {1000, 500}};
  const ShiftCase cases[] = {
      {"half a unit from a long segment, seen at under 0.1 degree", {line3}, {500, 0.5}, 0, {0, 1}},
      {"right of the segment: moved across to its left", {line3}, {500, -0.5}, 0, {0, 1}},
      {"on the ray beyond the segment's end",
       {{{0, 0}, {100, 0}, {100, 50}}},
       {150, 0.05},
       0,
       {0, 1}},
      {"1.2 units from the line", {{{0, 0}, {2000, 0}, {2000, 500}}}, {1500, 1.2}, 0, {0, 0}},
      {"seen at more than 0.1 degree", {line3}, {100, 0.5}, 0, {0, 0}},
      {"a fault of two vertices never moves a point", {{{0, 0}, {1000, 0}}}, {500, 0.5}, 0, {0, 0}},
      {"interior vertex: moved by both segments",
       {{{0, 0}, {100, 0}, {100, 100}, {50, 200}}},
       {100, 0},
       0,
       {-1, 1}},
      {"on the first vertex: neither that fault nor a later one, an earlier move stays",
       {line3, {{500, 0.5}, {600, 10}, {700, 20}}, {{0, 0}, {1000, 0}, {1000, -500}}},
       {500, 0.5},
       0,
       {0, 1}},
      {"on the last vertex",
       {{{0, 0}, {0, 100}, {100, 100}}, {{-1000, 100.5}, {1000, 100.5}, {1000, 600}}},
       {100, 100},
       0,
       {0, 0}},
      {"a segment of zero length is passed over",
       {{{0, 0}, {0, 0}, {1000, 0}, {1000, 500}}},
       {500, 0.5},
       0,
       {0, 1}},
      {"rotation: one unit along the turned normal", {line3}, {500, 0.5}, 30, {s30, c30}},
  };
  for (const ShiftCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The areas are cleared for each row so faults and rotation from one row never reach the next.
    common::reset_areas();
    for (const auto& f : c.faults) add_fault(f);
    ROTATION.ANGLE = c.angle;
    ROTATION.COSA = std::cos(c.angle * 0.0174532925f);
    ROTATION.SINA = std::sin(c.angle * 0.0174532925f);
    // The point is stored twice: as read in RAWXY, and turned into the working frame in POINTSET.
    // At 30° the point (500, 0.5) becomes about (433.26, −249.57).
    const float x = static_cast<float>(c.p.x), y = static_cast<float>(c.p.y);
    RAWXY.XO(1) = x;
    RAWXY.YO(1) = y;
    const float xw = x * ROTATION.COSA + y * ROTATION.SINA;
    const float yw = y * ROTATION.COSA - x * ROTATION.SINA;
    POINTSET.X(1) = xw;
    POINTSET.Y(1) = yw;
    // NP starts at 0 and must come back as 1 once faults exist. The next test shows that without
    // faults NP is left as passed.
    int NP = 0;
    surface::SHIFT_OFF_FAULTS(1, NP, POINTSET.X);
    EXPECT_EQ(NP, 1);
    // Only the difference from the working position is compared, so the 1e-4 tolerance applies to
    // the move and not to coordinates near 1000.
    EXPECT_NEAR(POINTSET.X(1) - xw, c.move.x, 1e-4);
    EXPECT_NEAR(POINTSET.Y(1) - yw, c.move.y, 1e-4);
  }
}

// With no fault at all, the point and NP come back exactly as given.
TEST_F(ShiftOffFaults, NoFaultsChangeNothing) {
  RAWXY.XO(1) = POINTSET.X(1) = 5.0f;
  RAWXY.YO(1) = POINTSET.Y(1) = 0.5f;
  int NP = 7;
  surface::SHIFT_OFF_FAULTS(1, NP, POINTSET.X);
  EXPECT_EQ(NP, 7);
  EXPECT_EQ(POINTSET.X(1), 5.0f);
  EXPECT_EQ(POINTSET.Y(1), 0.5f);
}

// ---------------------------------------------------------------- ORDER_POINTS

class OrderPoints : public surface_test::Areas {
 protected:
  // Runs ORDER_POINTS on the points in POINTSET and returns the permutation.
  std::vector<std::int32_t> order(int NSEC, float XSH = 0, float YSH = 0, float COSA = 1,
                                  float SINA = 0) {
    // The raw-frame box of the points comes back through the fixture's xmin..ymax fields, which
    // later tests check.
    const int NP = POINTSET.NP;
    std::vector<std::int32_t> perm(NP);
    common::View1<std::int32_t> IPERM(perm.data(), NP);
    surface::ORDER_POINTS(IPERM, NP, xmin, ymin, xmax, ymax, XSH, YSH, NSEC, COSA, SINA);
    return perm;
  }
  float xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

// The order by cells as a scan: every cell in strip order, every point in index order.
std::vector<std::int32_t> order_by_scan(int NSEC, float XSH, float YSH, float COSA, float SINA) {
  const int NP = POINTSET.NP;
  std::vector<float> xr(NP + 1), yr(NP + 1);
  float XMIN = 1e10f, YMIN = 1e10f, XMAX = -1e10f, YMAX = -1e10f;
  for (int i = 1; i <= NP; ++i) {
    const float xw = POINTSET.X(i) + XSH, yw = POINTSET.Y(i) + YSH;
    xr[i] = COSA * xw - SINA * yw;
    yr[i] = SINA * xw + COSA * yw;
    XMIN = std::fmin(XMIN, xr[i]);
    YMIN = std::fmin(YMIN, yr[i]);
    XMAX = std::fmax(XMAX, xr[i]);
    YMAX = std::fmax(YMAX, yr[i]);
  }
  // The box is widened by 0.2, and every cell bound below is lowered by 0.1, giving a margin of
  // 0.1 on each side.
  const float W = (XMAX - XMIN) + 0.2f, H = (YMAX - YMIN) + 0.2f;
  // The longer side gets NSEC cells, and the shorter side gets NSEC scaled by H/W, truncated, but
  // at least 1. For example, 20.2 by 15.2 with NSEC 3 gives 3 by int(2.26) = 2 cells.
  int NXC = NSEC, NYC = NSEC;
  if (H <= W) {
    NYC = std::max(1, static_cast<int>(static_cast<float>(NSEC) * H / W));
  } else {
    NXC = std::max(1, static_cast<int>(static_cast<float>(NSEC) * W / H));
  }
  const double DXC = W / static_cast<float>(NXC), DYC = H / static_cast<float>(NYC);
  // Cells are half-open: the lower bound is included and the upper one excluded, so a point on a
  // bound falls in the higher cell.
  auto in = [&](int a, int b, int l) {
    return XMIN + ((a - 1) * DXC - 0.1) <= xr[l] && xr[l] < XMIN + (a * DXC - 0.1) &&
           YMIN + ((b - 1) * DYC - 0.1) <= yr[l] && yr[l] < YMIN + (b * DYC - 0.1);
  };
  std::vector<std::int32_t> perm;
  // Strips run across the longer side. When W equals H, the first branch is taken, so the strips
  // are columns.
  const int outer = W >= H ? NXC : NYC, inner = W >= H ? NYC : NXC;
  for (int o = 1; o <= outer; ++o) {
    for (int n = 1; n <= inner; ++n) {
      // Points within a cell are taken in index order. This quadratic scan serves only as the
      // reference ordering.
      for (int l = 1; l <= NP; ++l) {
        if (W >= H ? in(o, n, l) : in(n, o, l)) perm.push_back(l);
      }
    }
  }
  return perm;
}

TEST_F(OrderPoints, StripsAlongTheLongerSide) {
  struct Case {
    const char* name;
    std::vector<XY> pts;
    int NSEC;
    std::vector<std::int32_t> want;
  };
  // A 3 x 2 lattice of cells, points listed out of order.
  const std::vector<XY> wide = {{20, 15}, {0, 0}, {10, 15}, {20, 0}, {0, 15}, {10, 0}, {0, 1}};
  std::vector<XY> tall;
  for (const XY& p : wide) tall.push_back({p.y, p.x});
  // Tracing the wide lattice: the columns start at −0.1, 6.63 and 13.37, and the rows at −0.1 and
  // 7.5. Column one gives 2, 7 then 5, column two gives 6 then 3, and column three gives 4 then 1.
  const Case cases[] = {
      {"wider than high: column strips from the left, each from the bottom",
       wide,
       3,
       {2, 7, 5, 6, 3, 4, 1}},
      {"higher than wide: row strips from the bottom, each from the left",
       tall,
       3,
       {2, 7, 5, 6, 3, 4, 1}},
      {"square: column strips", {{0, 10}, {10, 0}, {0, 0}, {10, 10}}, 2, {3, 1, 2, 4}},
      {"one cell: index order", {{5, 5}, {0, 0}, {9, 1}}, 1, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    surface_test::set_points(c.pts);
    EXPECT_EQ(order(c.NSEC), c.want);
  }
}

TEST_F(OrderPoints, PointsTurnBackIntoTheRawFrame) {
  // Working frame turned by 90 degrees (COSA = 0, SINA = 1) and shifted by (2, 3):
  // raw x = -(y + 3), raw y = x + 2.
  // Raw: (-3, 2), (-4, 12), (0, 6), (-12, 3), a box wider than high.
  surface_test::set_points({{0, 0}, {10, 1}, {4, -3}, {1, 9}});
  // The raw box is 12.2 by 10.2, which gives 2 by 1 cells split at x = −6.0. Point 4 (x = −12)
  // comes first, then 1, 2 and 3 in index order.
  EXPECT_EQ(order(2, 2.0f, 3.0f, 0.0f, 1.0f), (std::vector<std::int32_t>{4, 1, 2, 3}));
  EXPECT_EQ(xmin, -12.0f);
  EXPECT_EQ(xmax, 0.0f);
  EXPECT_EQ(ymin, 2.0f);
  EXPECT_EQ(ymax, 12.0f);
}

TEST_F(OrderPoints, BoxOfPointsBeyondTenBillion) {
  // Raw x from 2e10 and raw y from -3e10, all exact in single precision.
  surface_test::set_points({{0, 0}, {4096, 2048}, {8192, 0}});
  // The cells are built in raw coordinates offset by about 1e10, and the point 4096 units along
  // still falls in the first of two columns.
  EXPECT_EQ(order(2, 2e10f, -3e10f), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(xmin, 2e10f);
  EXPECT_EQ(xmax, 2e10f + 8192.0f);
  EXPECT_EQ(ymin, -3e10f);
  EXPECT_EQ(ymax, -3e10f + 2048.0f);
}

TEST_F(OrderPoints, SameOrderAsScanningEveryCell) {
  std::mt19937 gen(3);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  struct Shape {
    float w, h, cosa, sina;
    int NSEC;
  };
  // The shapes cover a wide box, a tall box, a turned frame (0.6, 0.8), an extreme 1000:1 aspect
  // and a single cell.
  const Shape shapes[] = {{100, 40, 1, 0, 7},
                          {30, 90, 1, 0, 5},
                          {50, 50, 0.6f, 0.8f, 13},
                          {1000, 1, 1, 0, 40},
                          {10, 10, 1, 0, 1}};
  for (const Shape& s : shapes) {
    std::vector<XY> pts;
    for (int i = 0; i < 400; ++i) pts.push_back({s.w * u(gen) - 7, s.h * u(gen) + 3});
    // The duplicate checks that two points at one place both appear, each exactly once.
    pts.push_back(pts[5]);  // a point twice
    surface_test::set_points(pts);
    const std::vector<std::int32_t> scan = order_by_scan(s.NSEC, 1.5f, -2.0f, s.cosa, s.sina);
    ASSERT_EQ(scan.size(), pts.size());
    EXPECT_EQ(order(s.NSEC, 1.5f, -2.0f, s.cosa, s.sina), scan);
  }
}

TEST_F(OrderPoints, PointOnACellBoundBelongsToTheCellAbove) {
  // With coordinates near 2^54 the margin of 0.1 vanishes in the rounding and the cell
  // bounds fall on single-precision values, so points can lie exactly on them.
  const float top = 18014398509481984.0f;  // 2^54
  const float W = top + 0.2f;
  const float DXC = W / 3.0f;
  // Near 2^54 the subtraction of 0.1 is lost, as the two asserts show, so the bounds equal DXC and
  // 2·DXC exactly.
  const double b1 = 0.0 + (1.0 * DXC - 0.1), b2 = 0.0 + (2.0 * DXC - 0.1);
  ASSERT_EQ(b1, static_cast<double>(DXC));
  ASSERT_EQ(b2, 2.0 * DXC);
  ASSERT_GT(3.0 * DXC - 0.1, static_cast<double>(top));
  const float below = std::nextafter(DXC, 0.0f);
  surface_test::set_points({{2.0 * DXC, 0}, {0, 0}, {DXC, 0}, {top, 0}, {below, 0}});
  // Points 2 and 5, just below DXC, are in cell one. Point 3, on DXC, moves up to cell two, and
  // points 1 and 4 are in cell three.
  EXPECT_EQ(order(3), (std::vector<std::int32_t>{2, 5, 3, 1, 4}));
}

TEST_F(OrderPoints, APointInNoCellFails) {
  // A NaN coordinate fails every comparison with a bound, so the point lands in no cell.
  surface_test::set_points({{0, 0}, {1, 1}, {std::nan(""), 2}});
  EXPECT_EQ(failure_number([&] { order(2); }), common::ERR_NO_CELL);
}

TEST_F(OrderPoints, PointBeyondTheRoundedLastBoundIsInTheLastCell) {
  // Extents beyond 2^22 lose the margin of the box in single precision: the last bound
  // falls below the largest coordinate, whose point belongs to the last cell.
  using V = std::vector<std::int32_t>;
  // 5e6 + 0.2 rounds to 5e6 in single precision, so the last bound, 5e6 − 0.1, lies below point 1,
  // yet point 1 must still land in column two. Column one holds 2 and 4, and column two holds 1
  // and 3.
  surface_test::set_points({{5.0e6, 0}, {0, 0}, {2.6e6, 0}, {0, 1}});
  EXPECT_EQ(order(2), (V{2, 4, 1, 3}));
  surface_test::set_points({{1.8e19, 2}, {0, 0}, {0, 1}});
  EXPECT_EQ(order(2), (V{2, 3, 1}));
  surface_test::set_points({{0, 5.0e6}, {0, 0}, {1, 2.4e6}});
  EXPECT_EQ(order(2), (V{2, 3, 1}));
}

}  // namespace
