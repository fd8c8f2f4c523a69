// Driver steps: working frame, faults, centring and the support radius.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include <filesystem>
#include <fstream>

#include "common/areas.hpp"
#include "support/temp_dir.hpp"
#include "common/failure.hpp"
#include "common/records.hpp"
#include "contour_map/driver_steps.hpp"
#include "contour_map/startup.hpp"

namespace {

using namespace common;
using contour_map::DriverState;
namespace fs = std::filesystem;

class DriverSteps : public test_support::AreasInTempDir {
 protected:
  // Opens the parameter file (from record 3 on) and the data file (from its title),
  // runs the counting pass and positions both where the driver starts.
  void open(const std::string& par, const std::string& dat) {
    std::ofstream("VELDA.PAR", std::ios::binary) << par;
    std::ofstream("d.dat", std::ios::binary) << dat;
    UNITS.PAR.open("VELDA.PAR");
    UNITS.DAT.open("d.dat");
    contour_map::READ_ROTATION();
    contour_map::COUNTING_PASS();
    UNITS.DAT.rewind();
    common::READ(UNITS.DAT, TEXTS.TITLE);
    w_ = contour_map::SPLIT_WORK(POINTSET.NP);
    NP_ = POINTSET.NP;
  }
  void prepare() {
    contour_map::READ_POINTS(NP_, w_.IDP, d_);
    contour_map::READ_SCALE_AND_FAULTS(d_);
    contour_map::WORKING_FRAME(NP_, d_, true);
  }
  contour_map::WorkSplit w_;
  DriverState d_;
  int NP_ = 0;
};

TEST_F(DriverSteps, RawBoxComesFromUnturnedValuesShiftFromTurnedOnes) {
  open("90.0 0 1\n2.0 4.0\n/\n", "'T'\n1 0 0 1\n2 10 0 2\n3 0 20 6\n0 0 0 0\n0\n0\n");
  prepare();
  EXPECT_EQ(d_.XMIN, 0.0f);
  EXPECT_EQ(d_.XMAX, 10.0f);
  EXPECT_EQ(d_.YMAX, 20.0f);
  const float c = ROTATION.COSA, s = ROTATION.SINA;
  // Working y of (10, 0) is -10 sin: the smallest working y, so the shift.
  EXPECT_EQ(d_.YSH, 0.0f * c - 10.0f * s);
  EXPECT_EQ(d_.XSH, std::min({0.0f, 10.0f * c, 20.0f * s}));
  EXPECT_EQ(POINTSET.Y(2), 0.0f);
  EXPECT_EQ(SCALEA.SCALE, 2.0f);
  EXPECT_EQ(SCALEA.IMARG, 1);  // a slash leaves the default
  EXPECT_EQ(POINTSET.ZMEAN, 3.0f);
  EXPECT_EQ(POINTSET.Z(3), 3.0f);
  EXPECT_EQ(w_.IDP(3), 3);
  EXPECT_FLOAT_EQ(d_.WYD, 10.0f * s + 0.0f);
}

// Points all beyond 1e10 (exact in single precision) keep their own box.
TEST_F(DriverSteps, RawBoxOfPointsBeyondTenBillion) {
  open("0.0 0 1\n1.0 4.0\n/\n",
       "'T'\n1 2e10 -3e10 1\n2 2.0000002048e10 -3.0000004096e10 2\n0 0 0 0\n0\n0\n");
  prepare();
  EXPECT_EQ(d_.XMIN, 2e10f);
  EXPECT_EQ(d_.XMAX, 2.0000002048e10f);
  EXPECT_EQ(d_.YMIN, -3.0000004096e10f);
  EXPECT_EQ(d_.YMAX, -3e10f);
}

TEST_F(DriverSteps, FaultWeightsCountsAndMarginOption) {
  open("0.0 0 1\n1.0 4.0\n0\n",
       "'T'\n1 0 0 1\n2 10 0 2\n0 0 0 0\n"
       "3\n"
       "5.0\n0 0\n2\n1 1 2 2\n"
       "0.05\n1 1\n0\n\n"  // no vertices: its vertex list still takes one record
       "0\n0 1\n3\n5 5\n6 6\n7 7\n"
       "0\n");
  prepare();
  EXPECT_EQ(FAULTSET.NF, 3);
  EXPECT_EQ(FWA.FW(1), 0.1f);
  EXPECT_EQ(FWA.FW(2), 0.05f);
  EXPECT_EQ(FWA.FW(3), 0.0f);
  EXPECT_EQ(FAULTSET.NVC(1), 2);
  EXPECT_EQ(FAULTSET.NVC(2), 2);
  EXPECT_EQ(FAULTSET.NVC(3), 5);
  EXPECT_EQ(FAULTSET.IFB(3), 1);
  EXPECT_EQ(RAWXY.XFO(5), 7.0f);
  EXPECT_EQ(FAULTSET.XF(5), 7.0f);  // shift is 0 here
  EXPECT_EQ(SCALEA.IMARG, 1);       // forced by the faults
}

TEST_F(DriverSteps, PointMovedOffAFaultMovesTheShift) {
  // Point 1 lies on the second segment of a three-vertex fault, along x = 0, and is
  // the leftmost point.
  open("0.0 0 1\n1.0 4.0\n0\n",
       "'T'\n1 0 5 1\n2 10 0 2\n3 4 8 3\n0 0 0 0\n"
       "1\n0.1\n0 0\n3\n5 -10 0 0 0 10\n0\n");
  prepare();
  EXPECT_EQ(d_.XSH, -1.0f);  // moved one unit to the left of the fault
  EXPECT_EQ(POINTSET.X(1), 0.0f);
  EXPECT_EQ(FAULTSET.XF(2), 1.0f);
  EXPECT_EQ(RAWXY.XO(1), 0.0f);  // the raw copy keeps the point as read
  EXPECT_EQ(d_.XMIN, 0.0f);  // the raw box is taken before the move
  EXPECT_EQ(d_.WXD, 11.0f);
}

TEST_F(DriverSteps, AutomaticRadiusOnTwoClustersEndsAtOneCell) {
  open("0.0 0 1\n1.0 4.0\n0\n0\n'f.sav'\n4\n1.0\n",
       "'T'\n1 0 0 1\n2 1 1 2\n3 0 1 3\n4 99 99 4\n5 100 100 5\n6 100 99 6\n0 0 0 0\n0\n0\n");
  prepare();
  contour_map::CHOOSE_RADIUS(NP_, w_.IPERM, d_);
  EXPECT_EQ(d_.NSECR, 1);
  EXPECT_EQ(REORDER.NSECR0, 4);
  const float W = 100.0f + 0.2f;
  EXPECT_EQ(RADIUS.RS2, 1.0f * (W * W + W * W));
  EXPECT_EQ(RADIUS.RS, std::sqrt(RADIUS.RS2));
  // Gathered into cell order: IPERM is a permutation and X follows it.
  for (int k = 1; k <= NP_; ++k) EXPECT_EQ(POINTSET.Z(k), REORDER.ZS(w_.IPERM(k)));
}

TEST_F(DriverSteps, RadiusByFactorCases) {
  struct Case {
    const char* block;
    float rs2;
  };
  // Raw box 30 x 40 (diagonal 50); the working extent is the same box.
  for (Case c : {Case{"0\n2.0\n", 4.0f * 2500.0f}, Case{"0\n-7.0\n", 49.0f},
                 Case{"-3\n0.5\n-250\n", 62500.0f}, Case{"0\n0.0\n", 2500.0f}}) {
    SCOPED_TRACE(c.block);
    reset_areas();
    d_ = DriverState{};
    open(std::string("0.0 0 1\n1.0 4.0\n0\n0\n'f.sav'\n") + c.block,
         "'T'\n1 0 0 1\n2 30 40 2\n0 0 0 0\n0\n0\n");
    prepare();
    contour_map::CHOOSE_RADIUS(NP_, w_.IPERM, d_);
    EXPECT_EQ(RADIUS.RS2, c.rs2);
    EXPECT_EQ(RADIUS.RS, std::sqrt(c.rs2));
    EXPECT_EQ(REORDER.NSECR0, d_.NSECR);
  }
}

TEST_F(DriverSteps, ExtentAndOrigin) {
  open("0.0 1 1\n1.0 4.0\n0\n2\n'f.sav'\nskip\n0\n-5\n0 500\n3 4\n",
       "'T'\n1 1 2 1\n2 31 42 2\n0 0 0 0\n0\n0\n");
  prepare();
  contour_map::CHOOSE_RADIUS(NP_, w_.IPERM, d_);
  contour_map::EXTENT_AND_ORIGIN(d_);
  EXPECT_EQ(d_.WXT, 30.0f);  // 0: the data range
  EXPECT_EQ(d_.WYT, 500.0f);
  EXPECT_EQ(ORIGIN.X0, 2.0f);  // (3, 4) shifted by the data minimum (1, 2)
  EXPECT_EQ(ORIGIN.Y0, 2.0f);
  EXPECT_EQ(ROTATION.ANGLE, 0.0f);
}

}  // namespace

