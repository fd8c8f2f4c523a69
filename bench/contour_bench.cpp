// Times the contours of one sheet of 500 x 350 cells with two sub-cells per cell and 18
// levels: with IMARG = 0 on a grid of a known function (bicubic values between nodes),
// and with IMARG = 1 on the fit of generated points (values from the surface itself,
// with and without the per-sheet cache of sub-node values, which must give the same
// bytes). The contours are written as a sheet script and PLOT.DAT (colours off). Also
// reports the fit and the grid evaluation, through the index of the points.
//
//   contour_bench [NP ...]      (default: 10000 39999)
#include <time.h>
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
#include <random>
#include <string>
#include <vector>

#include "bench/bench_points.hpp"
#include "common/areas.hpp"
#include "contour_map/driver_steps.hpp"
#include "contouring/contour_grid.hpp"
#include "contouring/contour_state.hpp"
#include "surface/kernel_system.hpp"
#include "surface/surface_eval.hpp"

#include "drawing/layers.hpp"
#include "drawing/script_writer.hpp"

namespace {

using namespace common;
using bench::RADIUS_START;
using Clock = std::chrono::steady_clock;

// Processor time of the process: the machine may be shared, so both are reported.
double cpu_now() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

constexpr int NXI = 500, NYI = 350;   // cells of the sheet
constexpr float DXD = 20.0f;          // grid step, data units (the sheet is 10000 x 7000)
constexpr float SCALEV = 0.1f;        // drawing units per data unit
constexpr int NSUB = 2;

double seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

double field(double x, double y) {
  return 100.0 * std::sin(x / 1500.0) * std::cos(y / 2100.0) + 0.01 * x +
         10.0 * std::sin(x / 170.0) * std::cos(y / 230.0) +
         25.0 * std::sin(x / 90.0 + 0.3 * std::sin(y / 400.0)) * std::cos(y / 110.0);
}

GridView<float> sheet_grid() {
  return GridView<float>(WORK.F.at(1), MAXG, static_cast<long>(MAXG) * MAXG);
}

struct Result {
  double secs, cpu;
  long evals;
  long script_bytes, plotdat_bytes;
  std::uint64_t hash;  // of the script and PLOT.DAT
};

std::uint64_t fnv(const std::string& bytes, std::uint64_t h = 1469598103934665603ull) {
  for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}
std::string slurp(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Contours the grid now in S (restored from `grid` first) with 18 levels over its range.
Result contour(const std::vector<float>& grid, int M4, int N4) {
  GridView<float> S = sheet_grid();
  std::copy(grid.begin(), grid.end(), WORK.F.at(1));
  float zmin = 1e30f, zmax = -1e30f;
  for (int j = 1; j <= N4; ++j) {
    for (int i = 1; i <= M4; ++i) {
      zmin = std::min(zmin, S(i, j));
      zmax = std::max(zmax, S(i, j));
    }
  }
  const float CINT = (zmax - zmin) / 19.0f;
  const float ZLO = zmin + CINT, ZHI = ZLO + 17.0f * CINT;
  // The contours go to a sheet script on layer "CONTO", the drawn points to PLOT.DAT.
  UNITS.PLOTDAT.open("PLOT.DAT");
  TEXTS.SHEETNAME(1) = Text("contours.scr");
  drawing::OPEN_SHEET_OUTPUT(TEXTS.SHEETNAME, 1);
  drawing::DEFINE_LAYERS();
  drawing::SET_LAYER(1);
  contouring::SUBCACHE.NEVAL = 0;
  const double c0 = cpu_now();
  const auto t0 = Clock::now();
  contouring::CONTOUR_GRID(NYI + 1, NXI + 1, S, MAXG, NSUB, NSUB, SCALEV * DXD, SCALEV * DXD, ZLO,
                           ZHI, CINT);
  const auto t1 = Clock::now();
  const double cpu = cpu_now() - c0;
  close_all_files(true);
  const std::string script = slurp("contours.scr"), plotdat = slurp("PLOT.DAT");
  return {seconds(t0, t1), cpu, contouring::SUBCACHE.NEVAL, static_cast<long>(script.size()),
          static_cast<long>(plotdat.size()), fnv(plotdat, fnv(script))};
}

void report(const char* what, const Result& r) {
  std::printf("  %-28s %7.3f s (cpu %7.3f s)  %8ld SURFACE_AT  script %8ld bytes  PLOT.DAT %8ld bytes  hash %016llx\n",
              what, r.secs, r.cpu, r.evals, r.script_bytes, r.plotdat_bytes,
              static_cast<unsigned long long>(r.hash));
}

// The grid of the sheet, node (i, j) at ((j - 1) DX, (i - 1) DY), margin when IMARG = 0.
std::vector<float> fill_grid(bool from_surface, int& M4, int& N4, double& secs, double& cpu) {
  const int marg = SCALEA.IMARG == 0 ? 2 : 0;
  GridView<float> S = sheet_grid();
  M4 = NYI + 1 + 2 * marg;
  const double c0 = cpu_now();
  const auto t0 = Clock::now();
  for (int i = 1 - marg; i <= NYI + 1 + marg; ++i) {
    for (int j = 1 - marg; j <= NXI + 1 + marg; ++j) {
      const float x = static_cast<float>(j - 1) * DXD, y = static_cast<float>(i - 1) * DXD;
      float z;
      if (from_surface) surface::SURFACE_AT(x, y, z);
      else z = static_cast<float>(field(x, y));
      S(i + marg, j + marg) = z;
    }
  }
  secs = seconds(t0, Clock::now());
  cpu = cpu_now() - c0;
  N4 = NXI + 1 + 2 * marg;
  return std::vector<float>(WORK.F.at(1), WORK.F.at(1) + static_cast<long>(MAXG) * (N4 - 1) + M4);
}

void bicubic_case() {
  reset_areas();
  contouring::reset_contouring();
  SCALEA.SCALE = SCALEV;
  SCALEA.IMARG = 0;
  FAULTGAP.JUMPF = 100.0f;
  int M4, N4;
  double secs, cpu;
  const std::vector<float> grid = fill_grid(false, M4, N4, secs, cpu);
  std::printf("IMARG 0, %d x %d cells, %d sub-cells per cell, 18 levels\n", NXI, NYI, NSUB);
  report("contours", contour(grid, M4, N4));
}

double fit(int NP, double& cpu) {
  PointSet& p = POINTSET;
  std::mt19937 gen(12345u + static_cast<unsigned>(NP));
  std::uniform_real_distribution<float> pos(0.0f, 10000.0f);
  p.NP = NP;
  double zsum = 0.0;
  for (int k = 1; k <= NP; ++k) {
    p.X(k) = pos(gen);
    p.Y(k) = pos(gen);
    p.Z(k) = static_cast<float>(field(p.X(k), p.Y(k)));
    zsum += p.Z(k);
  }
  p.ZMEAN = static_cast<float>(zsum / NP);
  for (int k = 1; k <= NP; ++k) p.Z(k) = p.Z(k) - p.ZMEAN;
  View1<std::int32_t> IPERM(WORK.I.at(NP + 1), NP);
  ROTATION.COSA = 1.0f;
  contour_map::DriverState d;
  RADIUS_START(NP, d);
  const double c0 = cpu_now();
  const auto t0 = Clock::now();
  contour_map::AUTOMATIC_RADIUS(NP, IPERM, d);
  surface::SOLVE_COEFFICIENTS(NP, MAXW / (NP + 1), BUFFERS.AW, BUFFERS.BW, MAXW, 0);
  const double secs = seconds(t0, Clock::now());
  cpu = cpu_now() - c0;
  UNITS.FN2.close(false);
  return secs;
}

void surface_case(int NP) {
  reset_areas();
  contouring::reset_contouring();
  double fit_cpu;
  const double fit_secs = fit(NP, fit_cpu);
  SCALEA.SCALE = SCALEV;
  SCALEA.IMARG = 1;
  FAULTGAP.JUMPF = 100.0f;
  int M4, N4;
  double grid_secs, grid_cpu;
  surface::INDEX_POINTS();
  const std::vector<float> grid = fill_grid(true, M4, N4, grid_secs, grid_cpu);
  std::printf("IMARG 1, NP %d, RS %.1f, %d x %d cells, %d sub-cells per cell, 18 levels\n", NP,
              static_cast<double>(RADIUS.RS), NXI, NYI, NSUB);
  std::printf("  %-28s %7.3f s (cpu %7.3f s)\n", "fit (order, assemble, solve)", fit_secs,
              fit_cpu);
  std::printf("  %-28s %7.3f s (cpu %7.3f s)  %8d SURFACE_AT\n", "grid", grid_secs, grid_cpu,
              (NXI + 1) * (NYI + 1));
  contouring::SUBCACHE.DISABLED = false;
  const Result cached = contour(grid, M4, N4);
  report("contours, sub-node cache", cached);
  contouring::SUBCACHE.DISABLED = true;
  const Result plain = contour(grid, M4, N4);
  report("contours, no cache", plain);
  contouring::SUBCACHE.DISABLED = false;
  std::printf("  sheet phase (grid + contours) %.3f s = %.2f x the fit (cpu %.3f s = %.2f x); output %s\n",
              grid_secs + cached.secs, (grid_secs + cached.secs) / fit_secs,
              grid_cpu + cached.cpu, (grid_cpu + cached.cpu) / fit_cpu,
              cached.hash == plain.hash ? "identical" : "DIFFER");
  if (cached.hash != plain.hash) std::exit(1);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10000, 39999};
  // "FN2" goes to a fresh directory under the system's temporary directory.
  std::string dir = (std::filesystem::temp_directory_path() / "contour_bench_XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0) {
    std::perror("contour_bench: temporary directory");
    return 1;
  }
  bicubic_case();
  for (int np : sizes) surface_case(np);
  if (chdir("/") == 0) std::filesystem::remove_all(dir);
  return 0;
}
