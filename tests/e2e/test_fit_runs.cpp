// The contour-map program up to the fit: save file, restore, radius block cases.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/fixtures.hpp"
#include "e2e/run_dir.hpp"

namespace {

using e2e::crlf;
using e2e::RunDir;

// The four points of small_data() lie 10 apart with values 10..40: with a radius of 5 no
// two of them reach each other, so every coefficient is its centred value (ZMEAN = 25).
const std::string kFourPoints = e2e::small_data();

// Parameter file with the given grid switch, save switch, radius block and map extent,
// and one sheet.
std::string par(int igrid, int isave, const std::string& block,
                const std::string& extent = "0 0", const std::string& tick = "10.0") {
  return "'pts.dat'\n'x'\n0.0 0 " + std::to_string(igrid) +
         "\n"
         "1.0 4.0\n"
         "0\n" +
         std::to_string(isave) +
         "\n"
         "'fit.sav'\n" +
         block + extent +
         "\n"
         "0 0\n" +
         e2e::par_sheet_records(tick);
}

TEST(FitRun, SaveFileOfASmallFit) {
  RunDir d;
  d.write("VELDA.PAR", par(1, 0, "0\n-5.0\n"));
  d.write("pts.dat", kFourPoints);
  auto r = d.run(CONTOUR_MAP_EXE);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(d.read("fit.sav"), crlf(e2e::SMALL_FIT_SAVE));
  EXPECT_FALSE(d.exists("FN2"));  // scratch, deleted at the end
}

TEST(FitRun, RestoreReadsTheSaveFileWithoutSolving) {
  RunDir d;
  // Two empty records stand in the radius block: with a restore both are skipped.
  d.write("VELDA.PAR", par(1, 1, "\n\n"));
  d.write("pts.dat", kFourPoints);
  d.write("fit.sav", crlf(e2e::SMALL_FIT_SAVE));
  e2e::block_scratch(d);  // any attempt to open it fails
  auto r = d.run(CONTOUR_MAP_EXE);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(d.read("fit.sav"), crlf(e2e::SMALL_FIT_SAVE));
}

TEST(FitRun, RestoreWithoutSaveFileFailsAtItsEnd) {
  RunDir d;
  d.write("VELDA.PAR", par(1, 1, "\n\n"));
  d.write("pts.dat", kFourPoints);
  auto r = d.run(CONTOUR_MAP_EXE);
  EXPECT_EQ(r.status, 12);
  EXPECT_NE(r.err.find("file \"fit.sav\", record 1"), std::string::npos) << r.err;
}

TEST(FitRun, FitOnlyWritesNoSaveFile) {
  RunDir d;
  // ISAVE = 2: one record skipped, then NSECR = -3 with two factors; the second counts.
  d.write("VELDA.PAR", par(1, 2, "skipped 'whatever' 1 2\n-3\n0.5\n-5\n"));
  d.write("pts.dat", kFourPoints);
  auto r = d.run(CONTOUR_MAP_EXE);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(d.exists("fit.sav"));
  // The fit goes through the scratch file: a directory in its place is refused.
  e2e::block_scratch(d);
  r = d.run(CONTOUR_MAP_EXE);
  EXPECT_EQ(r.status, 16);
  EXPECT_NE(r.err.find("file \"FN2\": the scratch file is a directory"), std::string::npos)
      << r.err;
}

TEST(FitRun, SecondFactorCounts) {
  RunDir d;
  // An empty record before NSECR is passed over by the reading.
  d.write("VELDA.PAR", par(1, 0, "\n-3\n0.5\n-250\n"));
  d.write("pts.dat", kFourPoints);
  auto r = d.run(CONTOUR_MAP_EXE);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string s = d.read("fit.sav");
  EXPECT_EQ(s.substr(0, 51), crlf("  0.0000000E+00\n   62500.00    \n   250.0000    \n"));
}

TEST(FitRun, GridSwitchOffFitsNothing) {
  RunDir d;
  // Records 6 to 9 are ISAVE, the save file's name, NSECR and RFAC; nothing is opened.
  d.write("VELDA.PAR", par(0, 1, "4\n1.0\n"));
  d.write("pts.dat", kFourPoints);
  e2e::block_scratch(d);
  auto r = d.run(CONTOUR_MAP_EXE);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(d.exists("fit.sav"));
}

TEST(FitRun, NoPointsAreRefused) {
  RunDir d;
  d.write("VELDA.PAR", par(1, 0, "0\n-5.0\n"));
  d.write("pts.dat", "'Empty'\n0 0 0 0\n0\n0\n");
  auto r = d.run(CONTOUR_MAP_EXE);
  EXPECT_EQ(r.status, 22);
  EXPECT_NE(r.err.find("no data points"), std::string::npos) << r.err;
}

TEST(FitRun, TooManyFaultsAreRefused) {
  RunDir d;
  d.write("VELDA.PAR", par(1, 0, "0\n-5.0\n"));
  std::string data = "'F'\n1 0 0 1\n2 5 5 2\n0 0 0 0\n100\n";
  d.write("pts.dat", data);
  auto r = d.run(CONTOUR_MAP_EXE);
  EXPECT_EQ(r.status, 20);
  EXPECT_NE(r.err.find("more than 99 faults"), std::string::npos) << r.err;
}

TEST(FitRun, TooManyFaultVerticesAreRefused) {
  RunDir d;
  d.write("VELDA.PAR", par(1, 0, "0\n-5.0\n"));
  std::string data = "'F'\n1 0 0 1\n2 5 5 2\n0 0 0 0\n2\n0.1\n0 0\n600\n";
  for (int i = 0; i < 600; ++i) data += std::to_string(i) + " 1\n";
  data += "0.1\n0 0\n401\n";
  d.write("pts.dat", data);
  auto r = d.run(CONTOUR_MAP_EXE);
  EXPECT_EQ(r.status, 20);
  EXPECT_NE(r.err.find("more than 1000 fault vertices"), std::string::npos) << r.err;
}

TEST(FitRun, ExampleFitsAndWritesItsSaveFile) {
  RunDir d;
  d.copy_examples();
  auto r = d.run(CONTOUR_MAP_EXE);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(d.exists("example.sav"));
  EXPECT_FALSE(d.exists("FN2"));
}

}  // namespace

