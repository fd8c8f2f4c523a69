// Sheet phase: the layout and its refusals, ticks and their kinds, the clipping of fault
// segments and their steps, the sub-cell counts.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/areas.hpp"
#include "common/failure.hpp"
#include "common/records.hpp"
#include "contour_map/sheet_content.hpp"
#include "contour_map/sheet_frame.hpp"
#include "contour_map/sheet_layout.hpp"
#include "contour_map/sheet_loop.hpp"
#include "drawing/boundary_geometry.hpp"
#include "surface/surface_eval.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace common;
using contour_map::DriverState;
using contour_map::SheetState;

TEST(SheetLayout, SectionsOfTheSides) {
  struct Case {
    int nsect;
    float scale, wxt, wyt, wxs, wys;
    int nxi, nyi;
  };
  const Case cases[] = {
      {600, 1, 100, 100, 100, 100, 500, 500},  // cut to 500
      // A cell size: the count from the whole map's longer extent, the tie along y.
      {-5, 10, 100, 50, 50, 50, 200, 200},
      {10, 1, 100, 5, 100, 5, 10, 3},     // the shorter side keeps 3
      {2, 1, 10, 10, 10, 10, 3, 2},       // the longer side may keep fewer
      {-1, 1.0E6f, 1.0E30f, 1, 1.0E30f, 1, 500, 3},  // a count far beyond 500
      {-50, 1, 20, 40, 20, 40, 0, 0},     // a cell size larger than the map: no sections
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nsect);
    int NSECT = c.nsect;
    contour_map::SECTION_COUNT(NSECT, c.scale, c.wxt, c.wyt);
    if (c.nxi == 0) {
      EXPECT_EQ(NSECT, 0);
      continue;
    }
    int NXI = 0, NYI = 0;
    contour_map::SECTION_SPLIT(NSECT, c.wxs, c.wys, NXI, NYI);
    EXPECT_EQ(NXI, c.nxi);
    EXPECT_EQ(NYI, c.nyi);
  }
}

TEST(SheetLayout, NodeRangesOfBothMarginCases) {
  reset_areas();
  MAPOPT.IGRID = 1;
  SheetState s;
  s.NXI = s.NYI = 10;
  s.WXS = 100.0f;
  s.WYS = 50.0f;
  contour_map::NODE_RANGES(s, 0, 2.0f);
  EXPECT_EQ(s.M4, 15);
  EXPECT_EQ(s.N4, 15);
  EXPECT_EQ(s.ILO, -1);
  EXPECT_EQ(s.JHI, 13);
  EXPECT_EQ(s.IOFF, 2);  // node (1, 1), the lower left corner, in S(3, 3)
  EXPECT_EQ(s.DX, 10.0f);
  EXPECT_EQ(s.DY, 5.0f);
  EXPECT_EQ(CELLS.DXS, 20.0f);
  EXPECT_EQ(CELLS.DYS, 10.0f);
  for (int imarg : {1, 7}) {
    contour_map::NODE_RANGES(s, imarg, 2.0f);
    EXPECT_EQ(s.M4, 11);
    EXPECT_EQ(s.N4, 11);
    EXPECT_EQ(s.ILO, 1);
    EXPECT_EQ(s.IHI, 11);
    EXPECT_EQ(s.IOFF, 0);
  }
  MAPOPT.IGRID = 0;  // no grid: no steps and no nodes
  contour_map::NODE_RANGES(s, 0, 2.0f);
  EXPECT_EQ(s.M4, 0);
  EXPECT_EQ(CELLS.DXS, 0.0f);
  reset_areas();
}

// Records 14 to 16 read from a parameter file, with the extent and grid switch given.
class SheetLayoutRun : public test_support::AreasInTempDir {
 protected:
  void run(const std::string& records, float wxt = 100.0f, float wyt = 50.0f, int igrid = 1) {
    put("VELDA.PAR", records);
    UNITS.PAR.open("VELDA.PAR");
    MAPOPT.IGRID = igrid;
    SCALEA.SCALE = scale_;
    SCALEA.IMARG = 1;
    d_.WXT = wxt;
    d_.WYT = wyt;
    N4_ = 0;
    contour_map::SHEET_LAYOUT(d_, s_, N4_);
  }
  int refusal(const std::string& records, float wxt = 100.0f, float wyt = 50.0f,
              int igrid = 1) {
    try {
      run(records, wxt, wyt, igrid);
    } catch (const Failure& f) {
      return f.number();
    }
    return 0;
  }
  DriverState d_;
  SheetState s_;
  int N4_ = 0;
  float scale_ = 1.0f;
};

