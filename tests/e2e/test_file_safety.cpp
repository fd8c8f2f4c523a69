// Both programs against names that lead elsewhere: a scratch file "FN2" that is a link or
// another special file, fixed files that are links to "FN2", and a parameter file on a
// FIFO whose names are checked only as the run reads them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <string>
#include <fstream>
#include <thread>
#include <vector>

#include "e2e/fifo_writer.hpp"
#include "e2e/fixtures.hpp"
#include "e2e/run_dir.hpp"

namespace {

using e2e::RunDir;
namespace fs = std::filesystem;

// Parameter records 1 to 13 of a fit of radius 5 to small_data(), with the given save
// switch and save-file name, then the sheet records with `sheet` as the script's name.
std::string fit_par(int isave, const std::string& save = "'fit.sav'",
                    const std::string& sheet = "'sheet1.scr'") {
  const char* block = isave == 0 ? "0\n-5.0\n" : isave == 1 ? "\n\n" : "skip\n0\n-5.0\n";
  std::string rest = e2e::par_sheet_records();
  rest.replace(rest.find("'sheet1.scr'"), 12, sheet);
  return "'pts.dat'\n'x'\n0.0 0 1\n1.0 4.0\n0\n" + std::to_string(isave) + "\n" + save + "\n" +
         block + "0 0\n0 0\n" + rest;
}


struct Program {
  const char* name;
  const char* exe;
  int isave;  // a fit through the scratch file: the save file is written where it can be
};

const Program kPrograms[] = {{"CONTOUR_MAP", CONTOUR_MAP_EXE, 0},
                             {"POINT_VALUES", POINT_VALUES_EXE, 2}};

// The input files of a fit by either program.
void write_fit(const RunDir& d, int isave) {
  d.write("VELDA.PAR", fit_par(isave));
  d.write("pts.dat", e2e::small_data());
  d.write("datain.dat", "1\n2 3\n");
}

std::string refusal(const Program& p, const std::string& file, const std::string& detail) {
  return std::string(p.name) +
         ": error 16: output file is an input file or another output: file \"" + file +
         "\": " + detail + "\n";
}

bool is_link(const RunDir& d, const std::string& name) {
  return fs::is_symlink(fs::symlink_status(d.path() / name));
}

TEST(FileSafety, ScratchNameThatIsNotARegularFileIsRefusedBeforeAnythingIsCreated) {
  struct Case {
    const char* what;
    void (*plant)(const RunDir&);
    const char* kind;
  };
  const Case cases[] = {
      {"dangling link into a folder",
       [](const RunDir& d) {
         fs::create_directory(d.path() / "sub");
         fs::create_symlink("sub/rows", d.path() / "FN2");
       },
       "a symbolic link"},
      {"link to a file of the user's",
       [](const RunDir& d) {
         d.write("mine.txt", "the user's own\n");
         fs::create_symlink("mine.txt", d.path() / "FN2");
       },
       "a symbolic link"},
      {"link to the null device",
       [](const RunDir& d) { fs::create_symlink("/dev/null", d.path() / "FN2"); },
       "a symbolic link"},
      {"FIFO", [](const RunDir& d) { ASSERT_EQ(mkfifo((d.path() / "FN2").c_str(), 0666), 0); },
       "a FIFO"},
      {"directory", [](const RunDir& d) { e2e::block_scratch(d); }, "a directory"},
  };
  for (const Program& p : kPrograms) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.name) + ": " + c.what);
      RunDir d;
      write_fit(d, p.isave);
      c.plant(d);
      auto r = d.run(p.exe);
      EXPECT_EQ(r.status, 16);
      EXPECT_EQ(r.err, refusal(p, "FN2",
                               std::string("the scratch file is ") + c.kind +
                                   ", not a regular file"));
      // Refused at start-up: nothing is created or written, the planted name stays.
      EXPECT_FALSE(d.exists("sub/rows"));
      if (d.exists("mine.txt")) {
        EXPECT_EQ(d.read("mine.txt"), "the user's own\n");
      }
      EXPECT_TRUE(fs::exists(fs::symlink_status(d.path() / "FN2")));
      for (const char* name : {"PLOT.DAT", "CHEKPF.DAT", "fit.sav", "plot.dat", "sheet1.scr"}) {
        EXPECT_FALSE(d.exists(name)) << name;
      }
    }
  }
}

