// The march of contour lines: closed and open lines, the start test against the
// crossings already traced, the clamps, the saddle pairing, the end of every march and
// the full crossing list.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "contouring/contour_fixture.hpp"
#include "contouring/trace_contour.hpp"

namespace contouring_test {
namespace {

using common::SCALEA;
using contouring::MARCH;
using contouring::TRACED;
using contouring::TRSTATE;
namespace ct = contouring;

TEST_F(Contour, ClosedLineFoundOnAnInteriorRowIsTracedOnceAndCloses) {
  SCALEA.IMARG = 0;
  // A cone; the level 7 is a circle of radius 3 about (4.3, 4.1): it crosses the rows
  // y = 2 to 7 and neither the border nor the columns.
  fill(10, 10, [](double x, double y) { return 10.0 - std::hypot(x - 4.3, y - 4.1); });
  contour(10, 10, 2, 7, 7, 1);
  const std::vector<Line> ls = lines();
  ASSERT_EQ(ls.size(), 1u);
  const std::vector<PenCall>& c = ls[0].calls;
  ASSERT_GT(c.size(), 20u);
  // It starts on the lowest row it crosses (y = 2) on the left, going up.
  EXPECT_EQ(c.front().y, 2.0f);
  EXPECT_LT(c.front().x, 4.3f);
  EXPECT_GT(c[2].y, 2.0f);
  // It ends where it began: the last draw and the final move are at the start.
  EXPECT_LT(std::fabs(c.back().x - c.front().x) + std::fabs(c.back().y - c.front().y), 0.001f);
  EXPECT_EQ(c.back().code, 3);
  for (const PenCall& p : c) {
    EXPECT_NEAR(std::hypot(p.x - 4.3, p.y - 4.1), 3.0, 0.02);
    EXPECT_EQ(p.igappen, 2);
    EXPECT_EQ(p.wlevel, static_cast<float>(7.000001));
  }
  // Every crossing of a grid row, the closing one included, is recorded: two on each
  // of the rows y = 2 to 7, after the marker.
  EXPECT_EQ(TRACED.NSTART, 13);

  // Four nodes at 9.6 among nodes at 0: the patch rises to 12.15 between them and its
  // level 9.7 is a closed line about (4.5, 4.5). No grid edge has its ends on either
  // side of the level, so no sub-node there is examined and the line is never found;
  // only the line about the corner node at 20 is drawn.
  reset();
  SCALEA.IMARG = 2;
  fill(10, 10, [](double, double) { return 0.0; });
  node(5, 5) = node(5, 6) = node(6, 5) = node(6, 6) = 9.6f;
  node(1, 1) = 20.0f;
  contour(10, 10, 4, 9.7f, 9.7f, 1);
  const std::vector<Line> corner = lines();
  ASSERT_EQ(corner.size(), 1u);
  for (const PenCall& p : corner[0].calls) EXPECT_LT(p.x + p.y, 2.0f);
}

TEST_F(Contour, OpenLineFromTheBottomRowEndsOnTheBorder) {
  SCALEA.IMARG = 0;
  fill(6, 6, [](double x, double y) { return x + y; });
  // The line x + y = 2.3 in drawing units of 2 per grid step.
  contour(6, 6, 2, 2.3f, 2.3f, 1.0f, 2.0f, 2.0f);
  const std::vector<Line> ls = lines();
  ASSERT_EQ(ls.size(), 1u);  // the left column's scan finds its end recorded
  const std::vector<PenCall>& c = ls[0].calls;
  EXPECT_EQ(c.front().y, 0.0f);
  EXPECT_NEAR(c.front().x, 4.6f, 1e-5);
  EXPECT_EQ(c.back().x, 0.0f);
  EXPECT_NEAR(c.back().y, 4.6f, 1e-5);
  EXPECT_EQ(c[c.size() - 2].x, c.back().x);  // the last draw reaches the border point
  EXPECT_EQ(c[c.size() - 2].y, c.back().y);
  for (const PenCall& p : c) EXPECT_NEAR(p.x + p.y, 4.6f, 1e-4);
  // Sub-cells of one drawing unit: the line crosses 9 of them.
  EXPECT_EQ(c.size(), 2u + 9u + 1u);
  // Rows y = 1 and 2 and the left column's end are recorded.
  EXPECT_EQ(TRACED.NSTART, 4);
}

TEST_F(Contour, StartsAndExitsKeepClearOfSubNodes) {
  SCALEA.IMARG = 2;
  // x - 0.005: the bottom row's crossing lies at 0.005 of its edge, the top row's at
  // 0.995 of the edge of 1 - x.
  fill(3, 3, [](double x, double y) { return y < 1.5 ? x : 2.0 - x; });
  contour(3, 3, 1, 0.005f, 0.005f, 1.0f);
  ASSERT_FALSE(lines().empty());
  EXPECT_EQ(lines()[0].calls.front().x, 1.0f - (1.0f - 0.02f));
  EXPECT_EQ(lines()[0].calls.front().y, 0.0f);

  float XC, YC;
  MARCH.KDIR = ct::KUP;
  MARCH.KCOL = 0;
  MARCH.KROW = 0;
  ct::CROSSING_POINT(0, 1, 1, 0.01f, -0.99f, XC, YC);  // t = 0.01
  EXPECT_EQ(XC, 0.02f);
  EXPECT_EQ(YC, 1.0f);
  ct::CROSSING_POINT(1, 0, 0, 0.995f, -0.005f, XC, YC);  // t = 0.995
  EXPECT_EQ(XC, 1.0f);
  EXPECT_EQ(YC, 0.98f);
}

struct SaddleCase {
  int kdir, kcol, krow;
  int known1, known2;  // corners handed over
  int exit_dir;
  float xc, yc;
};

TEST_F(Contour, SaddleCellsPairBottomWithLeftAndTopWithRight) {
  SCALEA.IMARG = 2;
  // BL and TR above the level, BR and TL below.
  node(1, 1) = 1.0f;
  node(1, 2) = -1.0f;
  node(2, 1) = -1.0f;
  node(2, 2) = 1.0f;
  contour(2, 2, 1, 0, 0, 0);  // sets the tracing state, traces nothing
  TRSTATE.CLEV = 0.0f;
  const float value[5] = {0, 1.0f, -1.0f, -1.0f, 1.0f};  // BL, BR, TL, TR
  const SaddleCase cases[] = {
      {ct::KUP, 0, 0, ct::BL, ct::BR, ct::KLEFT, 0.0f, 0.5f},
      {ct::KRIGHT, 0, 0, ct::BL, ct::TL, ct::KDOWN, 0.5f, 0.0f},
      {ct::KDOWN, 0, 1, ct::TL, ct::TR, ct::KRIGHT, 1.0f, 0.5f},
      {ct::KLEFT, 1, 0, ct::BR, ct::TR, ct::KUP, 0.5f, 1.0f},
  };
  for (const SaddleCase& c : cases) {
    ct::PATCH.ICACHE = -1;
    MARCH.FCORN = {};
    MARCH.FCORN(c.known1) = value[c.known1];
    MARCH.FCORN(c.known2) = value[c.known2];
    MARCH.KDIR = c.kdir;
    MARCH.KCOL = c.kcol;
    MARCH.KROW = c.krow;
    TRACED.NSTART = 1;
    ct::STEP_CELL(S, common::MAXG);
    EXPECT_EQ(MARCH.KDIR, c.exit_dir) << c.kdir;
    EXPECT_EQ(MARCH.XCUR, c.xc) << c.kdir;
    EXPECT_EQ(MARCH.YCUR, c.yc) << c.kdir;
    // The exit edge's values are the known corners of the next sub-cell.
    const float a = c.exit_dir == ct::KLEFT || c.exit_dir == ct::KDOWN ? value[ct::BL]
                    : c.exit_dir == ct::KRIGHT ? value[ct::BR] : value[ct::TL];
    const float b = c.exit_dir == ct::KLEFT ? value[ct::TL]
                    : c.exit_dir == ct::KDOWN ? value[ct::BR] : value[ct::TR];
    const int na = c.exit_dir == ct::KLEFT ? ct::BR : c.exit_dir == ct::KDOWN ? ct::TL
                   : c.exit_dir == ct::KRIGHT ? ct::BL : ct::BL;
    const int nb = c.exit_dir == ct::KLEFT ? ct::TR : c.exit_dir == ct::KDOWN ? ct::TR
                   : c.exit_dir == ct::KRIGHT ? ct::TL : ct::BR;
    EXPECT_EQ(MARCH.FCORN(na), a) << c.kdir;
    EXPECT_EQ(MARCH.FCORN(nb), b) << c.kdir;
    // Exits on the border are recorded.
    EXPECT_EQ(TRACED.NSTART, 2) << c.kdir;
  }
}

TEST_F(Contour, StartsOnATracedLineOrWithAFullListDrawNothing) {
  SCALEA.IMARG = 2;
  common::FAULTSET.NF = 2;
  fill(4, 4, [](double x, double) { return x; });
  contour(4, 4, 1, 0, 0, 0);  // tracing state only
  TRSTATE.CLEV = 1.5f;
  struct Case {
    float recorded_y;
    int nstart;
    bool drawn;
  };
  // The start (1.5, 0) against a recorded point 0.009 or 0.011 away; a full list.
  for (const Case c : {Case{0.009f, 2, false}, Case{0.011f, 2, true}, Case{5.0f, 10000, false}}) {
    CALLS.clear();
    ct::PATCH.ICACHE = -1;
    TRACED.NSTART = c.nstart;
    TRACED.XT(2) = 1.5f;
    TRACED.YT(2) = c.recorded_y;
    for (int k = 1; k <= 3; ++k) common::FAULTGAP.DPREV(k) = common::FAULTGAP.DCUR(k) = 5.0f;
    MARCH.FCORN(ct::BL) = -0.5f;
    MARCH.FCORN(ct::BR) = 0.5f;
    ct::TRACE_CONTOUR(2, 0, 1, ct::KUP, 0.5f, S, common::MAXG);
    EXPECT_EQ(!CALLS.empty(), c.drawn) << c.recorded_y;
    if (c.drawn) {
      // Move and draw to the start, one draw per sub-cell, a move at the end.
      const std::vector<Line> ls = lines();
      ASSERT_EQ(ls.size(), 1u);
      EXPECT_EQ(ls[0].calls.size(), CALLS.size());
      EXPECT_EQ(CALLS.size(), 2u + 3u + 1u);
      EXPECT_EQ(CALLS[0].x, 1.5f);
      EXPECT_EQ(CALLS[0].y, 0.0f);
      EXPECT_EQ(CALLS.back().y, 3.0f);
      EXPECT_EQ(CALLS[0].wlevel, 1.5f);
      // The fault distances are reset for every fault, no further.
      EXPECT_EQ(common::FAULTGAP.DPREV(2), 1.0e20f);
      EXPECT_EQ(common::FAULTGAP.DCUR(1), 1.0e20f);
      EXPECT_EQ(common::FAULTGAP.DPREV(3), 5.0f);
    }
  }
}

TEST_F(Contour, AMarchThatWouldMissItsOwnStartEnds) {
  SCALEA.IMARG = 2;
  // A basin at 40 in a plain at 60; the level 50.000001 is traced at 50.0. The node
  // (4, 5) lies 0.0000992 below 50.0 yet 0.0001002 below the level, so it is not moved:
  // the march sees it at +0.0001, its stored value is below the level.
  fill(7, 7, [](double x, double y) {
    return (x >= 2 && x <= 4 && y >= 2 && y <= 4) ? 40.0 : 60.0;
  });
  node(4, 5) = 49.99990081787109f;
  contour(7, 7, 1, 50.0f, 50.0f, 1.0f);
  const std::vector<Line> ls = lines();
  ASSERT_EQ(ls.size(), 1u);
  const std::vector<PenCall>& c = ls[0].calls;
  EXPECT_EQ(c.front().y, 2.0f);  // found on the row y = 2
  EXPECT_LT(std::fabs(c.back().x - c.front().x) + std::fabs(c.back().y - c.front().y), 0.001f);
  EXPECT_EQ(node(4, 5), 49.99990081787109f);
}

TEST_F(Contour, CrossingsBeyondTheListAreDroppedAndTheLineIsDrawnInFull) {
  SCALEA.IMARG = 2;
  // Columns alternate between -1 and 1: a straight line from the bottom to the top
  // between every two columns, each recording the 148 interior rows and the top row.
  const int NYG = 150, NXG = 100;
  fill(NYG, NXG, [](double x, double) { return static_cast<int>(x) % 2 == 0 ? -1.0 : 1.0; });
  contour(NYG, NXG, 1, 0, 0, 1);
  EXPECT_EQ(TRACED.NSTART, common::MAXCROSS);
  // 67 lines fill 1 + 67 x 149 = 9984 entries; the 68th fills the list after 16 rows
  // and is drawn to the top all the same; no line starts after it.
  const std::vector<Line> ls = lines();
  ASSERT_EQ(ls.size(), 68u);
  for (const Line& l : ls) {
    EXPECT_EQ(l.calls.front().y, 0.0f);
    EXPECT_EQ(l.calls.back().y, static_cast<float>(NYG - 1));
    EXPECT_EQ(l.calls.size(), 2u + (NYG - 1) + 1u);
  }
  EXPECT_EQ(ls.back().calls.front().x, 67.5f);
}

}  // namespace
}  // namespace contouring_test
