// Times the fit of the kernel system for uniformly scattered points with the radius
// chosen by coarse cells, and reports the band width and the disk use of "FN2".
//
//   fit_bench [NP ...]      (default: 2000 10000 39999)
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_points.hpp"
#include "common/areas.hpp"
#include "contour_map/driver_steps.hpp"
#include "surface/kernel_system.hpp"
#include "surface/surface_eval.hpp"

namespace {

using namespace common;
using bench::RADIUS_START;
using bench::SCATTER_POINTS;

void run(int NP) {
  reset_areas();
  SCATTER_POINTS(NP);
  PointSet& p = POINTSET;

  // The radius by coarse cells, the order and the gather, as the drivers do before the fit.
  View1<std::int32_t> IPERM(WORK.I.at(NP + 1), NP);
  ROTATION.COSA = 1.0f;
  ROTATION.SINA = 0.0f;
  contour_map::DriverState d;
  RADIUS_START(NP, d);
  auto t0 = std::chrono::steady_clock::now();
  contour_map::AUTOMATIC_RADIUS(NP, IPERM, d);
  const int NSEC = d.NSECR;
  auto t1 = std::chrono::steady_clock::now();
  surface::SOLVE_COEFFICIENTS(NP, MAXW / (NP + 1), BUFFERS.AW, BUFFERS.BW, MAXW, 0);
  auto t2 = std::chrono::steady_clock::now();

  struct stat st {};
  stat("FN2", &st);
  // The band: the largest reach of a row, as the assembly recorded it after the rows.
  std::vector<double> reach(static_cast<std::size_t>(NP));
  UNITS.FN2.read(NP + 1, reach.data(), NP, 1);
  int NBAND = 2;
  for (double r : reach) NBAND = std::max(NBAND, static_cast<int>(r));

  // A sample of the data points: the surface must pass through them.
  double worst = 0.0;
  for (int k = 1; k <= NP; k += std::max(1, NP / 200)) {
    float z;
    surface::SURFACE_AT(p.X(k), p.Y(k), z);
    worst = std::max(worst, std::fabs(static_cast<double>(z) - (p.Z(k) + p.ZMEAN)) /
                                std::max(1.0, std::fabs(static_cast<double>(z))));
  }
  // The surface on a 100 x 100 grid over the square, as a sheet is evaluated.
  auto t3 = std::chrono::steady_clock::now();
  double total = 0.0;
  for (int r = 0; r < 100; ++r) {
    for (int c = 0; c < 100; ++c) {
      float z;
      surface::SURFACE_AT(100.0f * c + 50.0f, 100.0f * r + 50.0f, z);
      total += z;
    }
  }
  const double per_eval =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t3).count() / 1e4;
  std::printf(
      "NP %6d  NSEC %3d  RS %8.2f  order %6.3f s  fit %7.3f s  NBAND %5d  "
      "FN2 %8.1f MB on disk (%9.1f MB apparent)  worst rel. misfit %.2g  "
      "SURFACE_AT %.1f us (sum %.6g)\n",
      NP, NSEC, static_cast<double>(RADIUS.RS), std::chrono::duration<double>(t1 - t0).count(),
      std::chrono::duration<double>(t2 - t1).count(), NBAND,
      static_cast<double>(st.st_blocks) * 512.0 / 1e6, static_cast<double>(st.st_size) / 1e6, worst,
      per_eval * 1e6, total);
  std::fflush(stdout);
  UNITS.FN2.close(false);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {2000, 10000, 39999};
  // "FN2" goes to a fresh directory under the system's temporary directory.
  std::string dir = (std::filesystem::temp_directory_path() / "fit_bench_XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0) {
    std::perror("fit_bench: temporary directory");
    return 1;
  }
  for (int np : sizes) run(np);
  if (chdir("/") == 0) std::filesystem::remove_all(dir);
  return 0;
}
