// The point-value program end to end: duplicates, pause, query points, restore.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_dir.hpp"

namespace {

using e2e::crlf;
using e2e::RunDir;

// Parameter records 1 to 13, then the drawing records (only the contour-map program
// reads those).
std::string par(const std::string& angle_iorg_igrid, int isave, const std::string& block) {
  return "'pts.dat'\n'x'\n" + angle_iorg_igrid +
         "\n"
         "1.0 4.0\n"
         "0\n" +
         std::to_string(isave) + "\n'fit.sav'\n" + block +
         "0 0\n"
         "0 0\n"
         "1 1\n20\n'sheet1.scr'\n0\n10 10\n2.5 5.0 1\n0 100 10\n2.0\n2.5\n0\n10.0\n5\n0\n";
}

struct Point {
  int id;
  float x, y, z;
};

// Thirty scattered points with a smooth value.
std::vector<Point> scattered() {
  std::vector<Point> p;
  for (int k = 1; k <= 30; ++k) {
    float x = static_cast<float>((k * 37) % 101);
    float y = static_cast<float>((k * 53) % 89);
    float z = 10.0f + 0.25f * x - 0.1f * y + static_cast<float>(k % 7);
    p.push_back({k, x, y, z});
  }
  return p;
}

std::string data_file(const std::vector<Point>& pts) {
  std::ostringstream s;
  s << "'Scattered'\n";
  for (const Point& p : pts) s << p.id << ' ' << p.x << ' ' << p.y << ' ' << p.z << '\n';
  s << "0 0 0 0\n0\n0\n";
  return s.str();
}

std::string query_file(const std::vector<Point>& pts) {
  std::ostringstream s;
  s << pts.size() << '\n';
  for (const Point& p : pts) s << p.x << ' ' << p.y << '\n';
  return s.str();
}

std::vector<double> values(const std::string& text) {
  std::vector<double> v;
  std::istringstream s(text);
  double x;
  while (s >> x) v.push_back(x);
  return v;
}

TEST(PointValuesRun, ValuesAtDataPointsAreTheirData) {
  // A dense fit (radius = the data box's diagonal), without and with a map rotation,
  // by factor and by coarse cells.
  for (const char* rot : {"0.0 0 1", "30.0 0 1"}) {
    for (const char* block : {"skip\n0\n1.0\n", "skip\n2\n1.0\n"}) {
      SCOPED_TRACE(std::string(rot) + " / " + block);
      RunDir d;
      auto pts = scattered();
      d.write("VELDA.PAR", par(rot, 2, block));
      d.write("pts.dat", data_file(pts));
      d.write("datain.dat", query_file(pts));
      auto r = d.run(POINT_VALUES_EXE);
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, "");
      auto v = values(d.read("plot.dat"));
      ASSERT_EQ(v.size(), pts.size());
      for (std::size_t k = 0; k < pts.size(); ++k)
        EXPECT_NEAR(v[k], pts[k].z, 2e-5 * std::fabs(pts[k].z)) << "point " << k + 1;
      EXPECT_FALSE(d.exists("FN2"));
      EXPECT_FALSE(d.exists("fit.sav"));
      EXPECT_FALSE(d.exists("WRONG.DAT"));
    }
  }
}

// Points that all lie beyond 1e9 along x are fitted as the same points near 0: the
// working frame starts from their own extremes. (x = 2e9 + multiples of 128 is exact in
// single precision, so both frames hold the same values, and the radius, the data box's
// diagonal, is the same.)
TEST(PointValuesRun, PointsBeyondOneBillionKeepTheirTrueExtent) {
  auto run = [](long long x0) {
    auto x = [x0](long long dx) { return std::to_string(x0 + dx); };
    RunDir d;
    d.write("VELDA.PAR", par("0.0 0 1", 2, "skip\n0\n0.0\n"));
    d.write("pts.dat", "'T'\n1 " + x(0) + " 0 10\n2 " + x(12800) + " 3000 20\n3 " + x(25600) +
                           " 500 15\n4 " + x(6400) + " 9000 40\n5 " + x(19200) +
                           " 6000 30\n0 0 0 0\n0\n0\n");
    d.write("datain.dat", "2\n" + x(3200) + " 1000\n" + x(16000) + " 4000\n");
    auto r = d.run(POINT_VALUES_EXE);
    EXPECT_EQ(r.status, 0) << r.err;
    return d.read("plot.dat");
  };
  const std::string near = run(0);
  EXPECT_EQ(values(near).size(), 2u);
  EXPECT_EQ(run(2000000000LL), near);
}

