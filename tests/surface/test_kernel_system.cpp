// The fit: assembly of the kernel system into "FN2", the cut to the band and the solve,
// seen through the coefficients, the surface at the data points and the records.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/areas.hpp"
#include "common/failure.hpp"
#include "surface/kernel_system.hpp"
#include "surface/surface_eval.hpp"
#include "surface_fixture.hpp"

namespace {

using common::BUFFERS;
using common::MAXW;
using common::POINTSET;
using common::UNITS;
using surface_test::add_fault;
using surface_test::failure_number;
using surface_test::set_points;
using surface_test::set_radius;
using surface_test::XY;

void fit(int MW = MAXW) {
  const int NP = POINTSET.NP;
  surface::SOLVE_COEFFICIENTS(NP, MAXW / (NP + 1), BUFFERS.AW, BUFFERS.BW, MW, 0);
}

std::vector<double> coefficients() {
  return std::vector<double>(POINTSET.DA.at(1), POINTSET.DA.at(1) + POINTSET.NP);
}

// Record `rec` of "FN2", its first n values.
std::vector<double> record(int rec, int n) {
  std::vector<double> v(n);
  UNITS.FN2.read(rec, v.data(), n, 1);
  return v;
}

class KernelSystem : public surface_test::InTempDir {
 protected:
  // n random points over a 1000 x 1000 square with values around a mean of 200.
  static void random_data(int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> pos(0.0, 1000.0), val(-50.0, 50.0);
    std::vector<XY> pts;
    std::vector<float> z;
    for (int i = 0; i < n; ++i) {
      pts.push_back({pos(gen), pos(gen)});
      z.push_back(static_cast<float>(val(gen)));
    }
    // Close pairs on either side of the fault closed at both ends (x = 500, y 100..900),
    // with values far apart.
    for (double y : {200.0, 450.0, 800.0}) {
      pts.push_back({499.5, y});
      z.push_back(40.0f);
      pts.push_back({500.5, y + 0.25});
      z.push_back(-40.0f);
    }
    set_points(pts, z);
    POINTSET.ZMEAN = 200.0f;
  }
};

TEST_F(KernelSystem, SurfacePassesThroughTheData) {
  for (bool faults : {false, true}) {
    SCOPED_TRACE(faults ? "with faults" : "without faults");
    common::reset_areas();
    random_data(300, faults ? 11u : 5u);
    set_radius(120.0f);
    if (faults) {
      add_fault({{500, 100}, {500, 500}, {500, 900}}, 0.1f, 1, 1);
      add_fault({{100, 300}, {350, 320}, {420, 600}}, 0.05f);
      add_fault({{600, 650}, {950, 640}}, 0.1f, 0, 1);
      add_fault({{700, 100}, {720, 400}}, 0.0f);  // switched off
    }
    fit();
    const common::PointSet& p = POINTSET;
    for (int i = 1; i <= p.NP; ++i) {
      float pz;
      surface::SURFACE_AT(p.X(i), p.Y(i), pz);
      const double want = static_cast<double>(p.ZMEAN) + p.Z(i);
      const double ulp = std::nextafter(std::fabs(static_cast<float>(want)), INFINITY) -
                         std::fabs(static_cast<float>(want));
      ASSERT_NEAR(pz, want, 1.5 * ulp) << "point " << i;
    }
    // A buffer of a few rows: many blocks, each reaching several later ones, and the
    // same coefficients to the last bit.
    const std::vector<double> da = coefficients();
    fit(2000);
    EXPECT_EQ(coefficients(), da);
  }
}

TEST_F(KernelSystem, AnEarlierFileDoesNotShowThrough) {
  random_data(60, 3u);
  set_radius(200.0f);
  fit();
  const std::vector<double> clean = coefficients();
  UNITS.FN2.close(false);
  {
    std::ofstream old("FN2", std::ios::binary);
    const std::string junk(1 << 20, '\x3f');
    for (int k = 0; k < 4; ++k) old << junk;
  }
  fit();
  EXPECT_EQ(coefficients(), clean);
}

TEST_F(KernelSystem, OnePointKeepsABandOfTwo) {
  set_points({{5.0, 7.0}}, {2.5f});
  set_radius(10.0f);
  fit();
  EXPECT_EQ(POINTSET.DA(1), 2.5);
  EXPECT_GE(UNITS.FN2.record_values(), 3);
  EXPECT_EQ(record(1, 3), (std::vector<double>{1.0, 0.0, 2.5}));
}

TEST_F(KernelSystem, RowsOfTheirDiagonalAloneGiveTheValues) {
  struct Case {
    const char* name;
    std::vector<XY> pts;
    bool closed_fault;
  };
  const Case cases[] = {
      {"farther apart than RS in x or in y", {{0, 0}, {5.5, 0}, {0, -5.5}, {5.5, 5.5}}, false},
      {"squared distance exactly RS2 gives K(1) = 0", {{0, 0}, {3, 4}, {-3, -4}}, false},
      {"close points separated by a fault closed at both ends", {{-0.5, 0}, {0.5, 0.1}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    common::reset_areas();
    std::vector<float> z;
    for (std::size_t i = 0; i < c.pts.size(); ++i) z.push_back(1.5f * static_cast<float>(i) - 2.0f);
    set_points(c.pts, z);
    set_radius(5.0f);
    if (c.closed_fault) add_fault({{0, -10}, {0, 0}, {0, 10}}, 0.1f, 1, 1);
    fit();
    for (int i = 1; i <= POINTSET.NP; ++i) {
      EXPECT_EQ(POINTSET.DA(i), z[i - 1]);
      EXPECT_EQ(record(i, 3), (std::vector<double>{1.0, 0.0, z[i - 1]})) << "record " << i;
    }
  }
}

TEST_F(KernelSystem, OneFarReachingRowSetsTheBandOfAll) {
  // Only points 1 and 3 lie within reach of each other: every record is cut to 3 values
  // and the right-hand side.
  set_points({{0, 0}, {100, 0}, {1, 0}, {200, 0}, {300, 0}}, {1, 2, 3, 4, 5});
  set_radius(5.0f);
  fit();
  EXPECT_EQ(record(5, 4), (std::vector<double>{1.0, 0.0, 0.0, 5.0}));
  EXPECT_EQ(record(2, 4), (std::vector<double>{1.0, 0.0, 0.0, 2.0}));
  const std::vector<double> r1 = record(1, 4);
  EXPECT_EQ(r1[1], 0.0);
  EXPECT_GT(r1[2], 0.0);  // a(1, 3), untouched by the elimination
}

// Writes the rows as assembled (M values and the right-hand side) and cuts them.
TEST_F(KernelSystem, CutToTheBand) {
  struct Case {
    const char* name;
    std::vector<std::vector<double>> rows;  // from the diagonal on
    int MW, NBAND, NROWS;
  };
  const Case cases[] = {
      {"largest reach of any row",
       {{1, 0.5, 0, 0, 0}, {1, 0, 0, 0.25}, {1, 0, 0}, {1, 0.1}, {1}},
       100,
       4,
       20},
      {"diagonals alone are kept two wide", {{1, 0, 0}, {1, 0}, {1}}, MAXW, 2, 546000},
      {"one row", {{1}}, MAXW, 2, 546000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int M = static_cast<int>(c.rows.size());
    UNITS.FN2.open("FN2", M + 1 < 3 ? 3 : M + 1);
    for (int i = 1; i <= M; ++i) {
      std::vector<double> rec = c.rows[i - 1];
      rec.resize(M, 0.0);
      rec.push_back(10.0 * i);
      UNITS.FN2.write(i, rec.data(), M + 1, 1);
    }
    int NBAND = 0, NROWS = 0;
    surface::BAND_COMPACT(M, M, BUFFERS.AW, c.MW, NBAND, NROWS);
    EXPECT_EQ(NBAND, c.NBAND);
    EXPECT_EQ(NROWS, c.NROWS);
    for (int i = 1; i <= M; ++i) {
      std::vector<double> want = c.rows[i - 1];
      want.resize(NBAND, 0.0);
      want.push_back(10.0 * i);
      EXPECT_EQ(record(i, NBAND + 1), want) << "record " << i;
    }
    UNITS.FN2.close(false);
  }
}

TEST_F(KernelSystem, PointsAtOnePlaceMakeTheSystemSingular) {
  set_points({{0, 0}, {3, 3}, {3, 3}, {6, 0}}, {1, 2, 3, 4});
  set_radius(10.0f);
  std::string what;
  EXPECT_EQ(failure_number([] { fit(); }, &what), common::ERR_SINGULAR);
  EXPECT_NE(what.find("row 3"), std::string::npos) << what;
}

TEST_F(KernelSystem, InfiniteRadiusOverAWideBoxIsNoUndefinedConversion) {
  // Points 1e10 apart with an infinite radius: the buckets of the assembly fall back to
  // one cell without converting the quotient of the extent to an integer. Every entry
  // is then K(0 * inf), not a number, and the solve refuses the system.
  set_points({{0, 0}, {1.0e10, 0}, {0, 1.0e10}}, {1, 2, 3});
  common::RADIUS.RS = INFINITY;
  common::RADIUS.RS2 = INFINITY;
  EXPECT_EQ(failure_number([] { fit(); }), common::ERR_SINGULAR);
}

TEST_F(KernelSystem, FailedWriteNamesFN2) {
  random_data(300, 9u);
  set_radius(120.0f);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit lim = old;
  lim.rlim_cur = 1 << 16;  // records of some 300 points are 2.5 kB apart
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
  std::string what;
  const int number = failure_number([] { fit(); }, &what);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(number, common::ERR_WRITE);
  EXPECT_NE(what.find("\"FN2\""), std::string::npos) << what;
}

}  // namespace
