// Times a contour-map run of the example's map (its points and faults) whose boundary
// is a generated closed, unsmoothed, wiggly outline of N vertices round the points, on
// one sheet of 500 sections: the start (reading, boundary included, and fit) and the
// sheet phase (grid, boundary cell flags and lines, contours, faults) apart. Each run
// prints a checksum of the sheet script and "PLOT.DAT", so that builds can be compared
// byte for byte.
//
// "shapes" times outlines of long edges on a 10 x 10 map of 5 points, 500 sections a
// sheet, each masking the contours without being drawn: a star of long spikes (r = 0.01
// to 6 round the centre) on 1 x 1 and 3 x 3 sheets, a comb whose teeth cross the whole
// map on 1 x 1 sheets, the same comb on a map turned by 45 degrees on 1 x 1 and 2 x 2
// sheets, and the comb drawn turned by 45 degrees in the data on 2 x 2 sheets; each of
// 1,000 and 100,000 vertices, and the 100,000-vertex files read with no sheets (INX0 0).
// Rows 8 to 12 add other outlines of edges that do not cross: the star on a map turned by
// 30 degrees on 2 x 3 sheets, a square spiral of long edges (in and out again) on 2 x 2
// sheets, a zigzag of long edges across the map drawn turned by 30 degrees in the data
// on 2 x 2 sheets, the comb on a map turned by 90 degrees, and a fine wiggly circle on
// 3 x 3 sheets. Each row prints its ratios against the bound the run of 100,000 vertices is to keep:
// the larger of 3 times the run of 1,000 and 4 times the reading alone. Then a closed
// wiggly outline of 2,000,000 vertices round a 1,000 x 1,000 map of 200 points, on 9 x 6
// sheets of 40 sections and with no sheets, and those sheets with no outline.
//
//   boundary_bench [N ...]      (default: 1000 10000 100000 2000000)
//   boundary_bench shapes [ROW]   (ROW 1 to 12: that row alone)
#include <unistd.h>

#include <algorithm>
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
#include <utility>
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


// The files of a shape run: "VELDA.PAR" of an E x E map from (0, 0) on SX x SY sheets
// of NSECT sections, levels 0 to 100 by LSTEP, and "map.dat" with its points and one
// closed outline (not drawn), or none when V is empty.
void write_shape_par(double E, int SX, int SY, int NSECT, double LSTEP, double ANGLE = 0.0) {
  std::ostringstream s;
  s << "'map.dat'\n'x'\n" << ANGLE << " 1 1\n1.0 4.0\n1\n2\n'fit.sav'\nskipped\n0\n-"
    << E * 0.8 << "\n"
    << E << " " << E << "\n0 0\n" << SX << " " << SY << "\n" << NSECT << "\n";
  for (int k = 1; k <= SX * SY; ++k) s << "'s" << k << ".scr' ";
  s << "\n0\n5 5\n2.5 2.0 1\n0 100 " << LSTEP << "\n1.0\n1.0\n0\n" << E / 4 << "\n1\n0\n";
  std::ofstream("VELDA.PAR", std::ios::binary) << s.str();
}

void write_shape_data(double E, int npts, const std::vector<std::pair<double, double>>& v) {
  std::ostringstream s;
  s << "'Map title'\n";
  char buf[96];
  if (npts == 5) {
    const double p[5][3] = {{0, 0, 10}, {E, 0, 20}, {0, E, 30}, {E, E, 40}, {E / 2, E / 2, 75}};
    for (int k = 0; k < 5; ++k) {
      std::snprintf(buf, sizeof buf, "%d %.6g %.6g %g\n", k + 1, p[k][0], p[k][1], p[k][2]);
      s << buf;
    }
  } else {
    std::mt19937 gen(7u);
    std::uniform_real_distribution<double> u(0.0, E), e(-5.0, 5.0);
    for (int k = 0; k < npts; ++k) {
      const double x = k == 0 ? 0.0 : (k == 1 ? E : u(gen));
      const double y = k == 0 ? 0.0 : (k == 1 ? E : u(gen));
      const double z = 50 + 40 * std::sin(x / E * 7) * std::cos(y / E * 5) + e(gen);
      std::snprintf(buf, sizeof buf, "%d %.6g %.6g %.6g\n", k + 1, x, y, z);
      s << buf;
    }
  }
  if (v.empty()) {
    s << "0 0 0 0\n0\n0\n";
  } else {
    s << "0 0 0 0\n0\n1\n1 0\n";
    for (const auto& [x, y] : v) {
      std::snprintf(buf, sizeof buf, "%.6g %.6g\n", x, y);
      s << buf;
    }
    s << "9999 9999\n0\n";
  }
  std::ofstream("map.dat", std::ios::binary) << s.str();
}