TEST_F(SheetLayoutRun, FourSheetsAndTheirNames) {
  run("2 2\n20\n'a.scr' 'b.scr'\n'c.scr',\n'd.scr'\nnext\n");
  EXPECT_EQ(s_.NSHT, 4);
  EXPECT_EQ(s_.WXS, 50.0f);
  EXPECT_EQ(s_.WYS, 25.0f);
  EXPECT_EQ(s_.NXI, 20);
  EXPECT_EQ(s_.NYI, 10);
  EXPECT_EQ(N4_, 21);
  EXPECT_EQ(TEXTS.SHEETNAME(3).trimmed(), "c.scr");
  EXPECT_EQ(TEXTS.SHEETNAME(4).trimmed(), "d.scr");
  float v = 0;
  EXPECT_THROW(common::READ(UNITS.PAR, v), Failure);  // "next" is the following record
}

TEST_F(SheetLayoutRun, NoRowOfSheetsReadsRecordSixteenAsOneSkippedRecord) {
  run("3 0\n0\n'not a name' 'x'\n7\n");
  EXPECT_EQ(s_.NSHT, 0);
  int v = 0;
  common::READ(UNITS.PAR, v);
  EXPECT_EQ(v, 7);
}

TEST_F(SheetLayoutRun, UnusableLayoutsAreRefused) {
  // No sections, a cell size larger than the map, no extent, too many sheets; one name
  // for two scripts.
  EXPECT_EQ(refusal("1 1\n0\n'a'\n"), ERR_LAYOUT);
  EXPECT_EQ(refusal("1 1\n-500\n'a'\n"), ERR_LAYOUT);
  EXPECT_EQ(refusal("1 1\n20\n'a'\n", 0.0f, 50.0f), ERR_LAYOUT);
  EXPECT_EQ(refusal("1 1\n20\n'a'\n", 100.0f, -1.0f), ERR_LAYOUT);
  EXPECT_EQ(refusal("11 5\n20\n"), ERR_LAYOUT);  // refused before any name is read
  EXPECT_EQ(refusal("2 1\n20\n'a' './a'\n"), ERR_SAME_FILE);
  // The largest layout, and no sections without a grid, are taken.
  std::string names;
  for (int k = 1; k <= 54; ++k) names += "s" + std::to_string(k) + " ";
  EXPECT_EQ(refusal("9 6\n20\n" + names + "\n"), 0);
  EXPECT_EQ(s_.NSHT, 54);
  EXPECT_EQ(refusal("1 1\n0\n'a'\n", 100.0f, 50.0f, 0), 0);
}

TEST_F(SheetLayoutRun, DrawingUnitStepsMustBeFiniteNumbersAboveZero) {
  // A sheet of 10 x 10 drawing units at the smallest scale: 40 sections give steps of
  // 0.25 data units, which are 0 in drawing units.
  scale_ = 1.0e-45f;
  EXPECT_EQ(refusal("1 1\n40\n'a'\n", 10.0f, 10.0f), ERR_LAYOUT);
  EXPECT_EQ(CELLS.DXS, 0.0f);
  // Steps of 1 data unit are the smallest single above 0: taken; so is any step with the
  // grid off.
  EXPECT_EQ(refusal("1 1\n10\n'a'\n", 10.0f, 10.0f), 0);
  EXPECT_GT(CELLS.DXS, 0.0f);
  EXPECT_EQ(s_.NSUBX, 1);
  EXPECT_EQ(refusal("1 1\n40\n'a'\n", 10.0f, 10.0f, 0), 0);
  // A cell size whose count overflows single precision over the whole map.
  scale_ = 1.0e30f;
  EXPECT_EQ(refusal("2 1\n-5\n'a' 'b'\n", 6.0e8f, 10.0f), ERR_LAYOUT);
  EXPECT_EQ(refusal("2 1\n-5\n'a' 'b'\n", 3.0e8f, 10.0f), 0);
  EXPECT_EQ(s_.NSECT, 500);
}