TEST(PointValuesRun, FarPointGetsTheMeanAndCountIsTruncated) {
  RunDir d;
  d.write("VELDA.PAR", par("0.0 0 1", 0, "0\n-5.0\n"));
  d.write("pts.dat", "'T'\n1 0 0 10\n2 10 0 20\n3 0 10 30\n4 10 10 40\n0 0 0 0\n0\n0\n");
  // 2.9 reads two points; the third record is never read.
  d.write("datain.dat", "2.9 points\n500 500\n10 0\nnot read\n");
  auto r = d.run(POINT_VALUES_EXE);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(d.read("plot.dat"), crlf("   25.00000    \n   20.00000    \n"));
  EXPECT_FALSE(d.exists("fit.sav"));  // ISAVE = 0 writes no save file here
}

TEST(PointValuesRun, PlotFileUntouchedWhenQueriesFail) {
  // A negative count is refused; the last runs out of query points.
  for (const char* datain : {"-3\n", "2\n1 1\n"}) {
    SCOPED_TRACE(datain);
    RunDir d;
    d.write("VELDA.PAR", par("0.0 0 1", 2, "skip\n0\n-5.0\n"));
    d.write("pts.dat", "'T'\n1 0 0 10\n2 10 0 20\n0 0 0 0\n0\n0\n");
    d.write("datain.dat", datain);
    d.write("plot.dat", "old values\n");
    auto r = d.run(POINT_VALUES_EXE);
    EXPECT_EQ(r.status, std::string(datain) == "2\n1 1\n" ? 12 : 13) << r.err;
    EXPECT_EQ(d.read("plot.dat"), "old values\n");
  }
}

TEST(PointValuesRun, TooManyQueryPointsAreRefusedBeforePlotFile) {
  RunDir d;
  d.write("VELDA.PAR", par("0.0 0 1", 2, "skip\n0\n-5.0\n"));
  d.write("pts.dat", "'T'\n1 0 0 10\n2 10 0 20\n0 0 0 0\n0\n0\n");
  d.write("datain.dat", "1001\n");
  auto r = d.run(POINT_VALUES_EXE);
  EXPECT_EQ(r.status, 20);
  EXPECT_NE(r.err.find("more than 1000 query points"), std::string::npos) << r.err;
  EXPECT_FALSE(d.exists("plot.dat"));
}

TEST(PointValuesRun, GridSwitchOffIsRefused) {
  RunDir d;
  d.write("VELDA.PAR", par("0.0 0 0", 2, "0\n-5.0\n"));
  d.write("pts.dat", "'T'\n1 0 0 10\n2 10 0 20\n0 0 0 0\n0\n0\n");
  d.write("datain.dat", "1\n0 0\n");
  auto r = d.run(POINT_VALUES_EXE);
  EXPECT_EQ(r.status, 25);
  EXPECT_NE(r.err.find("grid switch"), std::string::npos) << r.err;
  EXPECT_FALSE(d.exists("plot.dat"));
}

TEST(PointValuesRun, RestoreGivesTheValuesOfTheFit) {
  RunDir d;
  auto pts = scattered();
  d.write("pts.dat", data_file(pts));
  std::string q = "3\n12.5 7.25\n50 40\n88 3\n";
  d.write("datain.dat", q);
  // The contour-map program writes the save file ...
  d.write("VELDA.PAR", par("0.0 0 1", 0, "3\n1.5\n"));
  auto r = d.run(CONTOUR_MAP_EXE);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(d.exists("fit.sav"));
  // ... the point-value program fits the same surface itself ...
  d.write("VELDA.PAR", par("0.0 0 1", 2, "skip\n3\n1.5\n"));
  r = d.run(POINT_VALUES_EXE);
  ASSERT_EQ(r.status, 0) << r.err;
  auto fitted = values(d.read("plot.dat"));
  // ... and restores it without the scratch file.
  d.write("VELDA.PAR", par("0.0 0 1", 1, "\n\n"));
  e2e::block_scratch(d);
  r = d.run(POINT_VALUES_EXE);
  ASSERT_EQ(r.status, 0) << r.err;
  auto restored = values(d.read("plot.dat"));
  ASSERT_EQ(fitted.size(), 3u);
  ASSERT_EQ(restored.size(), 3u);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(restored[k], fitted[k], 1e-5 * std::fabs(fitted[k]));
}