namespace {

// The automatic radius's search done cell by cell, as written: from NSEC cells along the
// longer side down, until every cell holds a point (its bounds in single precision,
// both included; a point inside the padded box beyond the outermost bound, left out
// only by their rounding, in the outermost cell).
int literal_search(int NP, int NSEC, const DriverState& d) {
  const PointSet& p = POINTSET;
  const Rotation& r = ROTATION;
  const float W = (d.XMAX - d.XMIN) + 0.2f, H = (d.YMAX - d.YMIN) + 0.2f;
  const float x0 = d.XMIN - 0.1f, y0 = d.YMIN - 0.1f;
  auto in = [](float v, float v0, float step, int i, int n, double lo, double hi) {
    const float b0 = v0 + static_cast<float>(i - 1) * step, b1 = v0 + static_cast<float>(i) * step;
    if (b0 <= v && v <= b1) return true;
    const float first = v0, last = v0 + static_cast<float>(n) * step;
    return (i == n && v > last && v <= hi) || (i == 1 && v < first && v >= lo);
  };
  for (;; --NSEC) {
    int NXC, NYC;
    if (H <= W) {
      NXC = NSEC;
      NYC = std::max(1, static_cast<int>(static_cast<float>(NSEC) * H / W));
    } else {
      NYC = NSEC;
      NXC = std::max(1, static_cast<int>(static_cast<float>(NSEC) * W / H));
    }
    if (NSEC <= 1) return NSEC;
    const float DXC = W / static_cast<float>(NXC), DYC = H / static_cast<float>(NYC);
    bool all = true;
    for (int j = 1; j <= NYC && all; ++j) {
      for (int i = 1; i <= NXC && all; ++i) {
        bool occupied = false;
        for (int k = 1; k <= NP && !occupied; ++k) {
          const float xr = (p.X(k) + d.XSH) * r.COSA - (p.Y(k) + d.YSH) * r.SINA;
          const float yr = (p.Y(k) + d.YSH) * r.COSA + (p.X(k) + d.XSH) * r.SINA;
          occupied = in(xr, x0, DXC, i, NXC, double(d.XMIN) - 0.1, double(d.XMAX) + 0.1) &&
                     in(yr, y0, DYC, j, NYC, double(d.YMIN) - 0.1, double(d.YMAX) + 0.1);
        }
        all = occupied;
      }
    }
    if (all) return NSEC;
  }
}

struct SearchCase {
  const char* name;
  const char* angle;
  std::vector<std::array<double, 2>> pts;
  int nsecr;
  int expected;  // 0: whatever the literal search gives; -1: that of 400 cells down
};

std::string points_file(const std::vector<std::array<double, 2>>& pts) {
  std::string s = "'T'\n";
  char buf[96];
  int id = 0;
  for (auto& q : pts) {
    ++id;
    std::snprintf(buf, sizeof buf, "%d %.9g %.9g %d\n", id, q[0], q[1], id);
    s += buf;
  }
  return s + "0 0 0 0\n0\n0\n";
}

TEST_F(DriverSteps, AutomaticRadiusSearchIsTheCellByCellSearch) {
  std::vector<SearchCase> cases = {
      // Stops above one cell: a 3 x 3 lattice fills 3 cells per side but not 4.
      {"lattice", "0.0", {{0, 0}, {4, 0}, {10, 0}, {0, 4}, {4, 4}, {10, 4}, {0, 10}, {4, 10}, {10, 10}}, 6, 3},
      // Higher than wide: 1 column, 4 rows along y.
      {"tall", "0.0", {{0, 0}, {0.5, 10}, {0, 20}, {0.5, 30}, {0, 40}}, 4, 4},
      // A point on the shared bound of two cells occupies both: x = 5.0 with the box
      // from -0.1 to 10.1 and two columns.
      {"shared bound", "0.0", {{0, 0}, {5.0, 0}, {10, 0}}, 2, 0},
      // Bounds that round together at 1e8 (spacing 8): every cell holds a point.
      {"rounded together", "0.0", {{1.0e8, 1.0e8}, {1.0e8 + 8, 1.0e8}}, 40, 40},
      {"rounded, far more cells", "0.0", {{1.0e8, 1.0e8}, {1.0e8 + 8, 1.0e8}}, 100000, 100000},
      // A value between the points that no point takes leaves its cells empty.
      {"rounded, gap", "0.0", {{1.0e8, 1.0e8}, {1.0e8 + 16, 1.0e8}}, 300, 2},
      {"rounded, gap, absurd", "0.0", {{1.0e8, 1.0e8}, {1.0e8 + 16, 1.0e8}}, 2000000000, 2},
      {"rounded, negative, absurd", "0.0", {{-1.0e8, -1.0e8}, {-1.0e8 - 16, -1.0e8 - 24}},
       2000000000, 0},
      // Rounded together along both sides, in layouts of millions of cells: all four
      // corners fill every cell, three leave the cells of the fourth empty down to one.
      {"rounded, four corners", "0.0",
       {{1.0e8, 1.0e8}, {1.0e8 + 8, 1.0e8}, {1.0e8, 1.0e8 + 8}, {1.0e8 + 8, 1.0e8 + 8}}, 3000, 3000},
      {"rounded, three corners", "0.0", {{1.0e8, 1.0e8}, {1.0e8 + 8, 1.0e8}, {1.0e8, 1.0e8 + 8}},
       3000, 1},
      // Extents beyond 2^22: the margin is lost, yet every column holds a point.
      {"wide", "0.0", {{0, 0}, {2.5e6, 0}, {5.0e6, 0}, {1.25e6, 0}, {3.75e6, 0}}, 7, 0},
      {"turned", "30.0", {{0, 0}, {3, 1}, {7, 2}, {1, 6}, {9, 9}, {4, 4}, {6, 8}}, 5, 0},
      {"absurd", "0.0", {{0, 0}, {1, 1}, {0, 1}, {1, 0}}, 2000000000, 2},
  };
  // Coordinates near 5e6 (spacing 0.5) and an absurd count: far too many cells of
  // positive width for 12 points, so the search starts low and ends as written.
  SearchCase offset{"offset, absurd", "0.0", {}, 2000000000, -1};
  unsigned seed = 12345;
  auto rnd = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8 & 0xffff; };
  // Scattered sets at several scales.
  for (double scale : {1.0, 100.0, 3.0e6}) {
    for (int n = 3; n <= 12; n += 3) {
      SearchCase c{"scattered", "0.0", {}, 8, 0};
      for (int k = 0; k < n; ++k) c.pts.push_back({scale * rnd() / 65536.0, scale * rnd() / 65536.0});
      cases.push_back(c);
    }
  }
  for (int k = 0; k < 12; ++k) offset.pts.push_back({5.0e6 + rnd() / 64.0, 5.0e6 + rnd() / 64.0});
  cases.push_back(offset);
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    reset_areas();
    d_ = DriverState{};
    open(std::string(c.angle) + " 0 1\n1.0 4.0\n0\n0\n'f.sav'\n" + std::to_string(c.nsecr) +
             "\n1.0\n",
         points_file(c.pts));
    prepare();
    const int literal = literal_search(NP_, std::min(c.nsecr, 400), d_);
    contour_map::CHOOSE_RADIUS(NP_, w_.IPERM, d_);
    if (c.nsecr <= 400 || c.expected < 0) {
      EXPECT_EQ(d_.NSECR, literal);
    }
    if (c.expected > 0) {
      EXPECT_EQ(d_.NSECR, c.expected);
    }
  }
}