TEST(SheetFrame, TicksAlongOneSide) {
  struct Case {
    float lo, hi, tick;
    long na, ne;
    float d1;
  };
  const Case cases[] = {
      {0, 100, 10, 0, 10, 10},     // ticks at 10 .. 100: none at the corner at 0
      {-20, 80, 10, -3, 8, 0},     // ticks at -20 (the corner itself) .. 80
      {-25, 75, 10, -3, 7, 5},     // the first at -20, 5 from the corner
      {1, 9, 10, 0, 0, 10},        // no multiple on the side: no tick
      {0, 100, 0, 0, 0, 0},        // no interval: no tick
      {0, 100, -10, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lo);
    long na = 99, ne = 99;
    float d1 = -1;
    contour_map::TICK_RANGE(c.lo, c.hi, c.tick, na, ne, d1);
    EXPECT_EQ(ne - na, c.ne - c.na);
    if (c.ne > c.na) {
      EXPECT_EQ(na, c.na);
      EXPECT_EQ(d1, c.d1);
    }
  }
  long na = 0, ne = 0;
  float d1 = 0;
  EXPECT_THROW(contour_map::TICK_RANGE(0, 1.0E9f, 1.0E-3f, na, ne, d1), Failure);
}

TEST(SheetFrame, MajorAndLabelledTicks) {
  struct Case {
    float v, maj;
    bool major, labelled;
  };
  const Case cases[] = {
      {0, 50, true, true},      {100, 50, true, true},    {-50, 50, true, true},
      {49.995f, 50, true, false}, {50.4f, 50, true, false}, {49.9f, 50, false, false},
      {10, 50, false, false},   {50, 0, false, false},  // no labels without NLAB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    bool major = !c.major, labelled = !c.labelled;
    contour_map::TICK_KIND(c.v, c.maj, major, labelled);
    EXPECT_EQ(major, c.major);
    EXPECT_EQ(labelled, c.labelled);
  }
}

TEST(SheetContent, FaultSegmentsClippedToTheSheet) {
  struct Case {
    float x1, y1, x2, y2;
    bool skip;
    float cx1, cy1, cx2, cy2;
  };
  const Case cases[] = {
      {2, 3, 8, 9, false, 2, 3, 8, 9},              // inside: unchanged
      {-5, 5, 5, 15, false, 0, 10, 0, 10},          // touches the corner (0, 10) only
      {-5, 5, 15, 5, false, 0, 5, 10, 5},           // horizontal, through the sheet
      {0, -3, 0, 13, false, 0, 0, 0, 10},           // vertical, on the border x = 0
      {-5, -5, 15, 15, false, 0, 0, 10, 10},        // the diagonal
      {5, -5, 15, 5, false, 10, 0, 10, 0},          // the corner (10, 0) from below
      {-2, 1, -1, 9, true, 0, 0, 0, 0},             // left of the sheet
      {-4, 8, 4, 16, true, 0, 0, 0, 0},             // beyond the corner (0, 10)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
    float x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    bool skip = !c.skip;
    contour_map::CLIP_FAULT_SEGMENT(x1, y1, x2, y2, 10, 10, skip);
    EXPECT_EQ(skip, c.skip);
    if (c.skip) continue;
    EXPECT_FLOAT_EQ(x1, c.cx1);
    EXPECT_FLOAT_EQ(y1, c.cy1);
    EXPECT_FLOAT_EQ(x2, c.cx2);
    EXPECT_FLOAT_EQ(y2, c.cy2);
  }
  EXPECT_EQ(contour_map::FAULT_STEPS(12.5f), 13);
  EXPECT_EQ(contour_map::FAULT_STEPS(0.0f), 1);
  EXPECT_EQ(contour_map::FAULT_STEPS(80.0f), 50);
  EXPECT_EQ(contour_map::FAULT_STEPS(3.0E38f), 50);
}

TEST(SheetContent, SubCellsFromTheWholeStep) {
  EXPECT_EQ(contour_map::SUBCELLS(2.7f, 10.0f, 0.5f), 10);
  EXPECT_EQ(contour_map::SUBCELLS(0.3f, 10.0f, 0.5f), 5);
  EXPECT_EQ(contour_map::SUBCELLS(5.0f, 0.01f, 1.0f), 1);
}