namespace {

TEST(FitRun, InputFilesAreNeverWrittenOver) {
  struct Case {
    const char* data_name;
    const char* save_name;
  };
  // A save file named like the data file, and a data file named like the scratch file.
  for (Case c : {Case{"pts.dat", "pts.dat"}, Case{"FN2", "fit.sav"}}) {
    SCOPED_TRACE(c.data_name);
    RunDir d;
    std::string p = par(1, 0, "0\n-5.0\n");
    p.replace(p.find("'pts.dat'"), 9, std::string("'") + c.data_name + "'");
    p.replace(p.find("'fit.sav'"), 9, std::string("'") + c.save_name + "'");
    d.write("VELDA.PAR", p);
    d.write(c.data_name, kFourPoints);
    auto r = d.run(CONTOUR_MAP_EXE);
    EXPECT_EQ(r.status, 16);
    EXPECT_NE(r.err.find("output file is an input file"), std::string::npos) << r.err;
    EXPECT_EQ(d.read(c.data_name), kFourPoints);
  }
}

}  // namespace

namespace {

TEST(FitRun, AutomaticRadiusInTheSaveFile) {
  struct Case {
    const char* data;
    const char* block;
    const char* head;  // the save file's first three records
    const char* extent;  // of the map: the data have none along y, or a great one along x
  };
  for (Case c : {
           // Cells narrower than the spacing of single precision at 1e8: all 40 hold a
           // point, RS2 = 100 (0.205^2 + 0.2^2).
           Case{"'T'\n1 1.0e8 1.0e8 1\n2 100000008 1.0e8 2\n0 0 0 0\n0\n0\n", "40\n10.0\n",
                "  0.0000000E+00\n   8.202500    \n   2.864001    \n", "0 1"},
           // An extent beyond 2^22 loses the margin of the box: the largest point still
           // belongs to the last cell. Two cells of 2.5e6 by 1.2, factor 1e-6.
           Case{"'T'\n1 0 0 1\n2 5.0e6 0 2\n3 2.6e6 1 3\n4 1.0e6 1 4\n0 0 0 0\n0\n0\n",
                "2\n1.0e-6\n", "  0.0000000E+00\n   6.250000    \n   2.500000    \n", "0 0"}}) {
    SCOPED_TRACE(c.block);
    RunDir d;
    d.write("VELDA.PAR", par(1, 0, c.block, c.extent, "0.0"));  // no ticks on the sheet
    d.write("pts.dat", c.data);
    auto r = d.run(CONTOUR_MAP_EXE);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(d.read("fit.sav").substr(0, 51), crlf(c.head));
  }
}

}  // namespace

namespace {

TEST(FitRun, SaveFileNamedLikeTheScratchFileIsRefused) {
  for (const char* name : {"FN2", "./FN2"}) {
    SCOPED_TRACE(name);
    RunDir d;
    std::string p = par(1, 0, "0\n-5.0\n");
    p.replace(p.find("'fit.sav'"), 9, std::string("'") + name + "'");
    d.write("VELDA.PAR", p);
    d.write("pts.dat", kFourPoints);
    auto r = d.run(CONTOUR_MAP_EXE);
    EXPECT_EQ(r.status, 16);
    EXPECT_NE(r.err.find("scratch file"), std::string::npos) << r.err;
    EXPECT_FALSE(d.exists("FN2"));
  }
  // A link to the scratch file, which does not exist yet, with no sheets to draw.
  {
    RunDir d;
    std::string p = par(1, 0, "0\n-5.0\n");
    p.replace(p.find("'fit.sav'"), 9, "'lnk.sav'");
    p.replace(p.find("1 1\n20\n"), 4, "0 1\n");
    d.write("VELDA.PAR", p);
    d.write("pts.dat", kFourPoints);
    std::filesystem::create_symlink("FN2", d.path() / "lnk.sav");
    auto r = d.run(CONTOUR_MAP_EXE);
    EXPECT_EQ(r.status, 16) << r.err;
    EXPECT_NE(r.err.find("the save file is the same file as the scratch file"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(d.exists("FN2"));
    EXPECT_TRUE(std::filesystem::is_symlink(d.path() / "lnk.sav"));
  }
  // Restored from it, or not written at all, the name does no harm.
  RunDir d;
  std::string p = par(1, 2, "skip\n0\n-5.0\n");
  p.replace(p.find("'fit.sav'"), 9, "'FN2'");
  d.write("VELDA.PAR", p);
  d.write("pts.dat", kFourPoints);
  auto r = d.run(CONTOUR_MAP_EXE);
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