// N vertices (the closing one repeated by the reader) of a comb over a 10 x 10 map: teeth
// from x = -1 to 11, a spine left of them.
std::vector<std::pair<double, double>> comb(int N) {
  std::vector<std::pair<double, double>> v;
  const int nt = (N - 3) / 4;
  for (int k = 0; k < nt; ++k) {
    const double a = -1.0 + 12.0 * k / nt, w = 6.0 / nt;
    v.insert(v.end(), {{-1.0, a}, {11.0, a}, {11.0, a + w}, {-1.0, a + w}});
  }
  v.push_back({-1.5, 11.0});
  v.push_back({-1.5, -1.0});
  return v;
}

// A star of spikes alternating between r = 0.01 and r = 6 round (5, 5).
std::vector<std::pair<double, double>> star(int N) {
  std::vector<std::pair<double, double>> v;
  for (int k = 0; k < N - 1; ++k) {
    const double a = 2.0 * std::numbers::pi * k / (N - 1), r = k % 2 ? 6.0 : 0.01;
    v.push_back({5.0 + r * std::cos(a), 5.0 + r * std::sin(a)});
  }
  return v;
}

// A square spiral of long edges round (5, 5), closed: corners on the diagonals, inwards
// from r = 6 to 0.1 and out again halfway between the windings; N vertices.
std::vector<std::pair<double, double>> spiral(int N) {
  std::vector<std::pair<double, double>> v;
  const int m = (N - 1) / 2;
  const double dr = 5.9 / m, cx[4] = {1, -1, -1, 1}, cy[4] = {1, 1, -1, -1};
  for (int k = 0; k < m; ++k) {
    const double r = 6.0 - dr * k;
    v.push_back({5.0 + r * cx[k % 4], 5.0 + r * cy[k % 4]});
  }
  for (int k = m - 1; k >= 0; --k) {
    const double r = 6.0 - dr * k - 2.0 * dr;
    v.push_back({5.0 + r * cx[k % 4], 5.0 + r * cy[k % 4]});
  }
  return v;
}

// A zigzag of long edges from x = -1 to 11 and back, rising from y = -1 to 11, closed by
// a loop round its right side; N vertices.
std::vector<std::pair<double, double>> zigzag(int N) {
  std::vector<std::pair<double, double>> v;
  const int n = N - 3;
  for (int k = 0; k < n; ++k) v.push_back({k % 2 ? 11.0 : -1.0, -1.0 + 12.0 * k / n});
  v.push_back({12.0, 12.0});
  v.push_back({12.0, -2.0});
  return v;
}

// The vertices V turned by A degrees anticlockwise round (C, C).
std::vector<std::pair<double, double>> turned(std::vector<std::pair<double, double>> v,
                                              double A, double C) {
  const double c = std::cos(A * std::numbers::pi / 180.0), s = std::sin(A * std::numbers::pi / 180.0);
  for (auto& [x, y] : v) {
    const double dx = x - C, dy = y - C;
    x = C + c * dx - s * dy;
    y = C + s * dx + c * dy;
  }
  return v;
}

// A closed wiggly outline round the centre of an E x E map.
std::vector<std::pair<double, double>> wiggly(int N, double E) {
  std::vector<std::pair<double, double>> v;
  std::mt19937 gen(2027u);
  std::uniform_real_distribution<double> j(-1.0, 1.0);
  const int n = N - 1;
  const double R = 0.45 * E, spacing = 2.0 * std::numbers::pi * R / n;
  for (int k = 0; k < n; ++k) {
    const double a = 2.0 * std::numbers::pi * k / n;
    const double r = 1.0 + 0.08 * std::sin(5.0 * a) + 0.03 * std::sin(37.0 * a);
    v.push_back({E / 2 + R * r * std::cos(a) + spacing / 3 * j(gen),
                 E / 2 + R * r * std::sin(a) + spacing / 3 * j(gen)});
  }
  return v;
}

// One whole run of the files in place, as the program runs it, timed; with a checksum
// over "PLOT.DAT" and the sheet scripts.
double run_shape(const char* label, int N, int sheets) {
  reset_areas();
  const auto t0 = Clock::now();
  bench::OPEN_RUN_FILES();
  int np = 0;
  contour_map::WorkSplit w = bench::COUNT_POINTS(np);
  contour_map::DriverState& d = contour_map::DRIVER;
  int N4 = 0;
  bench::FIT_PHASE(np, w, d);
  const auto t1 = Clock::now();
  contour_map::DRAW_SHEETS(np, w.S, w.IDP, N4, TEXTS.TITLE, d);
  const auto t2 = Clock::now();
  close_all_files();
  std::uint64_t h = checksum("PLOT.DAT");
  for (int k = 1; k <= sheets; ++k) h = h * 31u + checksum(("s" + std::to_string(k) + ".scr").c_str());
  std::printf("%-34s N %7d: start %.3f s, sheets %.3f s, total %.3f s; checksum %016llx\n", label,
              N, seconds(t0, t1), seconds(t1, t2), seconds(t0, t2),
              static_cast<unsigned long long>(h));
  std::fflush(stdout);
  return seconds(t0, t2);
}

