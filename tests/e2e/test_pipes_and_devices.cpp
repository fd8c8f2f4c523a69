// Both programs with files that are not regular files: an input FIFO or pipe whose writer
// stops early ends the run with the error of a read, an output whose reader quits early
// with the error of a write, each within seconds and with "FN2" gone; devices take
// outputs. A byte-order mark at the start of an input file is skipped, and a name's
// unprintable bytes show escaped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>

#include "e2e/fifo_writer.hpp"
#include "e2e/fixtures.hpp"
#include "e2e/run_dir.hpp"

namespace {

using e2e::RunDir;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long a run, or a test's end of a FIFO, may take before it counts as blocked.
constexpr auto kLimit = std::chrono::seconds(20);

// Runs `command` through the shell in the directory, in a process group of its own, with
// SIGPIPE at its default action as a user's shell leaves it. A run that has not ended
// within kLimit is killed with all it started and fails the test: a run that blocks
// never holds up the suite. Returns the shell's exit status.
int run_bounded(const RunDir& d, const std::string& command) {
  // The test's own ends of the FIFOs must not die of a write after the run has gone.
  std::signal(SIGPIPE, SIG_IGN);
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    std::signal(SIGPIPE, SIG_DFL);
    if (chdir(d.path().c_str()) != 0) _exit(127);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return -1;
  }
  setpgid(pid, pid);
  const auto end = Clock::now() + kLimit;
  int rc = 0;
  while (waitpid(pid, &rc, WNOHANG) != pid) {
    if (Clock::now() > end) {
      kill(-pid, SIGKILL);
      waitpid(pid, &rc, 0);
      ADD_FAILURE() << "the run did not end within 20 s: " << command;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
}

// Runs `exe` with standard input from `input` and its output in .stdout and .stderr.
int run(const RunDir& d, const char* exe, const std::string& input = "/dev/null") {
  return run_bounded(d, "'" + std::string(exe) + "' <" + input + " >.stdout 2>.stderr");
}

// Makes `name` in the directory a FIFO in place of whatever it was.
void make_fifo(const RunDir& d, const std::string& name) {
  fs::remove(d.path() / name);
  ASSERT_EQ(mkfifo((d.path() / name).c_str(), 0666), 0);
}

using e2e::FifoWriter;

// The reader of a FIFO, open before the run starts so that the run's opening does not
// wait. Its pipe holds one page, so that a run cannot have put much more than that into
// it when the reader quits; it reads `quit_after` bytes (or up to the end), then closes.
class FifoReader {
 public:
  FifoReader(const fs::path& path, std::size_t quit_after) {
    fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(fd_, 0) << path;
    EXPECT_EQ(fcntl(fd_, F_SETPIPE_SZ, 4096), 4096);
    thread_ = std::thread([this, quit_after] {
      const auto end = Clock::now() + kLimit;
      char buf[4096];
      while (got_.size() < quit_after && Clock::now() < end) {
        // Until a writer has come, poll reports nothing: neither data nor its end.
        pollfd p = {fd_, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        const std::size_t want = std::min(sizeof buf, quit_after - got_.size());
        const ssize_t n = read(fd_, buf, want);
        if (n == 0) break;  // the writer closed it
        if (n > 0) got_.append(buf, static_cast<std::size_t>(n));
      }
      close(fd_);
    });
  }
  ~FifoReader() { finish(); }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  // What it read, once it has closed its end.
  const std::string& finish() {
    if (thread_.joinable()) thread_.join();
    return got_;
  }

 private:
  int fd_ = -1;
  std::string got_;
  std::thread thread_;
};

// The first `n` records of `text`.
std::string first_records(const std::string& text, int n) {
  std::size_t at = 0;
  for (int k = 0; k < n; ++k) at = text.find('\n', at) + 1;
  return text.substr(0, at);
}

std::string example(const char* name) { return RunDir::slurp(fs::path(EXAMPLES_DIR) / name); }

struct Program {
  const char* name;
  const char* exe;
};

const Program kMap = {"CONTOUR_MAP", CONTOUR_MAP_EXE};
const Program kValues = {"POINT_VALUES", POINT_VALUES_EXE};

// An input on a FIFO, or on a pipe as standard input through a link to /dev/stdin,
// whose writer sends only part of the file and closes: the run meets the end of the
// file (error 12), or, where it must read the file again, finds that it cannot (11).
TEST(PipesAndDevices, InputWhoseWriterStopsEarlyEndsTheRun) {
  struct Case {
    const char* what;
    const Program& program;
    const char* file;
    std::string bytes;  // what the writer sends
    bool std_in;        // on standard input through a link to /dev/stdin, not a FIFO
    int status;
    std::string err;    // the start of the message, after the program's name
  };
  const std::string par = example("VELDA.PAR"), dat = example("example.dat");
  const std::string eof = ": error 12: end of file during read: file ";
  const Case cases[] = {
      {"parameter file, 20 records", kMap, "VELDA.PAR", first_records(par, 20), false, 12,
       eof + "\"VELDA.PAR\", record 21\n"},
      {"parameter file, 10 records", kValues, "VELDA.PAR", first_records(par, 10), false, 12,
       eof + "\"VELDA.PAR\", record 11\n"},
      {"parameter file on standard input, 20 records", kMap, "VELDA.PAR",
       first_records(par, 20), true, 12, eof + "\"VELDA.PAR\", record 21\n"},
      {"parameter file on standard input, 10 records", kValues, "VELDA.PAR",
       first_records(par, 10), true, 12, eof + "\"VELDA.PAR\", record 11\n"},
      {"data file, its first 3,000 bytes", kMap, "example.dat", dat.substr(0, 3000), false,
       12, eof + "\"example.dat\", record "},
      {"data file, its first 3,000 bytes", kValues, "example.dat", dat.substr(0, 3000), false,
       12, eof + "\"example.dat\", record "},
      {"data file whole, read again after the points", kMap, "example.dat", dat, false, 11,
       ": error 11: read failed: file \"example.dat\": a pipe or a device cannot be read "
       "again\n"},
      {"data file whole, read again after the points", kValues, "example.dat", dat, false, 11,
       ": error 11: read failed: file \"example.dat\": a pipe or a device cannot be read "
       "again\n"},
      {"query points, 20 bytes", kValues, "datain.dat", "1000\n2 3\n2 3\n2 3\n2 3", false, 12,
       eof + "\"datain.dat\", record 6\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program.name) + ": " + c.what);
    RunDir d;
    d.copy_examples();
    d.write("plot.dat", "earlier values\r\n");
    int status = -1;
    if (c.std_in) {
      fs::remove(d.path() / c.file);
      fs::create_symlink("/dev/stdin", d.path() / c.file);
      d.write(".feed", c.bytes);
      status = run_bounded(d, "cat .feed | '" + std::string(c.program.exe) +
                                  "' >.stdout 2>.stderr");
    } else {
      make_fifo(d, c.file);
      FifoWriter writer(d.path() / c.file, c.bytes);
      status = run(d, c.program.exe);
    }
    const std::string err = d.read(".stderr");
    EXPECT_EQ(status, c.status) << err;
    EXPECT_EQ(err.rfind(c.program.name + c.err, 0), 0u) << err;
    EXPECT_FALSE(d.exists("FN2"));
    EXPECT_EQ(d.read("plot.dat"), "earlier values\r\n");
  }
}

// Parameter records of a fit of radius 5 to "pts.dat" (points at least 10 apart: each
// reaches only itself), saved to "fit.sav" when `isave` is 0, then one sheet.
std::string fit_par(int isave) {
  const char* block = isave == 0 ? "0\n-5.0\n" : isave == 1 ? "\n\n" : "skip\n0\n-5.0\n";
  return "'pts.dat'\n'x'\n0.0 0 1\n1.0 4.0\n0\n" + std::to_string(isave) + "\n'fit.sav'\n" +
         block + "0 0\n0 0\n" + e2e::par_sheet_records();
}

// 400 points 10 data units apart: a save file of about 10 KB.
std::string grid_data() {
  std::string s = "'Grid'\n";
  for (int k = 0; k < 400; ++k) {
    s += std::to_string(k + 1) + " " + std::to_string(10 * (k % 20)) + " " +
         std::to_string(10 * (k / 20)) + " " + std::to_string(k % 7) + "\n";
  }
  return s + "0 0 0 0\n0\n0\n";
}

// 1,000 query points: a "plot.dat" of 17,000 bytes.
std::string many_queries() {
  std::string s = "1000\n";
  for (int k = 0; k < 1000; ++k) s += "2 3\n";
  return s;
}

// An output on a FIFO whose reader quits after 10 bytes, while the run still has far more
// than the pipe holds to write: the next write fails (error 14), not by a signal, and the
// run ends at once. Read to its end, the same FIFO carries what a regular file gets.
TEST(PipesAndDevices, OutputWhoseReaderQuitsEarlyFailsAsAWrite) {
  constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();
  struct Case {
    const char* what;
    const Program& program;
    const char* file;        // made a FIFO, its reader open before the run starts
    std::size_t quit_after;  // bytes read before the reader quits
  };
  const Case cases[] = {
      {"drawn-point list", kMap, "PLOT.DAT", 10},
      {"sheet script", kMap, "sheet1.scr", 10},
      {"save file", kMap, "fit.sav", 10},
      {"value file", kValues, "plot.dat", 10},
      {"value file read to its end", kValues, "plot.dat", kAll},
      {"save file read to its end", kMap, "fit.sav", kAll},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program.name) + ": " + c.what);
    RunDir d;
    const std::string file = c.file;
    if (file == "PLOT.DAT" || file == "sheet1.scr") {
      d.copy_examples();
    } else {
      d.write("VELDA.PAR", fit_par(c.program.exe == kMap.exe ? 0 : 2));
      d.write("pts.dat", c.program.exe == kMap.exe ? grid_data() : e2e::small_data());
      d.write("datain.dat", many_queries());
    }
    std::string whole;  // what a regular file gets
    if (c.quit_after == kAll) {
      ASSERT_EQ(run(d, c.program.exe), 0) << d.read(".stderr");
      whole = d.read(c.file);
      ASSERT_GT(whole.size(), 8192u);
    }
    make_fifo(d, c.file);
    FifoReader reader(d.path() / c.file, c.quit_after);
    const int status = run(d, c.program.exe);
    const std::string got = reader.finish();
    const std::string err = d.read(".stderr");
    if (c.quit_after == kAll) {
      EXPECT_EQ(status, 0) << err;
      EXPECT_EQ(got, whole);
    } else {
      EXPECT_EQ(status, 14) << err;
      EXPECT_EQ(err.rfind(c.program.name + std::string(": error 14: write failed: file \"") +
                              c.file + "\"",
                          0),
                0u)
          << err;
      EXPECT_NE(err.find("Broken pipe"), std::string::npos) << err;
      EXPECT_EQ(got.size(), 10u);
    }
    EXPECT_FALSE(d.exists("FN2"));
  }
}

// The same through an anonymous pipe: a sheet script on /dev/stdout into `head -c 10`.
TEST(PipesAndDevices, ScriptIntoAPipeThatQuitsFailsAsAWrite) {
  RunDir d;
  d.copy_examples();
  std::string par = d.read("VELDA.PAR");
  par.replace(par.find("'sheet1.scr'"), 12, "'/dev/stdout'");
  d.write("VELDA.PAR", par);
  const int status = run_bounded(d, "('" + std::string(CONTOUR_MAP_EXE) +
                                        "' </dev/null 2>.stderr; echo $? >.status) | "
                                        "head -c 10 >.stdout");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(d.read(".status"), "14\n") << d.read(".stderr");
  EXPECT_EQ(d.read(".stderr").rfind(
                "CONTOUR_MAP: error 14: write failed: file \"/dev/stdout\"", 0),
            0u)
      << d.read(".stderr");
  EXPECT_EQ(d.read(".stdout"), "REGEN\r\nBLI");
  EXPECT_FALSE(d.exists("FN2"));
}

// Character devices take outputs, several of them at once, and "CHEKPF.DAT" on a FIFO
// that no process opens keeps no run waiting: it is never read.
TEST(PipesAndDevices, DevicesTakeOutputsAndTheKeptFileWaitsForNoWriter) {
  RunDir d;
  d.copy_examples();
  std::string par = d.read("VELDA.PAR");
  par.replace(par.find("'example.sav'"), 13, "'/dev/null'");
  par.replace(par.find("'sheet1.scr' 'sheet2.scr'"), 25, "'/dev/null' '/dev/null'");
  d.write("VELDA.PAR", par);
  fs::create_symlink("/dev/null", d.path() / "PLOT.DAT");
  fs::create_symlink("/dev/null", d.path() / "plot.dat");
  make_fifo(d, "CHEKPF.DAT");
  for (const Program& p : {kMap, kValues}) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(run(d, p.exe), 0) << d.read(".stderr");
    EXPECT_EQ(d.read(".stderr"), "");
    EXPECT_TRUE(fs::is_fifo(d.path() / "CHEKPF.DAT"));
    EXPECT_FALSE(d.exists("FN2"));
  }
  EXPECT_EQ(d.read("VELDA.PAR"), par);
}

// ---------------------------------------------------------------- byte-order mark

const std::string kMark = "\xEF\xBB\xBF";

// A mark at the start of any input file is skipped: the run is the same as without it.
TEST(ByteOrderMark, AtTheStartOfAnInputFileItIsSkipped) {
  struct Case {
    const char* what;
    const Program& program;
    int isave;
    const char* file;    // starts with the mark
    const char* output;  // the same as without it
  };
  const Case cases[] = {
      {"parameter file", kMap, 0, "VELDA.PAR", "sheet1.scr"},
      {"data file (its quoted title is drawn)", kMap, 0, "pts.dat", "sheet1.scr"},
      {"restored save file", kValues, 1, "fit.sav", "plot.dat"},
      {"query points", kValues, 2, "datain.dat", "plot.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunDir d;
    d.write("VELDA.PAR", fit_par(c.isave));
    d.write("pts.dat", e2e::small_data());
    d.write("fit.sav", e2e::SMALL_FIT_SAVE);
    d.write("datain.dat", "2\n2 3\n7 1\n");
    ASSERT_EQ(run(d, c.program.exe), 0) << d.read(".stderr");
    const std::string plain = d.read(c.output);
    fs::remove(d.path() / c.output);
    d.write(c.file, kMark + d.read(c.file));
    EXPECT_EQ(run(d, c.program.exe), 0) << d.read(".stderr");
    EXPECT_EQ(d.read(c.output), plain);
  }
}

// A mark anywhere else is data, and a message shows every byte of a name or value that
// is not printable ASCII escaped, on one line.
TEST(ByteOrderMark, ElsewhereItIsDataAndMessagesShowItEscaped) {
  struct Case {
    const char* what;
    std::string par;
    int status;
    std::string err;
  };
  const std::string par = fit_par(0);
  std::string on_record_3 = par;
  on_record_3.insert(first_records(par, 2).size(), kMark);
  std::string latin1 = par;
  latin1.replace(0, 9, "'d\xE9.dat'");
  const Case cases[] = {
      {"a second mark", kMark + kMark + par, 12,
       "CONTOUR_MAP: error 12: end of file during read: file \"\\xEF\\xBB\\xBF'pts.dat'\", "
       "record 1: the file is empty\n"},
      {"a mark on record 3", on_record_3, 13,
       "CONTOUR_MAP: error 13: malformed value: file \"VELDA.PAR\", record 3: "
       "\"\\xEF\\xBB\\xBF0.0\" where a real is due\n"},
      {"a name beyond ASCII", kMark + latin1, 12,
       "CONTOUR_MAP: error 12: end of file during read: file \"d\\xE9.dat\", record 1: the "
       "file is empty\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunDir d;
    d.write("VELDA.PAR", c.par);
    d.write("pts.dat", e2e::small_data());
    EXPECT_EQ(run(d, CONTOUR_MAP_EXE), c.status);
    EXPECT_EQ(d.read(".stderr"), c.err);
    EXPECT_EQ(d.read("VELDA.PAR"), c.par);
  }
}

}  // namespace
