// Times a whole contour-map run on 39,999 scattered points with faults: the fit, then
// the sheet phase on one sheet of 500 sections and on four such sheets (restoring the
// fit from the save file of the first run). The grid of every sheet is evaluated again
// on its own afterwards, so that the grid and the contours (with the rest of the
// drawing) are reported apart.
//
//   map_bench [NP]      (default: 39999)
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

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

void write_data(int NP) {
  std::mt19937 gen(4711u);
  std::uniform_real_distribution<float> pos(0.0f, 10000.0f);
  std::ostringstream s;
  s << "'Benchmark map'\n";
  for (int k = 1; k <= NP; ++k) {
    const float x = pos(gen), y = pos(gen);
    const double z = 100.0 * std::sin(x / 1500.0) * std::cos(y / 2100.0) + 0.01 * x;
    s << k << ' ' << x << ' ' << y << ' ' << z << '\n';
  }
  s << "0 0 0 0\n";
  // Three faults, one of them with a closed end.
  s << "3\n"
       "0.1\n0 0\n4\n1500 -100 2500 3000 3200 6500 3900 10100\n"
       "0.1\n1 0\n3\n5000 5000 7000 4200 10100 3500\n"
       "0.05\n0 1\n2\n6000 9000 8500 7200\n";
  s << "0\n";
  std::ofstream("bench.dat", std::ios::binary) << s.str();
}

void write_par(int isave, int inx, int iny, int NP) {
  std::ostringstream s;
  s << "'bench.dat'\n'x'\n0.0 0 1\n0.05 2.0\n1\n" << isave << "\n'bench.sav'\n";
  if (isave == 1) {
    s << "\n\n";
  } else {
    s << static_cast<int>(std::lround(std::sqrt(NP / 10.0))) << "\n1.0\n";
  }
  s << "0 0\n0 0\n" << inx << ' ' << iny << "\n500\n";
  for (int k = 1; k <= inx * iny; ++k) s << "'sheet" << k << ".scr' ";
  s << "\n0\n10 10\n2.5 5.0 1\n-100 200 10\n2.0\n2.5\n0\n1000.0\n2\n0\n";
  std::ofstream("VELDA.PAR", std::ios::binary) << s.str();
}

void run(int NP, int isave, int inx, int iny) {
  reset_areas();
  write_par(isave, inx, iny, NP);
  bench::OPEN_RUN_FILES();
  int np = 0;
  contour_map::WorkSplit w = bench::COUNT_POINTS(np);
  contour_map::DriverState& d = contour_map::DRIVER;
  int N4 = 0;

  const auto t0 = Clock::now();
  bench::FIT_PHASE(np, w, d);
  const auto t1 = Clock::now();
  contour_map::DRAW_SHEETS(np, w.S, w.IDP, N4, TEXTS.TITLE, d);
  const auto t2 = Clock::now();

  // The grids alone, sheet by sheet as the loop shifts into them.
  const contour_map::SheetState& s = contour_map::SHEETS;
  for (int row = 1; row <= s.INY0; ++row) {
    for (int col = 1; col <= s.INX0; ++col) {
      ORIGIN.X0 = s.XMAP0 + static_cast<float>(col - 1) * s.WXS;
      ORIGIN.Y0 = s.YMAP0 + static_cast<float>(row - 1) * s.WYS;
      contour_map::SHIFT_INTO_SHEET(np, d);
      contour_map::EVALUATE_GRID(w.S, s);
      contour_map::SHIFT_BACK(np, d);
    }
  }
  const auto t3 = Clock::now();
  close_all_files();
  const double grid = seconds(t2, t3);
  std::printf(
      "NP %d, %d x %d sheet(s) of %d x %d cells: %s %.3f s, sheet phase %.3f s "
      "(grid %.3f s, contours and the rest %.3f s)\n",
      np, inx, iny, s.NXI, s.NYI, isave == 1 ? "restore" : "fit", seconds(t0, t1),
      seconds(t1, t2), grid, seconds(t1, t2) - grid);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int NP = argc > 1 ? std::atoi(argv[1]) : 39999;
  std::string dir = (std::filesystem::temp_directory_path() / "map_bench_XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0) {
    std::perror("map_bench: temporary directory");
    return 1;
  }
  write_data(NP);
  run(NP, 0, 1, 1);
  run(NP, 1, 2, 2);
  if (chdir("/") == 0) std::filesystem::remove_all(dir);
  return 0;
}