TEST(SheetContent, BorderCrossingsOfABoundarySegment) {
  int NC = 0;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // The end on the bottom border: two crossings, left and bottom.
  contour_map::SHEET_CROSSINGS(-5, 5, 5, 0, 10, 10, NC, x1, y1, x2, y2);
  EXPECT_EQ(NC, 2);
  EXPECT_FLOAT_EQ(x1, 0.0f);
  EXPECT_FLOAT_EQ(y1, 2.5f);
  EXPECT_FLOAT_EQ(x2, 5.0f);
  EXPECT_FLOAT_EQ(y2, 0.0f);
  contour_map::SHEET_CROSSINGS(5, 5, 15, 7, 10, 10, NC, x1, y1, x2, y2);
  EXPECT_EQ(NC, 1);
  EXPECT_FLOAT_EQ(x1, 10.0f);
  EXPECT_FLOAT_EQ(y1, 6.0f);
  contour_map::SHEET_CROSSINGS(-5, 20, 5, 25, 10, 10, NC, x1, y1, x2, y2);
  EXPECT_EQ(NC, 0);
  // Through the corner (0, 10), met by the left and the top border lines alike: one
  // crossing, and the search goes on to the bottom one.
  float T[2] = {0, 0};
  contour_map::SHEET_CROSSINGS(-1, 12, 6, -2, 10, 10, NC, x1, y1, x2, y2, T);
  EXPECT_EQ(NC, 2);
  EXPECT_FLOAT_EQ(x1, 0.0f);
  EXPECT_FLOAT_EQ(y1, 10.0f);
  EXPECT_FLOAT_EQ(x2, 5.0f);
  EXPECT_FLOAT_EQ(y2, 0.0f);
  EXPECT_FLOAT_EQ(T[0], 1.0f / 7.0f);
  EXPECT_FLOAT_EQ(T[1], 6.0f / 7.0f);
  // Touching the sheet at its corner only.
  contour_map::SHEET_CROSSINGS(-5, 5, 5, 15, 10, 10, NC, x1, y1, x2, y2);
  EXPECT_EQ(NC, 1);
}

}  // namespace

