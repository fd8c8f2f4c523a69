// Records as both programs meet them end to end: a record without bound is refused at
// once, whatever the file behind its name; a record just within the limit still reads;
// an empty input file says that it is empty; a singular system names its usual cause.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/capacities.hpp"
#include "e2e/run_dir.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::RunDir;
using e2e::RunResult;

constexpr std::size_t kLimit = static_cast<std::size_t>(common::MAXREC);

// Parameter records 1 to 13 (grid on), then the drawing records of one sheet, which
// only the contour-map program reads.
std::string par(int isave, const std::string& block) {
  return "'pts.dat'\n'x'\n0.0 0 1\n1.0 4.0\n0\n" + std::to_string(isave) + "\n'fit.sav'\n" +
         block +
         "0 0\n0 0\n"
         "1 1\n20\n'sheet1.scr'\n0\n10 10\n2.5 5.0 1\n0 100 10\n2.0\n2.5\n0\n10.0\n5\n0\n";
}

const std::string kPoints = "'T'\n1 0 0 10\n2 10 0 20\n3 0 10 30\n4 10 10 40\n0 0 0 0\n0\n0\n";
const std::string kSave = "0\n225\n15\n1 2 3\n4\n";  // FW(0), RS2, RS, four coefficients

// Runs `exe` in `d` with its address space and its time capped, so that a program that
// keeps an endless record ends with an error instead of filling the machine. (The
// address sanitizer reserves more address space than any cap would allow.)
RunResult run_capped(const RunDir& d, const char* exe, const char* input = "/dev/null") {
#if defined(__SANITIZE_ADDRESS__)
  const std::string cap = "";
#else
  const std::string cap = "ulimit -v 2000000; ";
#endif
  std::string cmd = "cd '" + d.path().string() + "' && " + cap + "timeout 60 '" + exe +
                    "' < " + input + " > .stdout 2> .stderr";
  int rc = std::system(cmd.c_str());
  RunResult r;
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.out = d.read(".stdout");
  r.err = d.read(".stderr");
  return r;
}

std::string too_long(const char* program, const std::string& file, long record) {
  return std::string(program) + ": error 13: malformed value: file \"" + file + "\", record " +
         std::to_string(record) + ": the record is longer than " + std::to_string(kLimit) +
         " characters\n";
}

struct Program {
  const char* name;
  const char* exe;
};

const Program kContourMap{"CONTOUR_MAP", CONTOUR_MAP_EXE};
const Program kPointValues{"POINT_VALUES", POINT_VALUES_EXE};

// Each input of each program, with the save switch that makes the program read it.
struct InputCase {
  Program program;
  const char* file;
  int isave;
};

std::vector<InputCase> every_input() {
  return {{kContourMap, "VELDA.PAR", 2}, {kContourMap, "pts.dat", 2},
          {kContourMap, "fit.sav", 1},   {kPointValues, "VELDA.PAR", 2},
          {kPointValues, "pts.dat", 2},  {kPointValues, "fit.sav", 1},
          {kPointValues, "datain.dat", 2}};
}

// Writes the run's files and takes the case's input away.
void write_inputs_without(const RunDir& d, const InputCase& c) {
  d.write("VELDA.PAR", par(c.isave, c.isave == 1 ? "\n\n" : "skip\n0\n-15\n"));
  d.write("pts.dat", kPoints);
  d.write("fit.sav", kSave);
  d.write("datain.dat", "1\n5 5\n");
  fs::remove(d.path() / c.file);
}

TEST(RecordRun, EndlessRecordIsRefusedAtOnce) {
  for (const InputCase& c : every_input()) {
    SCOPED_TRACE(std::string(c.program.name) + " " + c.file);
    RunDir d;
    write_inputs_without(d, c);
    fs::create_symlink("/dev/zero", d.path() / c.file);
    RunResult r = run_capped(d, c.program.exe);
    EXPECT_EQ(r.status, 13);
    EXPECT_EQ(r.err, too_long(c.program.name, c.file, 1));
    EXPECT_FALSE(d.exists("FN2"));
    EXPECT_EQ(fs::read_symlink(d.path() / c.file), "/dev/zero");
  }
}

// A record one character beyond the limit is refused, in the middle of a file, with a LF
// or a CR LF at its end or none; one of exactly the limit is read (the next test).
TEST(RecordRun, RecordBeyondTheLimitIsRefused) {
  const std::string pad(kLimit + 1 - std::string("2 10 0 20").size(), ' ');
  struct Case {
    Program program;
    std::string data;
    long record;
  };
  const std::string head = "'T'\n1 0 0 10\n";
  const std::string tail = "3 0 10 30\n4 10 10 40\n0 0 0 0\n0\n0\n";
  for (const Case& c :
       {Case{kContourMap, head + "2 10 0 20" + pad + "\n" + tail, 3},
        Case{kPointValues, head + "2 10 0 20" + pad + "\r\n" + tail, 3},
        Case{kContourMap, "'T'" + std::string(kLimit - 2, ' '), 1}}) {
    SCOPED_TRACE(std::string(c.program.name) + " record " + std::to_string(c.record));
    RunDir d;
    d.write("VELDA.PAR", par(2, "skip\n0\n-15\n"));
    d.write("pts.dat", c.data);
    d.write("datain.dat", "1\n5 5\n");
    RunResult r = run_capped(d, c.program.exe);
    EXPECT_EQ(r.status, 13);
    EXPECT_EQ(r.err, too_long(c.program.name, "pts.dat", c.record));
  }
}

