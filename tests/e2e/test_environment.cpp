// Both programs in odd environments: closed standard descriptors, stops by signals, a
// scratch file that cannot be deleted, a save file on a pipe, control characters in
// messages, and query counts of 0 or below.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e/fixtures.hpp"
#include "e2e/run_dir.hpp"

namespace {

using e2e::crlf;
using e2e::RunDir;
namespace fs = std::filesystem;

// Parameter records 1 to 13: a fit of radius 5 (each of the four points of small_data()
// reaches only itself), saved to `save` when `isave` is 0; then one sheet.
std::string fit_par(int igrid, int isave, const std::string& save = "'fit.sav'") {
  const char* block = isave == 0 ? "0\n-5.0\n" : isave == 1 ? "\n\n" : "skip\n0\n-5.0\n";
  return "'pts.dat'\n'x'\n0.0 0 " + std::to_string(igrid) + "\n1.0 4.0\n0\n" +
         std::to_string(isave) + "\n" + save + "\n" + block + "0 0\n0 0\n" +
         e2e::par_sheet_records();
}

// Four points, two of them at one position.
const char* kDuplicates = "'Dup'\n1 0 0 1\n2 5 5 2\n3 0 0 3\n4 9 1 4\n0 0 0 0\n0\n0\n";

// Runs `command` (the program and its redirections) in the directory through the shell
// and returns its exit status.
int shell(const RunDir& d, const std::string& command) {
  std::string cmd = "cd '" + d.path().string() + "' && " + command;
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(Environment, ClosedStandardDescriptorsGetTheNullDevice) {
  // Without the null device on them, the first files opened take descriptors 0 to 2
  // and the console lines or the error line land in "VELDA.PAR".
  for (const char* closed : {"2>&-", ">&- 2>.stderr", "<&- >&- 2>&-"}) {
    SCOPED_TRACE(closed);
    RunDir d;
    std::string par = fit_par(0, 0);
    d.write("VELDA.PAR", par);
    d.write("pts.dat", kDuplicates);
    int status = shell(d, std::string("'") + POINT_VALUES_EXE + "' </dev/null " + closed);
    EXPECT_EQ(status, 25);  // the duplicates are reported, then the grid switch is refused
    EXPECT_EQ(d.read("VELDA.PAR"), par);
    EXPECT_EQ(d.read("pts.dat"), kDuplicates);
    EXPECT_EQ(d.read("WRONG.DAT").substr(0, 14), " WRONG DATA:\r\n");
    if (d.exists(".stderr")) {
      EXPECT_EQ(d.read(".stderr").find("POINT_VALUES: error 25"), 0u) << d.read(".stderr");
    }
  }
  RunDir d;
  d.write("VELDA.PAR", "'pts.dat'\n'x'\n0 zero 0\n");
  d.write("pts.dat", e2e::small_data());
  EXPECT_EQ(shell(d, std::string("'") + CONTOUR_MAP_EXE + "' </dev/null >/dev/null 2>&-"), 13);
  EXPECT_EQ(d.read("VELDA.PAR"), "'pts.dat'\n'x'\n0 zero 0\n");
  EXPECT_EQ(d.read("PLOT.DAT"), "");
}

// Starts `exe` in the directory with its output in .stdout and .stderr; with `drop` the
// superuser's child runs as the unprivileged user 65534, so that permissions bind it.
pid_t start(const RunDir& d, const char* exe, bool drop) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(d.path().c_str()) != 0) _exit(127);
    int in = open("/dev/null", O_RDONLY);
    int out = open(".stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(".stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (drop && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(127);
    execl(exe, exe, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// A point-value run whose query file is a FIFO: after the fit it waits there, with "FN2"
// in place, until something is written to it.
void prepare_waiting_run(const RunDir& d) {
  d.write("VELDA.PAR", fit_par(1, 2));
  d.write("pts.dat", e2e::small_data());
  ASSERT_EQ(mkfifo((d.path() / "datain.dat").c_str(), 0666), 0);
  chmod((d.path() / "datain.dat").c_str(), 0666);
}

bool wait_for(const RunDir& d, const std::string& name) {
  for (int k = 0; k < 2000; ++k) {
    if (d.exists(name)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(Environment, StopBySignalDeletesTheScratchFile) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    RunDir d;
    prepare_waiting_run(d);
    pid_t pid = start(d, POINT_VALUES_EXE, false);
    ASSERT_TRUE(wait_for(d, "FN2"));
    kill(pid, sig);
    int rc = 0;
    ASSERT_EQ(waitpid(pid, &rc, 0), pid);
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 128 + sig);
    EXPECT_FALSE(d.exists("FN2"));
  }
}

// A write beyond the file-size limit, or into a pipe that nobody reads, fails as a write
// (error 14, naming the file) and the scratch file is deleted; neither kills the run.
TEST(Environment, WriteBeyondTheFileSizeLimitFailsAsAWrite) {
  RunDir d;
  d.copy_examples();
  // 64 blocks of the shell's ulimit (512 or 1,024 bytes) lie well below the scratch
  // file's extent for the example.
  int status = shell(d, std::string("ulimit -f 64 && '") + CONTOUR_MAP_EXE +
                            "' </dev/null >.stdout 2>.stderr");
  EXPECT_EQ(status, 14);
  const std::string err = d.read(".stderr");
  EXPECT_NE(err.find("error 14: write failed: file \"FN2\""), std::string::npos) << err;
  EXPECT_FALSE(d.exists("FN2"));
}

#if !defined(__SANITIZE_ADDRESS__)  // the address sanitizer reserves more than any cap
// An address space too small for the programs' fixed arrays ends the run at its start
// with the out-of-memory line, before any file is touched (it used to be a crash). The
// line names the program as every other message does, whatever the file is called.
TEST(Environment, TooSmallAddressSpaceIsRefusedAtTheStart) {
  for (const char* exe : {CONTOUR_MAP_EXE, POINT_VALUES_EXE}) {
    SCOPED_TRACE(exe);
    RunDir d;
    d.copy_examples();
    fs::copy_file(exe, d.path() / "renamed");
    const std::string before = d.read("VELDA.PAR");
    int status = shell(d, "ulimit -v 100000 && ./renamed </dev/null >.stdout 2>.stderr");
    EXPECT_EQ(status, 99);
    const std::string name = fs::path(exe).filename().string();
    EXPECT_EQ(d.read(".stderr"), name + ": error 99: internal error: out of memory\n");
    EXPECT_EQ(d.read(".stdout"), "");
    EXPECT_EQ(d.read("VELDA.PAR"), before);
    EXPECT_FALSE(d.exists("PLOT.DAT"));
    EXPECT_FALSE(d.exists("FN2"));
  }
}
#endif

TEST(Environment, WriteIntoAPipeWithoutReaderFailsAsAWrite) {
  RunDir d;
  d.copy_examples();
  // A duplicate of point 1, so that the report goes to standard output first.
  std::string dat = d.read("example.dat");
  const std::size_t second = dat.find('\n') + 1;
  dat.insert(second, "  999     323.83     120.68   85.779\n");
  d.write("example.dat", dat);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);  // no reader, ever
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(d.path().c_str()) != 0) _exit(120);
    int in = open("/dev/null", O_RDONLY);
    int err = open(".stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || err < 0) _exit(121);
    dup2(in, 0);
    dup2(fds[1], 1);
    dup2(err, 2);
    execl(POINT_VALUES_EXE, POINT_VALUES_EXE, static_cast<char*>(nullptr));
    _exit(122);
  }
  close(fds[1]);
  int rc = 0;
  ASSERT_EQ(waitpid(pid, &rc, 0), pid);
  ASSERT_TRUE(WIFEXITED(rc)) << "stopped by signal " << WTERMSIG(rc);
  EXPECT_EQ(WEXITSTATUS(rc), 14);
  const std::string err = d.read(".stderr");
  EXPECT_NE(err.find("error 14: write failed: file \"standard output\""), std::string::npos)
      << err;
  EXPECT_FALSE(d.exists("FN2"));
}

TEST(Environment, ScratchFileThatCannotBeDeletedIsReported) {
  RunDir d;
  prepare_waiting_run(d);
  chmod(d.path().c_str(), 0777);
  d.write("plot.dat", "");
  chmod((d.path() / "plot.dat").c_str(), 0666);
  pid_t pid = start(d, POINT_VALUES_EXE, geteuid() == 0);
  ASSERT_TRUE(wait_for(d, "FN2"));
  // The directory turns read-only while the run waits: "FN2" can no longer be deleted.
  chmod(d.path().c_str(), 0555);
  int fifo = open((d.path() / "datain.dat").c_str(), O_WRONLY);
  ASSERT_GE(fifo, 0);
  ASSERT_EQ(write(fifo, "0\n", 2), 2);
  close(fifo);
  int rc = 0;
  ASSERT_EQ(waitpid(pid, &rc, 0), pid);
  chmod(d.path().c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(rc));
  EXPECT_EQ(WEXITSTATUS(rc), 28);
  EXPECT_EQ(d.read(".stderr"),
            "POINT_VALUES: error 28: file cannot be deleted: file \"FN2\": Permission denied\n");
  EXPECT_TRUE(d.exists("FN2"));
}

TEST(Environment, SaveFileOnAPipeIsWrittenAsAStream) {
  RunDir d;
  d.write("VELDA.PAR", fit_par(1, 0, "'/dev/stdout'"));
  d.write("pts.dat", e2e::small_data());
  int status = shell(d, std::string("('") + CONTOUR_MAP_EXE +
                            "' </dev/null 2>.stderr; echo $? >.status) | cat >.stdout");
  ASSERT_EQ(status, 0);
  EXPECT_EQ(d.read(".status"), "0\n") << d.read(".stderr");
  EXPECT_EQ(d.read(".stdout"), crlf("  0.0000000E+00\n"
                                    "   25.00000    \n"
                                    "   5.000000    \n"
                                    "  -15.0000000000000       -5.00000000000000   "
                                    "     5.00000000000000     \n"
                                    "   15.0000000000000     \n"));
}

TEST(Environment, ControlCharactersInMessagesAreEscaped) {
  struct Case {
    std::string token, shown;
  };
  for (const Case& c : {Case{std::string("ze\0ro", 5), "ze\\x00ro"}, Case{"a\rb", "a\\rb"},
                        Case{"x\x1b[2Jy", "x\\x1B[2Jy"}}) {
    SCOPED_TRACE(c.shown);
    RunDir d;
    d.write("VELDA.PAR", "'pts.dat'\n'x'\n0 " + c.token + " 0\n");
    d.write("pts.dat", e2e::small_data());
    auto r = d.run(CONTOUR_MAP_EXE);
    EXPECT_EQ(r.status, 13);
    EXPECT_EQ(r.err, "CONTOUR_MAP: error 13: malformed value: file \"VELDA.PAR\", record 3: \"" +
                         c.shown + "\" where an integer is due\n");
  }
}

TEST(Environment, QueryCountOfZeroEmptiesPlotDatAndBelowZeroIsRefused) {
  struct Case {
    const char* count;
    int status;
    const char* plot;  // "plot.dat" after the run
  };
  for (Case c : {Case{"0", 0, ""}, Case{"0.5", 0, ""}, Case{"-1", 13, "stale\r\n"},
                 Case{"-0.5", 13, "stale\r\n"}}) {
    SCOPED_TRACE(c.count);
    RunDir d;
    d.write("VELDA.PAR", fit_par(1, 2));
    d.write("pts.dat", e2e::small_data());
    d.write("datain.dat", std::string(c.count) + "\n0 0\n");
    d.write("plot.dat", "stale\r\n");
    auto r = d.run(POINT_VALUES_EXE);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(d.read("plot.dat"), c.plot);
    if (c.status != 0) {
      EXPECT_EQ(r.err,
                "POINT_VALUES: error 13: malformed value: file \"datain.dat\", record 1: "
                "the query point count is negative\n");
    }
    EXPECT_FALSE(d.exists("FN2"));
  }
}

}  // namespace

namespace {

// Parameter records 1 to 16 of a map with a fit written to `save` and the given sheets.
std::string sheet_par(const std::string& save, const std::string& layout,
                      const std::string& names) {
  return "'pts.dat'\n'x'\n0.0 0 1\n1.0 4.0\n0\n0\n" + save + "\n0\n-5.0\n0 0\n0 0\n" + layout +
         "\n20\n" + names + "\n";
}

TEST(SameFile, OutputsAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    std::string save, layout, names, refused;
  };
  for (const Case& c : {
           Case{"'fit.sav'", "2 1", "'a.scr' 'a.scr'", "a.scr"},          // two sheets, one script
           Case{"'fit.sav'", "1 1", "'./pts.dat'", "./pts.dat"},          // a script over the data
           Case{"'fit.sav'", "1 2", "'a.scr' 'fit.sav'", "fit.sav"},      // over the save file
           Case{"'fit.sav'", "1 1", "'PLOT.DAT'", "PLOT.DAT"},            // over the drawn points
           Case{"'FN2'", "1 1", "'a.scr'", "FN2"},                         // save file over scratch
           Case{"'CHEKPF.DAT'", "1 1", "'a.scr'", "CHEKPF.DAT"},           // over the kept file
       }) {
    SCOPED_TRACE(c.names);
    RunDir d;
    d.write("VELDA.PAR", sheet_par(c.save, c.layout, c.names));
    d.write("pts.dat", e2e::small_data());
    d.write("CHEKPF.DAT", "kept\n");
    auto r = d.run(CONTOUR_MAP_EXE);
    EXPECT_EQ(r.status, 16);
    EXPECT_EQ(r.err.find("CONTOUR_MAP: error 16: output file is an input file or another "
                         "output: file \"" + c.refused + "\": "),
              0u)
        << r.err;
    // Refused at start-up: no fit solved, no save file written, inputs as they were.
    EXPECT_FALSE(d.exists("fit.sav"));
    EXPECT_FALSE(d.exists("FN2"));
    EXPECT_EQ(d.read("pts.dat"), e2e::small_data());
    EXPECT_EQ(d.read("CHEKPF.DAT"), "kept\n");
  }
}

TEST(SameFile, DuplicateReportNeverOverwritesTheSaveFile) {
  RunDir d;
  const std::string save = crlf("  0.0000000E+00\n   25.00000    \n   5.000000    \n"
                                "  1.0  2.0  3.0  4.0\n");
  d.write("VELDA.PAR", fit_par(1, 1, "'WRONG.DAT'"));
  d.write("pts.dat", kDuplicates);
  d.write("WRONG.DAT", save);
  d.write("datain.dat", "1\n0 0\n");
  auto r = d.run(POINT_VALUES_EXE);
  EXPECT_EQ(r.status, 16);
  EXPECT_EQ(r.err,
            "POINT_VALUES: error 16: output file is an input file or another output: file "
            "\"WRONG.DAT\": the duplicate report is the same file as the save file "
            "\"WRONG.DAT\"\n");
  EXPECT_EQ(r.out, "");  // refused before the console record of the report
  EXPECT_EQ(d.read("WRONG.DAT"), save);
  EXPECT_FALSE(d.exists("plot.dat"));
  // Without duplicates nothing is written to it, and the run restores the fit from it.
  d.write("pts.dat", e2e::small_data());
  r = d.run(POINT_VALUES_EXE);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(d.read("WRONG.DAT"), save);
}

}  // namespace