namespace {

// One point at (10, 20) of the working frame with a wide radius, one fault and one
// boundary line, for the shift into a sheet and the grid.
class SheetGrid : public test_support::AreasInTempDir {
 protected:
  void SetUp() override {
    AreasInTempDir::SetUp();
    POINTSET.NP = 1;
    POINTSET.X(1) = 10.0f;
    POINTSET.Y(1) = 20.0f;
    POINTSET.DA(1) = 2.0;
    POINTSET.ZMEAN = 5.0f;
    RADIUS.RS = 100.0f;
    RADIUS.RS2 = 10000.0f;
    SCALEA.SCALE = 2.0f;
    FAULTSET.NF = 1;
    FAULTSET.NVC(1) = 2;
    FAULTSET.XF(1) = 1.5f, FAULTSET.YF(1) = 2.5f;
    FAULTSET.XF(2) = 7.25f, FAULTSET.YF(2) = 30.0f;
    BOUNDSET.NB = 1;
    BOUNDSET.NBP(1) = 2;
    BOUNDSET.XB(1) = 3.0f, BOUNDSET.YB(1) = 4.0f;
    BOUNDSET.XB(2) = 50.0f, BOUNDSET.YB(2) = 60.0f;
    d_.NBT = 2;
    MAPOPT.IGRID = 1;
  }
  DriverState d_;
};

TEST_F(SheetGrid, ShiftIntoTheSheetAndBack) {
  ORIGIN.X0 = 0.3f;
  ORIGIN.Y0 = 12.0f;
  contour_map::SHIFT_INTO_SHEET(1, d_);
  EXPECT_EQ(POINTSET.X(1), 10.0f - 0.3f);
  EXPECT_EQ(POINTSET.Y(1), 8.0f);
  EXPECT_EQ(FAULTSET.XF(2), 7.25f - 0.3f);
  EXPECT_EQ(FAULTGAP.XFS(2), 2.0f * (7.25f - 0.3f));  // drawing units of the sheet
  EXPECT_EQ(FAULTGAP.YFS(1), 2.0f * (2.5f - 12.0f));
  EXPECT_EQ(BOUNDSET.XB(2), 50.0f - 2.0f * 0.3f);     // already in drawing units
  EXPECT_EQ(BOUNDSET.YB(1), 4.0f - 24.0f);
  contour_map::SHIFT_BACK(1, d_);
  EXPECT_FLOAT_EQ(POINTSET.X(1), 10.0f);
  EXPECT_EQ(POINTSET.Y(1), 20.0f);
  EXPECT_FLOAT_EQ(FAULTSET.XF(2), 7.25f);
  EXPECT_FLOAT_EQ(BOUNDSET.XB(2), 50.0f);
  EXPECT_EQ(BOUNDSET.YB(1), 4.0f);
}

// The sheet loop leaves the shift back of the outline to the next sheet's shift in: each
// vertex must see the very same two roundings, in the blocks of eight and in the tail.
TEST_F(SheetGrid, DeferredShiftBackGivesTheSameBits) {
  const int NV = 21;
  BOUNDSET.NBP(1) = NV;
  d_.NBT = NV;
  auto place = [] {
    for (int k = 1; k <= NV; ++k) {
      BOUNDSET.XB(k) = 1000.1234f + 0.37f * static_cast<float>(k * k);
      BOUNDSET.YB(k) = 50.123f - 1.91f * static_cast<float>(k);
    }
  };
  auto two_sheets = [&](bool defer, std::vector<float>& second, std::vector<float>& after) {
    place();
    ORIGIN.X0 = 0.3f;
    ORIGIN.Y0 = 12.7f;
    contour_map::SHIFT_INTO_SHEET(1, d_);
    contour_map::SHIFT_BACK(1, d_, defer);
    ORIGIN.X0 = 1234.567f;
    ORIGIN.Y0 = -77.7f;
    contour_map::SHIFT_INTO_SHEET(1, d_);
    second.clear();
    for (int k = 1; k <= NV; ++k) second.insert(second.end(), {BOUNDSET.XB(k), BOUNDSET.YB(k)});
    contour_map::SHIFT_BACK(1, d_);
    after.clear();
    for (int k = 1; k <= NV; ++k) after.insert(after.end(), {BOUNDSET.XB(k), BOUNDSET.YB(k)});
  };
  std::vector<float> second_a, after_a, second_b, after_b;
  two_sheets(false, second_a, after_a);
  two_sheets(true, second_b, after_b);
  for (std::size_t k = 0; k < second_a.size(); ++k) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(second_a[k]), std::bit_cast<std::uint32_t>(second_b[k]))
        << k;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(after_a[k]), std::bit_cast<std::uint32_t>(after_b[k]))
        << k;
  }
  // The shifts do round here: some vertex does not come back where it was.
  place();
  int moved = 0;
  for (int k = 1; k <= NV; ++k) moved += after_a[2 * k - 2] != BOUNDSET.XB(k);
  EXPECT_GT(moved, 0);
}

// A run of sheets that stopped after a shift back left to the next sheet: the first sheet
// of the next run shifts its lines by its own origin alone.
TEST_F(SheetGrid, FirstSheetForgetsAShiftBackLeftOver) {
  ORIGIN.X0 = 0.3f;
  ORIGIN.Y0 = 12.0f;
  contour_map::SHIFT_INTO_SHEET(1, d_);
  contour_map::SHIFT_BACK(1, d_, true);
  BOUNDSET.XB(2) = 50.0f;
  BOUNDSET.YB(2) = 60.0f;
  contour_map::SHEETS.ISHEET = 1;
  ORIGIN.X0 = 5.0f;
  ORIGIN.Y0 = 1.0f;
  contour_map::SHIFT_INTO_SHEET(1, d_);
  EXPECT_EQ(BOUNDSET.XB(2), 50.0f - 2.0f * 5.0f);
  EXPECT_EQ(BOUNDSET.YB(2), 60.0f - 2.0f * 1.0f);
}