TEST(PointValuesRun, DuplicateReport) {
  RunDir d;
  // The fit is restored: points at one position make the kernel system singular.
  d.write("VELDA.PAR", par("0.0 0 1", 1, "\n\n"));
  d.write("fit.sav", "0\n0.25\n0.5\n-4 -3 -2 -1 0 1 2 3 4\n");
  d.write("pts.dat",
          "'Dup'\n1 0 0 1\n2 5 5 2\n3 1 1 3\n4 2 2 4\n5 5 5 5\n6 3 3 6\n7 5 6 7\n8 6 6 8\n"
          "9 5 5 9\n0 0 0 0\n0\n0\n");
  d.write("datain.dat", "1\n3 3\n");
  d.write("WRONG.DAT", "an earlier report that is longer than the new one\n\n\n\n\n\n\n\n");
  auto r = d.run(POINT_VALUES_EXE);  // standard input at its end: the pause goes on at once
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string I = " I,XI,YI,U1=", J = " J,XJ,YJ,UJ=", five = "   5.000000    ";
  EXPECT_EQ(d.read("WRONG.DAT"),
            " WRONG DATA:\r\n" +
                I + "           2" + five + five + "   2.000000    \r\n" +
                J + "           5" + five + five + "   5.000000    \r\n" +
                J + "           9" + five + five + "   9.000000    \r\n" +
                I + "           5" + five + five + "   5.000000    \r\n" +
                J + "           9" + five + five + "   9.000000    \r\n");
  EXPECT_EQ(r.out, crlf(" WRONG DATA:\n"
                        " Duplicate points are listed in WRONG.DAT; press Enter to go on.\n"));
  EXPECT_EQ(d.read("plot.dat"), crlf("   6.000000    \n"));
}

TEST(PointValuesRun, DuplicateReportOfTwoPositions) {
  RunDir d;
  d.write("VELDA.PAR", par("0.0 0 1", 1, "\n\n"));
  d.write("fit.sav", "0\n0.25\n0.5\n1 2 3 4 5 6\n");
  // Points 2 and 6 share one position, 3 and 4 another: the groups come in the order
  // of their first points, 2 before 3, although the pair 3, 4 closes first.
  d.write("pts.dat",
          "'Dup'\n1 0 0 1\n2 7.5 -2 2\n3 1 1 3\n4 1 1 4\n5 2 2 5\n6 7.5 -2 6\n0 0 0 0\n0\n0\n");
  d.write("datain.dat", "1\n1 1\n");
  auto r = d.run(POINT_VALUES_EXE);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(d.read("WRONG.DAT"),
            crlf(" WRONG DATA:\n"
                 " I,XI,YI,U1=           2   7.500000      -2.000000       2.000000    \n"
                 " J,XJ,YJ,UJ=           6   7.500000      -2.000000       6.000000    \n"
                 " I,XI,YI,U1=           3   1.000000       1.000000       3.000000    \n"
                 " J,XJ,YJ,UJ=           4   1.000000       1.000000       4.000000    \n"));
  EXPECT_EQ(r.out, crlf(" WRONG DATA:\n"
                        " Duplicate points are listed in WRONG.DAT; press Enter to go on.\n"));
}

TEST(PointValuesRun, PauseTakesOneLineAndTheFitOfDuplicatesFails) {
  RunDir d;
  d.write("VELDA.PAR", par("0.0 0 1", 2, "skip\n0\n-0.5\n"));
  d.write("pts.dat", "'Dup'\n1 0 0 1\n2 0 0 2\n0 0 0 0\n0\n0\n");
  d.write("datain.dat", "1\n9 9\n");
  auto r = d.run(POINT_VALUES_EXE, "rm -rf / ; not run\n");
  EXPECT_TRUE(d.exists("WRONG.DAT"));
  EXPECT_NE(r.out.find("press Enter"), std::string::npos);
  // Two points at one position give two equal rows: the elimination meets a zero pivot.
  EXPECT_EQ(r.status, 24);
  EXPECT_NE(r.err.find("singular kernel system"), std::string::npos) << r.err;
  EXPECT_FALSE(d.exists("plot.dat"));
  EXPECT_FALSE(d.exists("FN2"));
}

TEST(PointValuesRun, ExampleRuns) {
  RunDir d;
  d.copy_examples();
  auto r = d.run(POINT_VALUES_EXE);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(values(d.read("plot.dat")).size(), 5u);
}

}  // namespace
