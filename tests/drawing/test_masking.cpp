// Masking to the boundary region, read back from the script: lines inside are drawn
// point for point; leaving or entering within a cut cell ends or starts the line at the
// boundary crossing; stepping into cells flagged 1 or -1 starts afresh or ends at the
// last inside point; points with no cell lie outside; without lines or grid nothing
// is masked.
#include <gtest/gtest.h>

#include "boundary_fixture.hpp"
#include "common/areas.hpp"
#include "drawing/masking.hpp"
#include "drawing_fixture.hpp"

namespace {

using drawing::PLOT_MASKED;
using drawing_test::Records;

// Boundary: the square from 2.5 to 7.5, cells of 1 x 1: cells 4 to 7 inside, rows and
// columns 3 and 8 cut, the rest of rows and columns 1 to 20 outside.
class Masking : public drawing_test::DrawingTest {
 protected:
  void prepare() override {
    DrawingTest::prepare();
    drawing_test::set_boundary({drawing_test::closed_square(2.5f, 7.5f)});
    common::Cells& c = common::CELLS;
    c.DXS = 1.0f;
    c.DYS = 1.0f;
    for (int i = 1; i <= 20; ++i) {
      for (int j = 1; j <= 20; ++j) {
        bool in = i >= 3 && i <= 8 && j >= 3 && j <= 8;
        bool core = i >= 4 && i <= 7 && j >= 4 && j <= 7;
        c.IFLG(i, j) = core ? 1 : in ? 0 : -1;
      }
    }
  }
};

TEST_F(Masking, LeavingAndEnteringTheRegion) {
  PLOT_MASKED(5, 5, 3);
  PLOT_MASKED(5, 5, 2);      // zero-length draw starts the line inside
  PLOT_MASKED(6, 5, 2);      // inside to inside
  PLOT_MASKED(7.8f, 5, 2);   // leaves in a cut cell: drawn to the crossing at x = 7.5
  PLOT_MASKED(7.8f, 6, 2);   // outside to outside
  PLOT_MASKED(7.2f, 6, 2);   // enters in a cut cell: starts at the crossing
  PLOT_MASKED(6, 6, 2);
  PLOT_MASKED(9.5f, 6, 2);   // into a cell flagged -1: ends at the last inside point
  PLOT_MASKED(6.5f, 6.5f, 2);  // into a cell flagged 1: starts afresh at the point
  PLOT_MASKED(6.5f, 6.5f, 3);  // a move ends the line
  EXPECT_EQ(common::PLOTMASK.LASTPM, 3);
  PLOT_MASKED(6.5f, 6.5f, 3);
  Records want = {
      "LINE .500000E+01,.500000E+01", ".500000E+01,.500000E+01", ".600000E+01,.500000E+01",
      ".750000E+01,.500000E+01",      ".750000E+01,.500000E+01 ",
      "LINE .750000E+01,.600000E+01", ".720000E+01,.600000E+01", ".600000E+01,.600000E+01",
      ".600000E+01,.600000E+01 ",
      "LINE .650000E+01,.650000E+01", ".650000E+01,.650000E+01", ".650000E+01,.650000E+01 ",
  };
  EXPECT_EQ(script(), want);
  EXPECT_EQ(common::PLOTMASK.XPREV, 6.5f);
}

TEST_F(Masking, DrawAfterAMoveEntersFromOutside) {
  // Through a cut cell: from the crossing of the segment from the previous point only.
  PLOT_MASKED(9, 5, 3);
  PLOT_MASKED(7.2f, 5, 2);
  // Into a cell flagged 1: the line starts at the point.
  PLOT_MASKED(5, 1, 3);
  PLOT_MASKED(5, 5, 2);
  PLOT_MASKED(5, 5, 3);
  Records want = {"LINE .750000E+01,.500000E+01", ".720000E+01,.500000E+01",
                  ".720000E+01,.500000E+01 ", "LINE .500000E+01,.500000E+01",
                  ".500000E+01,.500000E+01", ".500000E+01,.500000E+01 "};
  EXPECT_EQ(script(), want);
}

TEST_F(Masking, OriginMovesAndEndCodesPassThrough) {
  PLOT_MASKED(5, 5, 3);
  PLOT_MASKED(5, 5, 2);
  PLOT_MASKED(20, 20, -3);  // outside, but passed on: closes the line, moves the origin
  EXPECT_EQ(common::PLOTMASK.LASTPM, 3);
  EXPECT_EQ(common::SCRIPTW.XPORG, 20.0f);
  PLOT_MASKED(1, 1, 999);
  EXPECT_EQ(common::PLOTMASK.LASTPM, 999);
  Records want = {"LINE .500000E+01,.500000E+01", ".500000E+01,.500000E+01",
                  ".500000E+01,.500000E+01 "};
  EXPECT_EQ(script(), want);
}

TEST_F(Masking, PointsWithoutACellLieOutside) {
  for (int i = 1; i <= 20; ++i)
    for (int j = 1; j <= 20; ++j) common::CELLS.IFLG(i, j) = 1;
  PLOT_MASKED(0.5f, 0.5f, 3);
  PLOT_MASKED(0.5f, 0.5f, 2);
  PLOT_MASKED(-0.5f, 0.5f, 2);   // left of the grid origin
  PLOT_MASKED(0.5f, 0.5f, 2);
  PLOT_MASKED(0.5f, 600.0f, 2);  // beyond row 505
  PLOT_MASKED(0.5f, 1e30f, 2);
  common::CELLS.DXS = 0.0f;      // no grid step: no cell at all
  PLOT_MASKED(0.5f, 0.5f, 2);
  PLOT_MASKED(0.5f, 0.5f, 3);
  Records want = {"LINE .500000E+00,.500000E+00", ".500000E+00,.500000E+00", ".500000E+00,.500000E+00 ",
                  "LINE .500000E+00,.500000E+00", ".500000E+00,.500000E+00",
                  ".500000E+00,.500000E+00 "};
  EXPECT_EQ(script(), want);
}

TEST_F(Masking, NoLinesOrNoGridMeansNoMasking) {
  common::MAPOPT.IGRID = 0;  // boundary lines but no grid: unmasked
  common::CELLS.DXS = common::CELLS.DYS = 0.0f;
  PLOT_MASKED(1, 1, 3);
  PLOT_MASKED(1, 1, 2);
  PLOT_MASKED(50, 50, 2);
  PLOT_MASKED(50, 50, 3);
  common::MAPOPT.IGRID = 1;
  common::BOUNDSET.NB = 0;   // no lines: one call each, LASTPM follows the pen
  PLOT_MASKED(2, 2, 3);
  EXPECT_EQ(common::PLOTMASK.LASTPM, 3);
  PLOT_MASKED(2, 2, 2);
  EXPECT_EQ(common::PLOTMASK.LASTPM, 2);
  PLOT_MASKED(30, 2, 2);
  PLOT_MASKED(30, 2, 3);
  Records want = {"LINE .100000E+01,.100000E+01", ".100000E+01,.100000E+01",
                  ".500000E+02,.500000E+02",      ".500000E+02,.500000E+02 ",
                  "LINE .200000E+01,.200000E+01", ".200000E+01,.200000E+01",
                  ".300000E+02,.200000E+01",      ".300000E+02,.200000E+01 "};
  EXPECT_EQ(script(), want);
}

}  // namespace
