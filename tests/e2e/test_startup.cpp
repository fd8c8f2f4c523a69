// The contour-map program's start-up, run end to end in a temporary directory.
#include <gtest/gtest.h>

#include "e2e/fixtures.hpp"
#include "e2e/run_dir.hpp"

namespace {

using e2e::RunDir;

// With no parameter file the run stops at its first read with error 12, and the exact message
// names the file and record 1. The checks after it show that the parameter file now exists but is
// empty, and that PLOT.DAT and CHEKPF.DAT exist too.
TEST(StartUpRun, MissingParameterFileFailsAtItsEnd) {
  RunDir d;
  auto r = d.run(CONTOUR_MAP_EXE);
  EXPECT_EQ(r.status, 12);
  EXPECT_EQ(r.err,
            "CONTOUR_MAP: error 12: end of file during read: file \"VELDA.PAR\", record 1: "
            "the file is empty\n");
  EXPECT_TRUE(d.exists("VELDA.PAR"));  // created empty by its opening
  EXPECT_EQ(d.read("VELDA.PAR"), "");
  EXPECT_TRUE(d.exists("PLOT.DAT"));
  EXPECT_TRUE(d.exists("CHEKPF.DAT"));
}

// The data file is named but absent: it is left behind empty, the failure names record 1 of it,
// and no "FN2" is left in the directory.
TEST(StartUpRun, MissingDataFileFailsAtItsFirstRead) {
  RunDir d;
  d.write("VELDA.PAR", "'pts.dat'\n'x'\n0 0 0\n" + e2e::par_tail_no_grid());
  auto r = d.run(CONTOUR_MAP_EXE);
  EXPECT_EQ(r.status, 12);
  EXPECT_NE(r.err.find("file \"pts.dat\", record 1"), std::string::npos) << r.err;
  EXPECT_EQ(d.read("pts.dat"), "");
  EXPECT_FALSE(d.exists("FN2"));
}

// A quoted empty name on the first record of VELDA.PAR ends the run with error 15.
TEST(StartUpRun, EmptyDataFileNameIsRefused) {
  RunDir d;
  d.write("VELDA.PAR", "''\n'x'\n0 0 0\n");
  auto r = d.run(CONTOUR_MAP_EXE);
  EXPECT_EQ(r.status, 15);
  EXPECT_NE(r.err.find("empty file name"), std::string::npos) << r.err;
}

// The third record holds a word where an integer is due: the whole message is one line naming the
// file, the record and the offending text.
TEST(StartUpRun, MalformedRecordNamesFileAndRecord) {
  RunDir d;
  d.write("VELDA.PAR", "'pts.dat'\n'x'\n0 zero 0\n");
  d.write("pts.dat", e2e::small_data());
  auto r = d.run(CONTOUR_MAP_EXE);
  EXPECT_EQ(r.status, 13);
  EXPECT_EQ(r.err,
            "CONTOUR_MAP: error 13: malformed value: file \"VELDA.PAR\", record 3: "
            "\"zero\" where an integer is due\n");
}

// Runs twice: without CHEKPF.DAT the run creates it empty, and with one its bytes stay as they
// were; either way the data file is unchanged.
TEST(StartUpRun, ChekpfKeptOrCreatedEmpty) {
  for (bool present : {false, true}) {
    RunDir d;
    d.write("VELDA.PAR", "'pts.dat'\n'x'\n0 0 0\n" + e2e::par_tail_no_grid());
    d.write("pts.dat", e2e::small_data("My map title"));  // unquoted: its first word
    if (present) d.write("CHEKPF.DAT", "kept as it was\n");
    auto r = d.run(CONTOUR_MAP_EXE);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(d.read("CHEKPF.DAT"), present ? "kept as it was\n" : "");
    EXPECT_EQ(d.read("pts.dat"), e2e::small_data("My map title"));  // input untouched
    EXPECT_FALSE(d.exists("FN2"));
  }
}

// The title is record 1, so point k is record k + 1. The 40000th point, record 40001, is the first
// one beyond the capacity of 39999.
TEST(StartUpRun, TooManyPointsAreRefused) {
  RunDir d;
  d.write("VELDA.PAR", "'pts.dat'\n'x'\n0 0 0\n" + e2e::par_tail_no_grid());
  std::string text = "'T'\n";
  for (int k = 1; k <= 40000; ++k) text += std::to_string(k) + " 1 2 3\n";
  d.write("pts.dat", text + "0 0 0 0\n0\n0\n");
  auto r = d.run(CONTOUR_MAP_EXE);
  EXPECT_EQ(r.status, 20);
  EXPECT_EQ(r.err,
            "CONTOUR_MAP: error 20: capacity exceeded: file \"pts.dat\", record 40001: "
            "more than 39999 point records\n");
}

}  // namespace

namespace {

TEST(StartUpRun, TerminatingRecordForms) {
  struct Case {
    const char* terminator;
    int status;
  };
  // Three further values or a slash end the points cleanly; the identifier alone takes
  // the fault count and the boundary count as its values and the reads run off the end.
  for (Case c : {Case{"0 0 0 0", 0}, Case{"0 /", 0}, Case{"0", 12}}) {
    SCOPED_TRACE(c.terminator);
    RunDir d;
    d.write("VELDA.PAR", "'pts.dat'\n'x'\n0 0 0\n" + e2e::par_tail_no_grid());
    // After the terminating record come the fault count and the boundary count, both 0.
    d.write("pts.dat", std::string("'T'\n1 0 0 1\n2 5 5 2\n") + c.terminator + "\n0\n0\n");
    auto r = d.run(CONTOUR_MAP_EXE);
    EXPECT_EQ(r.status, c.status) << r.err;
    // Only the failing case checks that the message names the data file.
    if (c.status != 0) {
      EXPECT_NE(r.err.find("file \"pts.dat\""), std::string::npos) << r.err;
    }
  }
}

}  // namespace