// 2,000 coefficients restored from one record of exactly the limit give what they give
// three to a record.
TEST(RecordRun, LongListWithinTheLimitIsRead) {
  const int n = 2000;
  std::ostringstream pts, coef;
  pts << "'Grid'\n";
  std::vector<std::string> values;
  for (int k = 1; k <= n; ++k) {
    pts << k << ' ' << (k - 1) % 50 << ' ' << (k - 1) / 50 << ' ' << k % 17 << '\n';
    values.push_back(std::to_string(0.001 * (k % 97) - 0.04));
  }
  pts << "0 0 0 0\n0\n0\n";
  std::string three = "0\n6.25\n2.5\n", one = three;
  for (int k = 0; k < n; ++k) three += values[k] + (k % 3 == 2 || k == n - 1 ? "\n" : " ");
  const std::size_t width = kLimit / n;
  std::string record;
  for (const std::string& v : values) record += v + std::string(width - v.size(), ' ');
  record.append(kLimit - record.size(), ' ');
  ASSERT_EQ(record.size(), kLimit);
  one += record + "\r\n";

  for (const Program& p : {kContourMap, kPointValues}) {
    SCOPED_TRACE(p.name);
    std::string outputs[2];
    for (int form = 0; form < 2; ++form) {
      RunDir d;
      d.write("VELDA.PAR", par(1, "\n\n"));
      d.write("pts.dat", pts.str());
      d.write("fit.sav", form == 0 ? three : one);
      d.write("datain.dat", "3\n12.5 7.25\n30 20\n48.5 38\n");
      RunResult r = run_capped(d, p.exe);
      ASSERT_EQ(r.status, 0) << r.err;
      outputs[form] = p.exe == std::string(POINT_VALUES_EXE) ? d.read("plot.dat")
                                                : d.read("sheet1.scr") + d.read("PLOT.DAT");
    }
    EXPECT_FALSE(outputs[0].empty());
    EXPECT_EQ(outputs[1], outputs[0]);
  }
}

// A missing input file is created empty by its opening; its first read says so.
TEST(RecordRun, EmptyInputFileSaysSo) {
  for (const InputCase& c : every_input()) {
    SCOPED_TRACE(std::string(c.program.name) + " " + c.file);
    RunDir d;
    write_inputs_without(d, c);
    RunResult r = d.run(c.program.exe);
    EXPECT_EQ(r.status, 12);
    EXPECT_EQ(r.err, std::string(c.program.name) + ": error 12: end of file during read: file \"" +
                         c.file + "\", record 1: the file is empty\n");
    EXPECT_TRUE(d.exists(c.file));
    EXPECT_EQ(d.read(c.file), "");
  }
  // A file that ends later is not empty, and its message does not say so.
  RunDir d;
  d.write("VELDA.PAR", par(2, "skip\n0\n-15\n"));
  d.write("pts.dat", "'T'\n1 0 0 10\n");
  RunResult r = d.run(CONTOUR_MAP_EXE);
  EXPECT_EQ(r.status, 12);
  EXPECT_EQ(r.err, "CONTOUR_MAP: error 12: end of file during read: file \"pts.dat\", record 3\n");
}

// Points at one position make the kernel system singular: the message names that cause
// and where the point-value program lists such points.
TEST(RecordRun, SingularSystemNamesItsUsualCause) {
  struct Case {
    Program program;
    const char* second;  // the second point, at or beside the first
    const char* cause;
  };
  for (const Case& c :
       {Case{kContourMap, "2 0 0 20",
             "duplicate points are the usual cause: POINT_VALUES lists them in \"WRONG.DAT\""},
        Case{kPointValues, "2 0 0 20",
             "duplicate points are the usual cause: they are listed in \"WRONG.DAT\""},
        // Apart as read, but so close that their kernel rows are equal.
        Case{kPointValues, "2 1e-30 0 20",
             "duplicate points are the usual cause, but there are none: look for points "
             "very close together"}}) {
    SCOPED_TRACE(std::string(c.program.name) + " " + c.second);
    RunDir d;
    d.write("VELDA.PAR", par(2, "skip\n0\n-15\n"));
    d.write("pts.dat", std::string("'T'\n1 0 0 10\n") + c.second +
                           "\n3 10 10 30\n4 10 0 40\n0 0 0 0\n0\n0\n");
    d.write("datain.dat", "1\n5 5\n");
    RunResult r = d.run(c.program.exe);
    EXPECT_EQ(r.status, 24);
    EXPECT_EQ(r.err, std::string(c.program.name) +
                         ": error 24: singular kernel system: zero pivot in row 2; " + c.cause +
                         "\n");
    EXPECT_FALSE(d.exists("FN2"));
  }
}

// The pause after the duplicate report takes one line of standard input; a line that
// never ends is taken up to the record limit, and the run goes on.
TEST(RecordRun, PauseGoesOnAfterAnEndlessLine) {
  RunDir d;
  d.write("VELDA.PAR", par(1, "\n\n"));
  d.write("pts.dat", "'T'\n1 0 0 10\n2 10 0 20\n3 10 0 30\n0 0 0 0\n0\n0\n");
  d.write("fit.sav", "0\n225\n15\n1 2 3\n");
  d.write("datain.dat", "1\n5 5\n");
  RunResult r = run_capped(d, POINT_VALUES_EXE, "/dev/zero");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("press Enter"), std::string::npos);
  EXPECT_TRUE(d.exists("WRONG.DAT"));
  EXPECT_TRUE(d.exists("plot.dat"));
}

}  // namespace