TEST(FileSafety, ScratchNameIsLeftAloneWhenTheRunDoesNotSolve) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    RunDir d;
    d.write("VELDA.PAR", fit_par(0));
    d.write("pts.dat", e2e::small_data());
    d.write("datain.dat", "1\n2 3\n");
    // A save file to restore from, made by a first run.
    ASSERT_EQ(d.run(CONTOUR_MAP_EXE).status, 0);
    d.write("VELDA.PAR", fit_par(1));
    d.write("mine.txt", "the user's own\n");
    fs::create_symlink("mine.txt", d.path() / "FN2");
    auto r = d.run(p.exe);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(d.read("mine.txt"), "the user's own\n");
    EXPECT_TRUE(is_link(d, "FN2"));
  }
}

// A regular "FN2" from before the run may be another name of a file of the user's: the
// run removes that name and creates its scratch file anew, never writing into the file.
TEST(FileSafety, RegularScratchNameIsReplacedNotWrittenInto) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    RunDir d;
    write_fit(d, p.isave);
    d.write("mine.txt", "the user's own\n");
    ASSERT_EQ(link((d.path() / "mine.txt").c_str(), (d.path() / "FN2").c_str()), 0);
    auto r = d.run(p.exe);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(d.read("mine.txt"), "the user's own\n");
    EXPECT_FALSE(d.exists("FN2"));
  }
}

TEST(FileSafety, FixedFileThatIsADanglingLinkToTheScratchFileCreatesNothing) {
  struct Case {
    const Program& program;
    const char* link;
    const char* role;
  };
  for (const Case& c : {Case{kPrograms[0], "PLOT.DAT", "the drawn-point list"},
                        Case{kPrograms[0], "CHEKPF.DAT", "the kept file"},
                        Case{kPrograms[1], "CHEKPF.DAT", "the kept file"}}) {
    SCOPED_TRACE(std::string(c.program.name) + ": " + c.link);
    RunDir d;
    write_fit(d, c.program.isave);
    fs::create_symlink("FN2", d.path() / c.link);
    auto r = d.run(c.program.exe);
    EXPECT_EQ(r.status, 16);
    EXPECT_EQ(r.err, refusal(c.program, "FN2",
                             std::string("the scratch file is the same file as ") + c.role +
                                 " \"" + c.link + "\""));
    EXPECT_FALSE(fs::exists(fs::symlink_status(d.path() / "FN2")));
    EXPECT_TRUE(is_link(d, c.link));
    for (const char* name : {"PLOT.DAT", "CHEKPF.DAT"}) {
      if (std::string(name) != c.link) {
        EXPECT_FALSE(d.exists(name)) << name;
      }
    }
  }
}

using e2e::FifoWriter;

// Runs `exe` with "VELDA.PAR" a FIFO that a writer feeds with `par`.
e2e::RunResult run_with_fifo(const RunDir& d, const char* exe, const std::string& par) {
  fs::remove(d.path() / "VELDA.PAR");
  EXPECT_EQ(mkfifo((d.path() / "VELDA.PAR").c_str(), 0666), 0);
  FifoWriter writer(d.path() / "VELDA.PAR", par);
  return d.run(exe);
}

// With a parameter file on a FIFO the run cannot know, when it opens its fixed files,
// whether it will solve; a fixed file that leads to "FN2" is refused before its opening
// creates anything there (the duplicate report comes before the save-file switch too).
TEST(FileSafety, FixedFileThatIsADanglingLinkToTheScratchFileIsRefusedWithAFifo) {
  struct Case {
    const Program& program;
    const char* link;
    const char* role;
  };
  for (const Case& c : {Case{kPrograms[0], "PLOT.DAT", "the drawn-point list"},
                        Case{kPrograms[0], "CHEKPF.DAT", "the kept file"},
                        Case{kPrograms[1], "CHEKPF.DAT", "the kept file"},
                        Case{kPrograms[1], "WRONG.DAT", "the duplicate report"}}) {
    SCOPED_TRACE(std::string(c.program.name) + ": " + c.link);
    RunDir d;
    write_fit(d, c.program.isave);
    // Points 1 and 5 at one position, so that the point-value program writes its report.
    std::string data = e2e::small_data();
    data.insert(data.find("0 0 0 0\n"), "5 0 0 50\n");
    d.write("pts.dat", data);
    fs::create_symlink("FN2", d.path() / c.link);
    const fs::path fifo = d.path() / "VELDA.PAR";
    fs::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    e2e::RunResult r;
    {
      FifoWriter writer(fifo, fit_par(c.program.isave));
      r = d.run(c.program.exe);
      // A run refused before it opens the FIFO leaves the writer without a reader.
      const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (fd >= 0) close(fd);
    }
    EXPECT_EQ(r.status, 16);
    EXPECT_EQ(r.err, refusal(c.program, c.link,
                             std::string(c.role) + " is the same file as the scratch file \"FN2\""));
    EXPECT_FALSE(fs::exists(fs::symlink_status(d.path() / "FN2")));
    EXPECT_TRUE(is_link(d, c.link));
  }
}