TEST_F(SheetGrid, BoundaryIndexedWhileTheSheetIsDrawn) {
  // The boundary queries of a sheet go through an index of the shifted edges, which the
  // shift back forgets.
  ORIGIN.X0 = 0.3f;
  ORIGIN.Y0 = 12.0f;
  EXPECT_FALSE(drawing::BOUNDARY_INDEXED());
  contour_map::SHIFT_INTO_SHEET(1, d_);
  EXPECT_TRUE(drawing::BOUNDARY_INDEXED());
  int cross = 0;
  drawing::SEGMENT_CROSSES_BOUNDARY(0.0f, 40.0f, 100.0f, 0.0f, cross);
  EXPECT_EQ(cross, 1);
  contour_map::SHIFT_BACK(1, d_);
  EXPECT_FALSE(drawing::BOUNDARY_INDEXED());
  drawing::SEGMENT_CROSSES_BOUNDARY(0.0f, 40.0f, 100.0f, 0.0f, cross);
  EXPECT_EQ(cross, 1);
}

TEST_F(SheetGrid, NodesOfBothMarginCasesAndTheirPlaceInS) {
  SheetState s;
  s.NXI = 4;
  s.NYI = 3;
  s.WXS = 8.0f;
  s.WYS = 6.0f;
  GridView<float> S(WORK.F.at(1), MAXG, static_cast<long>(MAXG) * MAXG);
  for (int imarg : {0, 1}) {
    SCOPED_TRACE(imarg);
    contour_map::NODE_RANGES(s, imarg, SCALEA.SCALE);
    contour_map::EVALUATE_GRID(S, s);
    float z = 0;
    const int o = imarg == 0 ? 2 : 0;
    surface::SURFACE_AT(0.0f, 0.0f, z);
    EXPECT_EQ(S(1 + o, 1 + o), z);  // the sheet's lower left corner
    surface::SURFACE_AT(8.0f, 4.0f, z);
    EXPECT_EQ(S(3 + o, 5 + o), z);  // row along y, column along x
    if (imarg == 0) {
      surface::SURFACE_AT(-4.0f, -4.0f, z);
      EXPECT_EQ(S(1, 1), z);  // two nodes beyond the corner
      surface::SURFACE_AT(12.0f, 10.0f, z);
      EXPECT_EQ(S(s.M4, s.N4), z);
    }
  }
}

TEST_F(SheetGrid, ValueThatIsNotFiniteIsRefused) {
  POINTSET.DA(1) = 1.0E300;
  SheetState s;
  s.NXI = s.NYI = 3;
  s.WXS = s.WYS = 30.0f;
  contour_map::NODE_RANGES(s, 1, SCALEA.SCALE);
  GridView<float> S(WORK.F.at(1), MAXG, static_cast<long>(MAXG) * MAXG);
  try {
    contour_map::EVALUATE_GRID(S, s);
    FAIL() << "no refusal";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number(), ERR_NOT_FINITE);
  }
}

}  // namespace