// One shape of long edges on a 10 x 10 map of 5 points, 500 sections a sheet: the runs
// of 1,000 and 100,000 vertices on SX x SY sheets turned by ANGLE, and the reading of the
// 100,000-vertex files with no sheets; the ratios against the bound, the larger of 3 times
// the 1,000-vertex run and 4 times the reading.
void shape_row(const char* label, std::vector<std::pair<double, double>> (*make)(int), int SX,
               int SY, double ANGLE) {
  double t[2] = {0.0, 0.0};
  for (int m = 0; m < 2; ++m) {
    const int N = m == 0 ? 1000 : 100000;
    write_shape_data(10.0, 5, make(N));
    write_shape_par(10.0, SX, SY, 500, 2.0, ANGLE);
    t[m] = run_shape(label, N, SX * SY);
  }
  write_shape_par(10.0, 0, 0, 500, 2.0, ANGLE);
  const double read = run_shape("  the same, reading only (INX0 0)", 100000, 0);
  const double bound = std::max(3.0 * t[0], 4.0 * read);
  std::printf("  100,000 / 1,000: %.2f (goal 3); 100,000 / reading: %.2f (goal 4); "
              "%.2f of the bound: %s\n",
              t[1] / t[0], t[1] / read, t[1] / bound, t[1] <= bound ? "met" : "NOT MET");
  std::fflush(stdout);
}

std::vector<std::pair<double, double>> star_of(int N) { return star(N); }
std::vector<std::pair<double, double>> comb_of(int N) { return comb(N); }
std::vector<std::pair<double, double>> comb_at_45(int N) { return turned(comb(N), 45.0, 5.0); }
std::vector<std::pair<double, double>> spiral_of(int N) { return spiral(N); }
std::vector<std::pair<double, double>> zigzag_at_30(int N) { return turned(zigzag(N), 30.0, 5.0); }
std::vector<std::pair<double, double>> wiggly_circle(int N) { return wiggly(N, 10.0); }

// Every row, or row ONLY (1 to 12) alone.
void shapes(int ONLY) {
  if (ONLY == 0 || ONLY == 1) shape_row("star, 1 x 1 sheets", star_of, 1, 1, 0.0);
  if (ONLY == 0 || ONLY == 2) shape_row("star, 3 x 3 sheets", star_of, 3, 3, 0.0);
  if (ONLY == 0 || ONLY == 3) shape_row("comb, 1 x 1 sheets", comb_of, 1, 1, 0.0);
  if (ONLY == 0 || ONLY == 4) shape_row("comb, 1 x 1 sheets, map turned 45", comb_of, 1, 1, 45.0);
  if (ONLY == 0 || ONLY == 5) shape_row("comb, 2 x 2 sheets, map turned 45", comb_of, 2, 2, 45.0);
  if (ONLY == 0 || ONLY == 6) shape_row("comb drawn at 45, 2 x 2 sheets", comb_at_45, 2, 2, 0.0);
  if (ONLY == 0 || ONLY == 8) shape_row("star, 2 x 3 sheets, map turned 30", star_of, 2, 3, 30.0);
  if (ONLY == 0 || ONLY == 9) shape_row("spiral, 2 x 2 sheets", spiral_of, 2, 2, 0.0);
  if (ONLY == 0 || ONLY == 10) shape_row("zigzag drawn at 30, 2 x 2 sheets", zigzag_at_30, 2, 2, 0.0);
  if (ONLY == 0 || ONLY == 11) shape_row("comb, 1 x 1 sheets, map turned 90", comb_of, 1, 1, 90.0);
  if (ONLY == 0 || ONLY == 12) shape_row("wiggly circle, 3 x 3 sheets", wiggly_circle, 3, 3, 0.0);
  if (ONLY != 0 && ONLY != 7) return;
  write_shape_data(1000.0, 200, wiggly(2000000, 1000.0));
  write_shape_par(1000.0, 9, 6, 40, 5.0);
  run_shape("wiggly, 9 x 6 sheets", 2000000, 54);
  write_shape_par(1000.0, 0, 6, 40, 5.0);
  run_shape("wiggly, no sheets (INX0 0)", 2000000, 0);
  // The same sheets without the outline: what the sheets cost whatever the outline.
  write_shape_data(1000.0, 200, {});
  write_shape_par(1000.0, 9, 6, 40, 5.0);
  run_shape("no outline, 9 x 6 sheets", 0, 54);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int k = 1; k < argc; ++k) sizes.push_back(std::atoi(argv[k]));
  const bool shape_runs = argc >= 2 && std::string(argv[1]) == "shapes";
  if (shape_runs) sizes = {0};
  if (sizes.empty()) sizes = {1000, 10000, 100000, 2000000};
  std::string dir = (std::filesystem::temp_directory_path() / "boundary_bench_XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0) {
    std::perror("boundary_bench: temporary directory");
    return 1;
  }
  if (shape_runs) {
    shapes(argc >= 3 ? std::atoi(argv[2]) : 0);
    if (chdir("/") == 0) std::filesystem::remove_all(dir);
    return 0;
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
