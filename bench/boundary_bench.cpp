// Times a contour-map run of the example's map (its points and faults) whose boundary
// is a generated closed, unsmoothed, wiggly outline of N vertices round the points, on
// one sheet of 500 sections: the start (reading, boundary included, and fit) and the
// sheet phase (grid, boundary cell flags and lines, contours, faults) apart. Each run
// prints a checksum of the sheet script and "PLOT.DAT", so that builds can be compared
// byte for byte.
//
//   boundary_bench [N ...]      (default: 1000 10000 100000 2000000)
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_run.hpp"
#include "common/areas.hpp"
#include "common/records.hpp"
#include "contour_map/driver_steps.hpp"
#include "contour_map/sheet_layout.hpp"
#include "contour_map/sheet_loop.hpp"
#include "contour_map/startup.hpp"

namespace {

using namespace common;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "boundary_bench: cannot read %s\n", path.c_str());
    std::exit(1);
  }
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The example's parameter file on one sheet of 500 sections.
void write_par() {
  std::ostringstream s;
  for (const std::string& line : lines_of(std::string(EXAMPLES_DIR) + "/VELDA.PAR")) {
    if (line.rfind("2 1 ", 0) == 0) {
      s << "1 1\n";
    } else if (line.rfind("100 ", 0) == 0) {
      s << "500\n";
    } else if (line.rfind("'sheet1.scr'", 0) == 0) {
      s << "'sheet1.scr'\n";
    } else {
      s << line << '\n';
    }
  }
  std::ofstream("VELDA.PAR", std::ios::binary) << s.str();
}

// The example's data file with its boundary section replaced by one closed, unsmoothed
// line of N vertices (N - 1 generated, the closing one repeated by the reader): an
// ellipse round the points with two waves along it, each vertex moved off the curve by
// up to a third of the spacing of the vertices, as a digitised outline would be.
void write_data(int N) {
  std::vector<std::string> lines = lines_of(std::string(EXAMPLES_DIR) + "/example.dat");
  // The boundary section: the count, the "close, smooth" record, the vertices up to the
  // end pair; the drawing switch follows.
  std::size_t end = lines.size();
  while (end > 0 && lines[end - 1].rfind("9999 9999", 0) != 0) --end;
  std::size_t start = end - 1;
  while (start > 0 && lines[start] != "1 1") --start;
  std::ostringstream s;
  for (std::size_t k = 0; k + 1 < start; ++k) s << lines[k] << '\n';
  s << "1\n1 0\n";
  std::mt19937 gen(2027u + static_cast<unsigned>(N));
  std::uniform_real_distribution<double> jitter(-1.0, 1.0);
  const int n = N - 1;
  const double spacing = 2.0 * std::numbers::pi * 640.0 / n;
  char buf[64];
  for (int k = 0; k < n; ++k) {
    const double a = 2.0 * std::numbers::pi * k / n;
    const double r = 1.0 + 0.08 * std::sin(5.0 * a) + 0.03 * std::sin(37.0 * a);
    const double dx = spacing / 3.0 * jitter(gen), dy = spacing / 3.0 * jitter(gen);
    std::snprintf(buf, sizeof buf, "%.4f %.4f\n", 500.0 + 700.0 * r * std::cos(a) + dx,
                  400.0 + 580.0 * r * std::sin(a) + dy);
    s << buf;
  }
  s << "9999 9999\n";
  for (std::size_t k = end; k < lines.size(); ++k) s << lines[k] << '\n';
  std::ofstream("example.dat", std::ios::binary) << s.str();
}

std::uint64_t checksum(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::uint64_t h = 1469598103934665603ull;
  for (std::istreambuf_iterator<char> it(in), e; it != e; ++it) {
    h ^= static_cast<unsigned char>(*it);
    h *= 1099511628211ull;
  }
  return h;
}

void run(int N) {
  write_data(N);
  reset_areas();
  bench::OPEN_RUN_FILES();
  const auto t0 = Clock::now();
  int np = 0;
  contour_map::WorkSplit w = bench::COUNT_POINTS(np);
  contour_map::DriverState& d = contour_map::DRIVER;
  int N4 = 0;
  bench::FIT_PHASE(np, w, d);
  const auto t1 = Clock::now();
  contour_map::DRAW_SHEETS(np, w.S, w.IDP, N4, TEXTS.TITLE, d);
  const auto t2 = Clock::now();
  close_all_files();
  const contour_map::SheetState& s = contour_map::SHEETS;
  std::printf(
      "N %7d (%d stored), %d x %d cells: start %.3f s, sheet phase %.3f s, total %.3f s; "
      "script %016llx, PLOT.DAT %016llx\n",
      N, d.NBT, s.NXI, s.NYI, seconds(t0, t1), seconds(t1, t2), seconds(t0, t2),
      static_cast<unsigned long long>(checksum("sheet1.scr")),
      static_cast<unsigned long long>(checksum("PLOT.DAT")));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int k = 1; k < argc; ++k) sizes.push_back(std::atoi(argv[k]));
  if (sizes.empty()) sizes = {1000, 10000, 100000, 2000000};
  std::string dir = (std::filesystem::temp_directory_path() / "boundary_bench_XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0) {
    std::perror("boundary_bench: temporary directory");
    return 1;
  }
  write_par();
  for (int N : sizes) {
    if (N < 4 || N > MAXBV) {
      std::fprintf(stderr, "boundary_bench: N must lie from 4 to %d\n", MAXBV);
      continue;
    }
    run(N);
  }
  if (chdir("/") == 0) std::filesystem::remove_all(dir);
  return 0;
}
