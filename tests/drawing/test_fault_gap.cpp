// Gaps in contour lines at faults, read back from the script. Faults are vertical
// segments at x = 5 (and x = 5.2); the gap is 1 and joins reach 3. Each scenario is a
// contour line of pen calls, given as the masking would pass them on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boundary_fixture.hpp"
#include "common/areas.hpp"
#include "drawing/fault_gap.hpp"
#include "drawing_fixture.hpp"

namespace {

using drawing_test::Records;

struct Call {
  float x, y;
  int pen;
};

struct Fault {
  std::vector<std::pair<float, float>> v;
  float weight = 0.05f;
};

class FaultGap : public drawing_test::DrawingTest {
 protected:
  void prepare() override {
    DrawingTest::prepare();
    common::FAULTGAP.GAP = 1.0f;
    common::FAULTGAP.JUMPD = 3.0f;
  }
  static void set_faults(const std::vector<Fault>& faults) {
    common::FaultSet& fs = common::FAULTSET;
    common::FaultGap& g = common::FAULTGAP;
    fs.NF = static_cast<int>(faults.size());
    int n = 0;
    for (int k = 1; k <= fs.NF; ++k) {
      for (const auto& [x, y] : faults[k - 1].v) {
        ++n;
        g.XFS(n) = x;
        g.YFS(n) = y;
      }
      fs.NVC(k) = n;
      common::FWA.FW(k) = faults[k - 1].weight;
      // The contour tracer's reset at the start of a line.
      g.DPREV(k) = g.DCUR(k) = 1.0e20f;
    }
  }
  // The pen calls of one contour line, each followed by the masking's update of the
  // previous point; the gap logic is on from the start.
  Records run(const std::vector<Call>& calls) {
    common::FAULTGAP.IGAPPEN = 2;
    for (const Call& c : calls) {
      drawing::PLOT_FAULT_GAP(c.x, c.y, c.pen);
      common::PLOTMASK.XPREV = c.x;
      common::PLOTMASK.YPREV = c.y;
    }
    return script();
  }
};

const Fault kAtFive = {{{5, 0}, {5, 10}}};

// Along y = 5 from x = 2 to 7, through the zone 4 < x < 6.
const std::vector<Call> kCrossing = {{2, 5, 3},   {2, 5, 2},   {3, 5, 2}, {4.5f, 5, 2},
                                     {5.5f, 5, 2}, {6.5f, 5, 2}, {7, 5, 2}, {7, 5, 3}};

TEST_F(FaultGap, LineCrossingAFaultStopsAndResumesOnIt) {
  set_faults({kAtFive});
  Records want = {"LINE .200000E+01,.500000E+01", ".200000E+01,.500000E+01",
                  ".300000E+01,.500000E+01",      ".500000E+01,.500000E+01",
                  ".500000E+01,.500000E+01 ",     "LINE .500000E+01,.500000E+01",
                  ".650000E+01,.500000E+01",      ".700000E+01,.500000E+01",
                  ".700000E+01,.500000E+01 "};
  EXPECT_EQ(run(kCrossing), want);
  EXPECT_EQ(common::FAULTGAP.IGAPPEN, 2);
}

TEST_F(FaultGap, LineTurningBackTouchesTheFaultTwice) {
  set_faults({kAtFive});
  // In at (4.5, 6), out at (3, 7): the lines of the two steps meet the fault at
  // y = 6.33333 and, behind the step, at y = 5.66667.
  Records want = {"LINE .200000E+01,.500000E+01", ".200000E+01,.500000E+01",
                  ".300000E+01,.500000E+01",      ".500000E+01,.633333E+01",
                  ".500000E+01,.633333E+01 ",     "LINE .500000E+01,.566667E+01",
                  ".300000E+01,.700000E+01",      ".300000E+01,.700000E+01 "};
  EXPECT_EQ(run({{2, 5, 3}, {2, 5, 2}, {3, 5, 2}, {4.5f, 6, 2}, {3, 7, 2}, {3, 7, 3}}), want);
}

TEST_F(FaultGap, LongJumpKeepsThePenUp) {
  set_faults({kAtFive});
  common::FAULTGAP.JUMPD = 0.4f;  // both jumps (0.5 in, 1.5 out) are too long
  Records want = {"LINE .200000E+01,.500000E+01", ".200000E+01,.500000E+01",
                  ".300000E+01,.500000E+01",      ".300000E+01,.500000E+01 ",
                  "LINE .650000E+01,.500000E+01", ".700000E+01,.500000E+01",
                  ".700000E+01,.500000E+01 "};
  EXPECT_EQ(run(kCrossing), want);
  // A jump exactly equal to the limit is still joined.
  restart();
  set_faults({kAtFive});
  common::FAULTGAP.JUMPD = 0.5f;
  Records joined = run(kCrossing);
  ASSERT_GE(joined.size(), 4u);
  EXPECT_EQ(joined[3], ".500000E+01,.500000E+01");
}

TEST_F(FaultGap, DistanceExactlyGapLiesOnTheZoneEdge) {
  // (4, 5) and (6, 5) lie exactly GAP from the fault. Coming from (3, 5), (4, 5) is an
  // entry: drawn on to the fault. The step to (4.5, 5) is no suppression (the previous
  // distance is not below GAP) but both distances are at most GAP: moved to only, as is
  // (6, 5). From (6, 5), on the edge and so not inside the zone, the step to (7, 5) is
  // an entry again: drawn from (6, 5) back to where its line meets the fault.
  set_faults({kAtFive});
  Records want = {"LINE .200000E+01,.500000E+01", ".200000E+01,.500000E+01",
                  ".300000E+01,.500000E+01",      ".500000E+01,.500000E+01",
                  ".500000E+01,.500000E+01 ",     "LINE .600000E+01,.500000E+01",
                  ".500000E+01,.500000E+01",      ".800000E+01,.500000E+01",
                  ".800000E+01,.500000E+01 "};
  EXPECT_EQ(run({{2, 5, 3},
                 {2, 5, 2},
                 {3, 5, 2},
                 {4, 5, 2},
                 {4.5f, 5, 2},
                 {5.5f, 5, 2},
                 {6, 5, 2},
                 {7, 5, 2},
                 {8, 5, 2},
                 {8, 5, 3}}),
            want);
  EXPECT_EQ(common::FAULTGAP.IGAPPEN, 2);
}

TEST_F(FaultGap, TwoFaultsInOneCallShareTheCrossing) {
  // Q = (5.1, 5) is in both zones at once; the two crossings lie equally far from it,
  // so the first fault's is taken, and both faults draw to it in turn.
  set_faults({kAtFive, {{{5.2f, 0}, {5.2f, 10}}}});
  Records want = {"LINE .300000E+01,.500000E+01", ".300000E+01,.500000E+01",
                  ".500000E+01,.500000E+01",      ".500000E+01,.500000E+01",
                  ".500000E+01,.500000E+01 "};
  EXPECT_EQ(run({{3, 5, 3}, {3, 5, 2}, {5.1f, 5, 2}, {5.1f, 5, 3}}), want);
}

TEST_F(FaultGap, FaultsThatNeverBreakALine) {
  const Fault cases[] = {
      {{{5, 0}, {5, 10}}, 0.0f},          // weight 0
      {{{5, 5}}, 0.05f},                  // a single vertex
      {{{5, -10}, {5, 4.6f}}, 0.05f},     // passed beyond its end, within GAP of it
  };
  for (const Fault& f : cases) {
    restart();
    set_faults({f});
    Records want = {"LINE .200000E+01,.500000E+01", ".200000E+01,.500000E+01",
                    ".300000E+01,.500000E+01",      ".450000E+01,.500000E+01",
                    ".550000E+01,.500000E+01",      ".650000E+01,.500000E+01",
                    ".700000E+01,.500000E+01",      ".700000E+01,.500000E+01 "};
    EXPECT_EQ(run(kCrossing), want);
  }
}

TEST_F(FaultGap, StepWhoseLineMissesTheFaultIsAMove) {
  set_faults({{{{5, 4}, {5, 6}}}});
  // (4.5, 5.9) lies in the zone, but the line from (3, 3) meets x = 5 at y = 6.87.
  Records want = {"LINE .300000E+01,.300000E+01", ".300000E+01,.300000E+01",
                  ".300000E+01,.300000E+01 "};
  EXPECT_EQ(run({{3, 3, 3}, {3, 3, 2}, {4.5f, 5.9f, 2}, {4.5f, 5.9f, 3}}), want);
}

TEST_F(FaultGap, CrossingOutsideTheBoundaryEndsTheLineAtTheBoundary) {
  drawing_test::set_boundary({{{0, 0}, {4.8f, 0}, {4.8f, 10}, {0, 10}, {0, 0}}});
  set_faults({kAtFive});
  // In: drawn as far as the boundary at x = 4.8. Out at (6.5, 5), outside: pen up.
  Records want = {"LINE .200000E+01,.500000E+01", ".200000E+01,.500000E+01",
                  ".300000E+01,.500000E+01",      ".480000E+01,.500000E+01",
                  ".480000E+01,.500000E+01 ",     "LINE .650000E+01,.500000E+01",
                  ".700000E+01,.500000E+01",      ".700000E+01,.500000E+01 "};
  EXPECT_EQ(run(kCrossing), want);
  EXPECT_EQ(common::FAULTGAP.IGAPPEN, 3);
}

TEST_F(FaultGap, ResumptionOnTheBoundaryAtTheNextPointMakesNoCallForIt) {
  // The region ends at x = 6.5, where the line leaves the zone: it resumes there.
  drawing_test::set_boundary({{{0, 0}, {6.5f, 0}, {6.5f, 10}, {0, 10}, {0, 0}}});
  set_faults({kAtFive});
  Records want = {"LINE .200000E+01,.500000E+01", ".200000E+01,.500000E+01",
                  ".300000E+01,.500000E+01",      ".500000E+01,.500000E+01",
                  ".500000E+01,.500000E+01 ",     "LINE .650000E+01,.500000E+01",
                  ".700000E+01,.500000E+01",      ".700000E+01,.500000E+01 "};
  EXPECT_EQ(run(kCrossing), want);
}

TEST_F(FaultGap, GapLogicOffOrNoFaultsPassesEveryCall) {
  set_faults({kAtFive});
  common::FAULTGAP.DCUR(1) = 0.5f;
  common::FAULTGAP.IGAPPEN = 10;
  drawing::PLOT_FAULT_GAP(2, 5, 3);  // a move still resets the distances
  EXPECT_EQ(common::FAULTGAP.DCUR(1), 1.0e20f);
  EXPECT_EQ(common::FAULTGAP.DPREV(1), 1.0e20f);
  for (const Call& c : kCrossing) drawing::PLOT_FAULT_GAP(c.x, c.y, c.pen);
  common::FAULTSET.NF = 0;
  common::FAULTGAP.IGAPPEN = 2;
  for (const Call& c : kCrossing) drawing::PLOT_FAULT_GAP(c.x, c.y + 1, c.pen);
  Records got = script();
  ASSERT_EQ(got.size(), 16u);
  EXPECT_EQ(got[3], ".450000E+01,.500000E+01");
  EXPECT_EQ(got[11], ".450000E+01,.600000E+01");
}

}  // namespace