TEST(FileSafety, NamesReadFromAFifoAreCheckedAsTheyAreRead) {
  struct Case {
    const char* what;
    const Program& program;
    std::string par;
    const char* refused;
    const char* detail;
    bool fitted = false;  // the sheet names come after the fit and the save file
  };
  std::string data_as_plot = fit_par(0);
  data_as_plot.replace(data_as_plot.find("'pts.dat'"), 9, "'PLOT.DAT'");
  const Case cases[] = {
      {"save file over the kept file", kPrograms[0], fit_par(0, "'CHEKPF.DAT'"), "CHEKPF.DAT",
       "the save file is the same file as the kept file \"CHEKPF.DAT\""},
      {"save file over the drawn points", kPrograms[0], fit_par(0, "'PLOT.DAT'"), "PLOT.DAT",
       "the save file is the same file as the drawn-point list \"PLOT.DAT\""},
      {"save file over the scratch file", kPrograms[0], fit_par(0, "'FN2'"), "FN2",
       "the save file is the same file as the scratch file \"FN2\""},
      {"save file over the data file", kPrograms[0], fit_par(0, "'./pts.dat'"), "./pts.dat",
       "the save file is the same file as the data file \"pts.dat\""},
      {"data file that is the drawn points", kPrograms[0], data_as_plot, "PLOT.DAT",
       "the drawn-point list is the same file as the data file \"PLOT.DAT\""},
      {"sheet over the drawn points", kPrograms[0], fit_par(0, "'fit.sav'", "'PLOT.DAT'"),
       "PLOT.DAT", "sheet script 1 is the same file as the drawn-point list \"PLOT.DAT\"", true},
      {"sheet over the save file", kPrograms[0], fit_par(0, "'fit.sav'", "'fit.sav'"),
       "fit.sav", "sheet script 1 is the same file as the save file \"fit.sav\"", true},
      {"restored save file that is the query results", kPrograms[1], fit_par(1, "'plot.dat'"),
       "plot.dat", "the value file is the same file as the save file \"plot.dat\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunDir d;
    write_fit(d, c.program.isave);
    d.write("CHEKPF.DAT", "kept\n");
    d.write("plot.dat", "earlier values\n");
    auto r = run_with_fifo(d, c.program.exe, c.par);
    EXPECT_EQ(r.status, 16);
    EXPECT_EQ(r.err, refusal(c.program, c.refused, c.detail));
    // Nothing is written over another file: inputs as they were, no sheet, and a save
    // file only when the names came after it, whole.
    EXPECT_EQ(d.read("CHEKPF.DAT"), "kept\n");
    EXPECT_EQ(d.read("PLOT.DAT"), "");
    EXPECT_EQ(d.read("plot.dat"), "earlier values\n");
    EXPECT_EQ(d.read("pts.dat"), e2e::small_data());
    if (c.fitted) {
      EXPECT_EQ(d.read("fit.sav"), e2e::crlf(e2e::SMALL_FIT_SAVE));
    } else {
      EXPECT_FALSE(d.exists("fit.sav"));
    }
    EXPECT_FALSE(d.exists("sheet1.scr"));
    EXPECT_FALSE(d.exists("FN2"));
  }
}

TEST(FileSafety, ScratchLinkIsRefusedWhenTheParameterFileIsAFifo) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    RunDir d;
    write_fit(d, p.isave);
    d.write("mine.txt", "the user's own\n");
    fs::create_symlink("mine.txt", d.path() / "FN2");
    auto r = run_with_fifo(d, p.exe, fit_par(p.isave));
    EXPECT_EQ(r.status, 16);
    EXPECT_EQ(r.err, refusal(p, "FN2", "the scratch file is a symbolic link, not a regular file"));
    EXPECT_EQ(d.read("mine.txt"), "the user's own\n");
    EXPECT_TRUE(is_link(d, "FN2"));
  }
}

