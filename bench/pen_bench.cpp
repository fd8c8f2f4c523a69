// Times the pen chain of the contour-map program: the script's number form alone, then
// a long wavy line drawn through the masking (a boundary circle of 400 vertices, cells
// of 2 x 2 drawing units), the fault gaps (20 faults of 10 vertices) and the script
// writer, in a scratch directory that is removed afterwards.
//
//   pen_bench [POINTS]      (default: 1000000)
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>

#include "common/areas.hpp"
#include "drawing/masking.hpp"
#include "drawing/boundary_geometry.hpp"
#include "drawing/script_writer.hpp"

namespace {

using namespace common;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void number_form(long n) {
  std::mt19937 gen(1);
  std::uniform_real_distribution<float> d(-1000.0f, 1000.0f);
  std::size_t chars = 0;
  auto t0 = Clock::now();
  for (long i = 0; i < n; ++i) chars += drawing::script_number(d(gen)).size();
  double s = seconds_since(t0);
  std::printf("number form: %ld values, %.1f ns each (%zu characters)\n", n, s / n * 1e9, chars);
}

void pen_chain(long n) {
  reset_areas();
  // Boundary: a closed circle of radius 180 about (200, 200).
  BoundSet& b = BOUNDSET;
  const int nv = 400;
  for (int k = 1; k <= nv + 1; ++k) {
    double a = 2.0 * std::numbers::pi * (k - 1) / nv;
    b.XB(k) = static_cast<float>(200.0 + 180.0 * std::cos(a));
    b.YB(k) = static_cast<float>(200.0 + 180.0 * std::sin(a));
  }
  b.NB = 1;
  b.NBP(1) = nv + 1;
  Cells& c = CELLS;
  c.DXS = c.DYS = 2.0f;
  for (int i = 1; i <= 200; ++i) {
    for (int j = 1; j <= 200; ++j) {
      float x0 = (j - 1) * 2.0f, y0 = (i - 1) * 2.0f;
      int in = 0, corners = 0;
      for (auto [dx, dy] : {std::pair{0.0f, 0.0f}, {2.0f, 0.0f}, {2.0f, 2.0f}, {0.0f, 2.0f}}) {
        drawing::INSIDE_BOUNDARY(x0 + dx, y0 + dy, in);
        corners += in;
      }
      c.IFLG(i, j) = corners == 4 ? 1 : corners == 0 ? -1 : 0;
    }
  }
  MAPOPT.IGRID = 1;
  // Faults: 20 zigzags of 10 vertices across the map.
  FaultSet& f = FAULTSET;
  FaultGap& g = FAULTGAP;
  int v = 0;
  for (int k = 1; k <= 20; ++k) {
    for (int m = 0; m < 10; ++m) {
      ++v;
      g.XFS(v) = 20.0f * k + ((m % 2) ? 3.0f : -3.0f);
      g.YFS(v) = 40.0f * m;
    }
    f.NVC(k) = v;
    FWA.FW(k) = 0.05f;
    g.DPREV(k) = g.DCUR(k) = 1.0e20f;
  }
  f.NF = 20;
  g.GAP = 0.5f;
  g.JUMPD = 1.5f;
  g.IGAPPEN = 2;
  g.WLEVEL = 10.0f;
  UNITS.PLOTDAT.open("PLOT.DAT");
  UNITS.SCRIPT.open("BENCH.SCR");
  SCRIPTW.LASTPEN = 3;

  auto t0 = Clock::now();
  drawing::PLOT_MASKED(0.0f, 200.0f, 3);
  for (long i = 0; i <= n; ++i) {
    float x = static_cast<float>(400.0 * static_cast<double>(i % 20000) / 20000.0);
    float y = static_cast<float>(200.0 + 150.0 * std::sin(i * 0.001) + 0.1 * (i / 20000));
    drawing::PLOT_MASKED(x, y, (i % 20000) == 0 ? 3 : 2);
  }
  drawing::PLOT_MASKED(0.0f, 0.0f, 3);
  UNITS.SCRIPT.close();
  UNITS.PLOTDAT.close();
  double s = seconds_since(t0);
  std::printf("pen chain: %ld points, %.0f ns each, script %ju bytes\n", n, s / n * 1e9,
              static_cast<std::uintmax_t>(std::filesystem::file_size("BENCH.SCR")));
}

}  // namespace

int main(int argc, char** argv) {
  long n = argc > 1 ? std::atol(argv[1]) : 1000000;
  std::string tmpl = (std::filesystem::temp_directory_path() / "pen_bench_XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) return 1;
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(tmpl);
  number_form(n);
  pen_chain(n);
  reset_areas();
  std::filesystem::current_path(old);
  std::filesystem::remove_all(tmpl);
  return 0;
}