namespace {

// The flags of every cell as the rule gives them: four corner tests, then the edge tests
// of a uniform cell.
int flag_by_rule(int I, int J) {
  const float x0 = static_cast<float>(J - 1) * CELLS.DXS, y0 = static_cast<float>(I - 1) * CELLS.DYS;
  const float x1 = x0 + CELLS.DXS, y1 = y0 + CELLS.DYS;
  const float cx[4] = {x0, x1, x1, x0}, cy[4] = {y0, y0, y1, y1};
  int sum = 0;
  for (int k = 0; k < 4; ++k) {
    int in = 0;
    drawing::INSIDE_BOUNDARY(cx[k], cy[k], in);
    sum += in;
  }
  if (sum != 0 && sum != 4) return 0;
  for (int k = 0; k < 4; ++k) {
    int cross = 0;
    drawing::SEGMENT_CROSSES_BOUNDARY(cx[k], cy[k], cx[(k + 1) % 4], cy[(k + 1) % 4], cross);
    if (cross != 0) return 0;
  }
  return sum == 4 ? 1 : -1;
}

TEST(SheetContent, BoundaryCellFlagsFollowTheRule) {
  reset_areas();
  BoundSet& b = BOUNDSET;
  // A closed wavy ring, and a line dipping into the bottom edge of an inside cell.
  int n = 0;
  b.NB = 2;
  for (int k = 0; k <= 72; ++k) {
    const double a = 2.0 * 3.141592653589793 * (k % 72) / 72.0;
    const double r = 4.0 + 1.3 * std::sin(5.0 * a);
    ++n;
    b.XB(n) = static_cast<float>(6.1 + r * std::cos(a));
    b.YB(n) = static_cast<float>(5.9 + r * std::sin(a));
  }
  b.NBP(1) = n;
  const float dip[3][2] = {{5.62f, 6.6f}, {5.73f, 6.3f}, {5.85f, 6.6f}};
  for (const auto& v : dip) {
    ++n;
    b.XB(n) = v[0];
    b.YB(n) = v[1];
  }
  b.NBP(2) = 3;
  SheetState s;
  s.NXI = 31;
  s.NYI = 27;
  CELLS.DXS = 0.37f;
  CELLS.DYS = 0.43f;
  contour_map::FLAG_BOUNDARY_CELLS(s);
  int counts[3] = {0, 0, 0};
  for (int I = 1; I <= s.NYI + 1; ++I) {
    for (int J = 1; J <= s.NXI + 1; ++J) {
      ASSERT_EQ(CELLS.IFLG(I, J), flag_by_rule(I, J)) << I << " " << J;
      ++counts[CELLS.IFLG(I, J) + 1];
    }
  }
  EXPECT_GT(counts[0], 0);
  EXPECT_GT(counts[1], 0);
  EXPECT_GT(counts[2], 0);
  // The cell of the dip (5.55 to 5.92 by 6.45 to 6.88): its corners are inside, beyond the
  // dip's reach along x, and its bottom edge is crossed twice.
  EXPECT_EQ(flag_by_rule(16, 16), 0);
  int in = 0;
  for (float x : {5.55f, 5.92f})
    for (float y : {6.45f, 6.88f}) {
      drawing::INSIDE_BOUNDARY(x, y, in);
      EXPECT_EQ(in, 1);
    }
  reset_areas();
}

// Steps of 0 make every cell the point at the origin: the flags still follow the rule,
// and no cell index is taken from a quotient that is not a number.
TEST(SheetContent, BoundaryCellFlagsWithoutAStep) {
  reset_areas();
  BoundSet& b = BOUNDSET;
  const float square[5][2] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}};
  for (int k = 1; k <= 5; ++k) {
    b.XB(k) = square[k - 1][0];
    b.YB(k) = square[k - 1][1];
  }
  b.NB = 1;
  b.NBP(1) = 5;
  SheetState s;
  s.NXI = s.NYI = 4;
  CELLS.DXS = CELLS.DYS = 0.0f;
  contour_map::FLAG_BOUNDARY_CELLS(s);
  for (int I = 1; I <= s.NYI + 1; ++I)
    for (int J = 1; J <= s.NXI + 1; ++J) EXPECT_EQ(CELLS.IFLG(I, J), flag_by_rule(I, J));
  reset_areas();
}

TEST(SheetContent, BoundaryCellFlagsWithVerticesOnCellCornersAndEdges) {
  reset_areas();
  BoundSet& b = BOUNDSET;
  SheetState s;
  s.NXI = 23;
  s.NYI = 19;
  // Steps whose multiples round, so that a cell's far corner (x0 + DXS) is not always
  // the next cell's near corner.
  CELLS.DXS = 0.1f;
  CELLS.DYS = 0.3f;
  int unshared = 0;
  for (int J = 1; J <= s.NXI + 1; ++J) {
    const float x0 = static_cast<float>(J - 1) * CELLS.DXS;
    if (x0 + CELLS.DXS != static_cast<float>(J) * CELLS.DXS) ++unshared;
  }
  ASSERT_GT(unshared, 0);
  // Coordinates on a cell's near corner, on its far corner as x0 + step gives it, halfway
  // along an edge, or anywhere on the sheet.
  std::mt19937 gen(11);
  auto coord = [&gen](float step, int cells) {
    const int c = static_cast<int>(gen() % (cells + 1));
    const float near = static_cast<float>(c) * step;
    switch (gen() % 4) {
      case 0: return near;
      case 1: return near + step;
      case 2: return near + 0.5f * step;
      default: return static_cast<float>(gen() % 10000) / 10000.0f * step * cells;
    }
  };
  for (int round = 0; round < 40; ++round) {
    b.NB = 3;
    int n = 0;
    for (int l = 1; l <= b.NB; ++l) {
      const int nv = 3 + static_cast<int>(gen() % 6);
      for (int v = 0; v < nv; ++v) {
        ++n;
        b.XB(n) = coord(CELLS.DXS, s.NXI + 1);
        b.YB(n) = coord(CELLS.DYS, s.NYI + 1);
        // Now and then along a grid line: the same x or y as the vertex before.
        if (v > 0 && gen() % 3 == 0) {
          if (gen() % 2 == 0) {
            b.XB(n) = b.XB(n - 1);
          } else {
            b.YB(n) = b.YB(n - 1);
          }
        }
      }
      // Now and then a line starts far out, beyond where the cells' shared sides are
      // tested once for both cells.
      if (l == 3 && round % 5 == 4) b.XB(n - nv + 1) = -3.0e38f;
      // Closed lines repeat their first vertex.
      if (l != 2) {
        ++n;
        b.XB(n) = b.XB(n - nv);
        b.YB(n) = b.YB(n - nv);
        b.NBP(l) = nv + 1;
      } else {
        b.NBP(l) = nv;
      }
    }
    contour_map::FLAG_BOUNDARY_CELLS(s);
    for (int I = 1; I <= s.NYI + 1; ++I)
      for (int J = 1; J <= s.NXI + 1; ++J)
        ASSERT_EQ(CELLS.IFLG(I, J), flag_by_rule(I, J)) << round << ": " << I << " " << J;
  }
  reset_areas();
}