// The same map from a FIFO as from a regular parameter file.
TEST(FileSafety, FifoParameterFileGivesTheSameRun) {
  RunDir d;
  write_fit(d, 0);
  ASSERT_EQ(d.run(CONTOUR_MAP_EXE).status, 0);
  const std::string save = d.read("fit.sav"), sheet = d.read("sheet1.scr"),
                    plot = d.read("PLOT.DAT");
  for (const char* name : {"fit.sav", "sheet1.scr", "PLOT.DAT"}) fs::remove(d.path() / name);
  auto r = run_with_fifo(d, CONTOUR_MAP_EXE, fit_par(0));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(d.read("fit.sav"), save);
  EXPECT_EQ(d.read("sheet1.scr"), sheet);
  EXPECT_EQ(d.read("PLOT.DAT"), plot);
  EXPECT_FALSE(d.exists("FN2"));
}

// Starts `exe` in the directory, standard input from the null device and its output in
// .stdout and .stderr.
pid_t start(const RunDir& d, const char* exe) {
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
    execl(exe, exe, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Opens the FIFO `path` for writing once a reader has it open (-1 after ten seconds).
int open_writer(const fs::path& path) {
  for (int k = 0; k < 1000; ++k) {
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

// Waits until the process `pid` has taken everything out of the FIFO `fd` and waits in
// a read of a pipe for more (at most five seconds).
void wait_until_reading(int fd, pid_t pid) {
  const std::string wchan = "/proc/" + std::to_string(pid) + "/wchan";
  for (int k = 0; k < 500; ++k) {
    int queued = 0;
    std::string where;
    std::ifstream(wchan) >> where;
    if (ioctl(fd, FIONREAD, &queued) == 0 && queued == 0 &&
        where.find("pipe") != std::string::npos) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int finish(pid_t pid) {
  int rc = 0;
  if (waitpid(pid, &rc, 0) != pid || !WIFEXITED(rc)) return -1;
  return WEXITSTATUS(rc);
}

// A link put in the scratch file's place after every check of the run's names, while the
// run reads its radius block, is not followed when the fit creates the scratch file.
TEST(FileSafety, ScratchLinkPlantedBeforeTheFitIsNotFollowed) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    RunDir d;
    write_fit(d, p.isave);
    d.write("mine.txt", "the user's own\n");
    fs::remove(d.path() / "VELDA.PAR");
    ASSERT_EQ(mkfifo((d.path() / "VELDA.PAR").c_str(), 0666), 0);
    const std::string par = fit_par(p.isave);
    // Records 1 to 7 (up to the save file's name), then the rest.
    std::size_t cut = 0;
    for (int k = 0; k < 7; ++k) cut = par.find('\n', cut) + 1;
    pid_t pid = start(d, p.exe);
    int fd = open_writer(d.path() / "VELDA.PAR");
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, par.data(), cut), static_cast<ssize_t>(cut));
    wait_until_reading(fd, pid);
    fs::create_symlink("mine.txt", d.path() / "FN2");
    ASSERT_EQ(write(fd, par.data() + cut, par.size() - cut),
              static_cast<ssize_t>(par.size() - cut));
    close(fd);
    EXPECT_EQ(finish(pid), 16);
    EXPECT_EQ(d.read(".stderr"),
              refusal(p, "FN2", "the scratch file is a symbolic link, not a regular file"));
    EXPECT_EQ(d.read("mine.txt"), "the user's own\n");
    EXPECT_TRUE(is_link(d, "FN2"));
  }
}

// A file of the user's put in the scratch file's place while the run waits for its query
// points stays when the run ends, by its end or by a signal.
TEST(FileSafety, EndOfTheRunRemovesOnlyTheScratchFileItCreated) {
  for (bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "stopped by SIGTERM" : "run to its end");
    RunDir d;
    write_fit(d, 2);
    fs::remove(d.path() / "datain.dat");
    ASSERT_EQ(mkfifo((d.path() / "datain.dat").c_str(), 0666), 0);
    pid_t pid = start(d, POINT_VALUES_EXE);
    int fd = open_writer(d.path() / "datain.dat");
    ASSERT_GE(fd, 0);
    wait_until_reading(fd, pid);
    ASSERT_TRUE(d.exists("FN2"));
    d.write("mine.txt", "the user's own\n");
    fs::rename(d.path() / "mine.txt", d.path() / "FN2");
    if (stopped) {
      kill(pid, SIGTERM);
    } else {
      ASSERT_EQ(write(fd, "1\n2 3\n", 6), 6);
    }
    close(fd);
    EXPECT_EQ(finish(pid), stopped ? 128 + SIGTERM : 0) << d.read(".stderr");
    EXPECT_EQ(d.read("FN2"), "the user's own\n");
  }
}

}  // namespace
