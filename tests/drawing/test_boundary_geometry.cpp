// Boundary geometry: the parity rule with its half-open ranges, rings and open lines,
// the segment-edge test at its ends, the first crossing in storage order, and the
// parameter of a line's meeting with another.
#include <gtest/gtest.h>

#include "boundary_fixture.hpp"
#include "common/areas.hpp"
#include "drawing/boundary_geometry.hpp"

namespace {

using drawing_test::closed_square;
using drawing_test::set_boundary;

class BoundaryGeometry : public ::testing::Test {
 protected:
  void SetUp() override { common::reset_areas(); }
  void TearDown() override { common::reset_areas(); }
  static int inside(float x, float y) {
    int in = -7;
    drawing::INSIDE_BOUNDARY(x, y, in);
    return in;
  }
  static int crosses(float x1, float y1, float x2, float y2) {
    int c = -7;
    drawing::SEGMENT_CROSSES_BOUNDARY(x1, y1, x2, y2, c);
    return c;
  }
};

TEST_F(BoundaryGeometry, SquareParityWithItsEdges) {
  set_boundary({closed_square(0, 10)});
  struct Case {
    float x, y;
    int in;
  } cases[] = {
      {5, 5, 1},    {5, 10, 1},   // on the top edge: it counts
      {5, 0, 0},                  // on the bottom edge: both count
      {0, 5, 0},    {10, 5, 1},   // half-open x-range
      {15, 5, 0},   {5, -1, 0},   {5, 11, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(inside(c.x, c.y), c.in) << c.x << "," << c.y;
}

TEST_F(BoundaryGeometry, RingOpenLineAndNoLines) {
  set_boundary({closed_square(0, 10), closed_square(3, 7)});
  EXPECT_EQ(inside(1, 1), 1);
  EXPECT_EQ(inside(5, 5), 0);
  // Unclosed: the bottom edge is missing, so below the square only the top edge counts.
  set_boundary({{{0, 0}, {0, 10}, {10, 10}, {10, 0}}});
  EXPECT_EQ(inside(5, -5), 1);
  EXPECT_EQ(inside(5, 5), 1);
  // A line of one vertex has no edge; a negative count means no lines.
  set_boundary({{{5, 20}}});
  EXPECT_EQ(inside(5, 5), 0);
  common::BOUNDSET.NB = -1;
  EXPECT_EQ(inside(5, 5), 0);
  EXPECT_EQ(crosses(0, 0, 100, 100), 0);
}

TEST_F(BoundaryGeometry, SegmentEdgeTestAtItsEnds) {
  set_boundary({closed_square(0, 10)});
  EXPECT_EQ(crosses(5, 5, 15, 5), 1);
  EXPECT_EQ(crosses(5, 5, 5, 10), 1);    // ends exactly on the top edge
  EXPECT_EQ(crosses(5, 10, 5, 15), 1);   // starts on it
  EXPECT_EQ(crosses(2, 0, 8, 0), 0);     // lies along the bottom edge
  EXPECT_EQ(crosses(1, 1, 9, 9), 0);
  EXPECT_EQ(crosses(-5, 5, -1, 5), 0);
}

TEST_F(BoundaryGeometry, FirstCrossingInStorageOrder) {
  // Line 1 is met at x = 8, line 2 at x = 2, nearer to the segment's start.
  set_boundary({{{8, -5}, {8, 5}}, {{2, -5}, {2, 5}}});
  common::PLOTMASK.XPREV = 0;
  common::PLOTMASK.YPREV = 0;
  float xc = 0, yc = 0;
  drawing::BOUNDARY_CROSSING(10, 0, xc, yc);
  EXPECT_EQ(xc, 8.0f);
  EXPECT_EQ(yc, 0.0f);
  const common::BoundSet& b = common::BOUNDSET;
  float xh = 0, yh = 0;
  drawing::SEGMENT_FIRST_HIT(0, 0, 10, 0, xh, yh, b.XB.at(1), b.YB.at(1), b.NBP.at(1), b.NB);
  EXPECT_EQ(xh, 8.0f);
  EXPECT_EQ(yh, 0.0f);
  // No crossing: the crossing is the segment's end, the first hit its start.
  drawing::BOUNDARY_CROSSING(1, 1, xc, yc);
  EXPECT_EQ(xc, 1.0f);
  EXPECT_EQ(yc, 1.0f);
  drawing::SEGMENT_FIRST_HIT(0, 3, 1, 3, xh, yh, b.XB.at(1), b.YB.at(1), b.NBP.at(1), b.NB);
  EXPECT_EQ(xh, 0.0f);
  EXPECT_EQ(yh, 3.0f);
  drawing::SEGMENT_FIRST_HIT(0, 0, 10, 0, xh, yh, b.XB.at(1), b.YB.at(1), b.NBP.at(1), 0);
  EXPECT_EQ(xh, 0.0f);
  EXPECT_EQ(yh, 0.0f);
  common::BOUNDSET.NB = 0;
  drawing::BOUNDARY_CROSSING(10, 0, xc, yc);
  EXPECT_EQ(xc, 10.0f);
}

TEST_F(BoundaryGeometry, IntersectParameter) {
  float t = 0;
  drawing::INTERSECT_PARAM(0, 0, 1, 0, 2, -1, 2, 1, t);  // meets at P1 + 2 (P2 - P1)
  EXPECT_EQ(t, 2.0f);
  drawing::INTERSECT_PARAM(0, 0, 4, 4, 0, 2, 2, 0, t);
  EXPECT_EQ(t, 0.25f);
  drawing::INTERSECT_PARAM(0, 0, 1, 0, 0, 1, 5, 1, t);  // parallel
  EXPECT_EQ(t, -1.0f);
  drawing::INTERSECT_PARAM(0, 0, 1, 1e-35f, 0, 1, 1, 1, t);  // all but parallel
  EXPECT_EQ(t, -1.0f);
}

}  // namespace