TEST_F(DriverSteps, AutomaticRadiusOfBoundsRoundedTogether) {
  // 40 cells of 0.205 along x and one row of 0.2: all 40 hold a point, since their
  // bounds round to 1e8 or 1e8 + 8.
  open("0.0 0 1\n1.0 4.0\n0\n0\n'f.sav'\n40\n10.0\n",
       "'T'\n1 1.0e8 1.0e8 1\n2 100000008 1.0e8 2\n0 0 0 0\n0\n0\n");
  prepare();
  contour_map::CHOOSE_RADIUS(NP_, w_.IPERM, d_);
  EXPECT_EQ(d_.NSECR, 40);
  EXPECT_EQ(d_.NXC, 40);
  EXPECT_EQ(d_.NYC, 1);
  EXPECT_EQ(RADIUS.RS2, 8.2025f);
}

}  // namespace

namespace {

TEST_F(DriverSteps, PointOnASharedCellBoundOccupiesTheCellAbove) {
  // Three columns over x from 0 to 30 (one row): the middle column holds only the point
  // on its lower bound, shared with the first column. Just below that bound the middle
  // column is empty and the search goes down to two columns.
  const float W = (30.0f - 0.0f) + 0.2f;
  const float b1 = (0.0f - 0.1f) + 1.0f * (W / 3.0f);
  for (float x : {b1, std::nextafter(b1, 0.0f)}) {
    SCOPED_TRACE(x);
    reset_areas();
    d_ = DriverState{};
    char data[160];
    std::snprintf(data, sizeof data, "'T'\n1 0 0 1\n2 %.9g 0 2\n3 30 0 3\n0 0 0 0\n0\n0\n",
                  static_cast<double>(x));
    open("0.0 0 1\n1.0 4.0\n0\n0\n'f.sav'\n3\n1.0\n", data);
    prepare();
    contour_map::CHOOSE_RADIUS(NP_, w_.IPERM, d_);
    EXPECT_EQ(d_.NSECR, x == b1 ? 3 : 2);
  }
}

}  // namespace