TEST(SheetContent, BoundaryCellFlagsThroughTheIndexAsByTheWalks) {
  // A detailed wavy ring with vertices off the curve by up to a third of their spacing,
  // a line of a few long edges across the whole sheet, and rounding grid steps: the flags
  // with the index built, as the sheet loop builds it, equal those of the walks.
  reset_areas();
  BoundSet& b = BOUNDSET;
  std::mt19937 gen(29);
  std::uniform_real_distribution<double> jitter(-1.0, 1.0);
  const int nv = 4000;
  const double spacing = 2.0 * 3.141592653589793 * 4.0 / nv;
  int n = 0;
  for (int k = 0; k < nv; ++k) {
    const double a = 2.0 * 3.141592653589793 * k / nv;
    const double r = 4.0 + 1.3 * std::sin(5.0 * a) + 0.2 * std::sin(41.0 * a);
    ++n;
    b.XB(n) = static_cast<float>(6.1 + r * std::cos(a) + spacing / 3.0 * jitter(gen));
    b.YB(n) = static_cast<float>(5.9 + r * std::sin(a) + spacing / 3.0 * jitter(gen));
  }
  ++n;
  b.XB(n) = b.XB(1);
  b.YB(n) = b.YB(1);
  b.NBP(1) = n;
  const float across[4][2] = {{-1.0f, 0.35f}, {13.0f, 9.1f}, {0.4f, 12.5f}, {6.0f, -2.0f}};
  for (const auto& v : across) {
    ++n;
    b.XB(n) = v[0];
    b.YB(n) = v[1];
  }
  b.NBP(2) = 4;
  b.NB = 2;
  SheetState s;
  s.NXI = 97;
  s.NYI = 83;
  CELLS.DXS = 0.13f;
  CELLS.DYS = 0.147f;
  contour_map::FLAG_BOUNDARY_CELLS(s);
  std::vector<int> walks;
  for (int I = 1; I <= s.NYI + 1; ++I)
    for (int J = 1; J <= s.NXI + 1; ++J) walks.push_back(CELLS.IFLG(I, J));
  drawing::INDEX_BOUNDARY();
  ASSERT_TRUE(drawing::BOUNDARY_INDEXED());
  contour_map::FLAG_BOUNDARY_CELLS(s);
  int counts[3] = {0, 0, 0};
  std::size_t k = 0;
  for (int I = 1; I <= s.NYI + 1; ++I) {
    for (int J = 1; J <= s.NXI + 1; ++J) {
      ASSERT_EQ(CELLS.IFLG(I, J), walks[k++]) << I << " " << J;
      ++counts[CELLS.IFLG(I, J) + 1];
    }
  }
  EXPECT_GT(counts[0], 0);
  EXPECT_GT(counts[1], 0);
  EXPECT_GT(counts[2], 0);
  reset_areas();
}

}  // namespace
