// Driver steps: working frame, faults, centring and the support radius.
#include <gtest/gtest.h>

#include <cmath>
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
