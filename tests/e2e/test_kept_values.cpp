// Records that end early (a slash) or leave a value empty keep the items of the previous
// read: each run is compared byte for byte with a run of the same input written in full.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "e2e/fixtures.hpp"
#include "e2e/run_dir.hpp"

namespace {

using e2e::RunDir;

// Parameter records 1 to 13: radius of 6 by its magnitude, so that neighbours reach
// each other and every coordinate shows in the coefficients; then one sheet.
std::string par(int isave) {
  return "'pts.dat'\n'x'\n0.0 0 1\n1.0 4.0\n0\n" + std::to_string(isave) +
         "\n'fit.sav'\n" + (isave == 0 ? "" : "skip\n") + "0\n-6.0\n0 0\n0 0\n" +
         e2e::par_sheet_records();
}

struct Outcome {
  int status;
  std::string err, save, plot;
};

Outcome run(const std::string& exe, int isave, const std::string& data,
        const std::string& datain = "1\n1 1\n") {
  RunDir d;
  d.write("VELDA.PAR", par(isave));
  d.write("pts.dat", data);
  d.write("datain.dat", datain);
  auto r = d.run(exe);
  return {r.status, r.err, d.exists("fit.sav") ? d.read("fit.sav") : "",
          d.exists("plot.dat") ? d.read("plot.dat") : ""};
}

const std::string kHead = "'T'\n1 0 0 10\n2 4 1 20\n";
const std::string kTail = "7 2 5 40\n0 0 0 0\n0\n0\n";

TEST(KeptValuesRun, PointRecordsKeepTheIdentifierAndCoordinates) {
  struct Case {
    const char* record;  // the third point record
    const char* full;    // the same written out in full
  };
  // The identifier and x, y keep the previous record's values; the value z of a point
  // record that leaves it unread is 0, as its slot was.
  for (Case c : {Case{", 5 6 7", "2 5 6 7"}, Case{"/", "2 4 1 0"}, Case{"8 3 /", "8 3 1 0"},
                 Case{"9 ,, 3 30", "9 4 3 30"}, Case{", , 3 5", "2 4 3 5"}}) {
    SCOPED_TRACE(c.record);
    Outcome cut = run(CONTOUR_MAP_EXE, 0, kHead + c.record + "\n" + kTail);
    Outcome full = run(CONTOUR_MAP_EXE, 0, kHead + c.full + "\n" + kTail);
    // A point at the previous one's position makes the system singular in both runs.
    const int status = std::string(c.record) == "/" ? 24 : 0;
    ASSERT_EQ(cut.status, status) << cut.err;
    ASSERT_EQ(full.status, status) << full.err;
    EXPECT_EQ(cut.err, full.err);
    EXPECT_EQ(cut.save, full.save);
    if (status == 0) {
      EXPECT_EQ(std::count(cut.save.begin(), cut.save.end(), '\n'), 5);
    }
  }
}

TEST(KeptValuesRun, FirstPointRecordWithoutIdentifierEndsThePoints) {
  Outcome r = run(CONTOUR_MAP_EXE, 0, "'T'\n/ 1 2 3\n1 0 0 10\n0 0 0 0\n0\n0\n");
  EXPECT_EQ(r.status, 22) << r.err;
}

TEST(KeptValuesRun, FaultVertexCountKeepsThePreviousFaults) {
  const std::string points = "'T'\n1 0 0 10\n2 4 0 20\n3 0 4 30\n4 4 4 40\n0 0 0 0\n";
  // Two faults of three vertices across the points; the second count is a slash.
  const std::string f1 = "2\n0.1\n1 1\n3\n2 -1 2 2 2 5\n";
  const std::string f2 = "0.1\n0 0\n";
  const std::string v2 = "-1 2 2 2 5 2\n0\n";
  Outcome cut = run(CONTOUR_MAP_EXE, 0, points + f1 + f2 + "/ 7\n" + v2);
  Outcome full = run(CONTOUR_MAP_EXE, 0, points + f1 + f2 + "3\n" + v2);
  ASSERT_EQ(cut.status, 0) << cut.err;
  ASSERT_EQ(full.status, 0) << full.err;
  EXPECT_EQ(cut.save, full.save);
  // The first fault's count as a slash is the initial 0: no vertices, one record.
  Outcome none = run(CONTOUR_MAP_EXE, 0, points + "1\n0.1\n0 0\n/\n\n0\n");
  Outcome zero = run(CONTOUR_MAP_EXE, 0, points + "1\n0.1\n0 0\n0\n\n0\n");
  ASSERT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(none.save, zero.save);
}

TEST(KeptValuesRun, QueryPointsKeepThePreviousPoint) {
  const std::string data = kHead + "3 1 4 30\n" + kTail;
  struct Case {
    const char* cut;
    const char* full;
  };
  for (Case c : {Case{"3\n2 3\n4.5 /\n/\n", "3\n2 3\n4.5 3\n4.5 3\n"},
                 Case{"2\n/\n, 2.5\n", "2\n0 0\n0 2.5\n"},
                 Case{"2\n1 2\n,5\n", "2\n1 2\n1 5\n"}}) {
    SCOPED_TRACE(c.cut);
    Outcome cut = run(POINT_VALUES_EXE, 2, data, c.cut);
    Outcome full = run(POINT_VALUES_EXE, 2, data, c.full);
    ASSERT_EQ(cut.status, 0) << cut.err;
    ASSERT_EQ(full.status, 0) << full.err;
    EXPECT_EQ(cut.plot, full.plot);
    EXPECT_FALSE(cut.plot.empty());
  }
}

}  // namespace
