// Times the evaluation of a sheet's grid, 505 x 505 nodes of SURFACE_AT over a fit of
// uniformly scattered points, by the scan of every point and through the point index,
// and checks that both give the same bits. The points are fitted in cell order and put
// back into file order, as the drivers leave them; then they are shifted into the frame
// of a sheet, indexed again and evaluated once more, as the sheet loop does (checked
// against the scan at every seventh node).
//
//   grid_bench [--faults] [NP ...]      (default: 10000 39999)
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Three faults across the square: one closed at both ends, one open, one closed at one end.
void add_faults() {
  FaultSet& f = FAULTSET;
  const float v[3][4][2] = {{{2000, 1000}, {3000, 4000}, {2500, 7000}, {3500, 9000}},
                            {{5000, 5000}, {7000, 5500}, {8000, 7000}, {9500, 7200}},
                            {{6000, 500}, {6500, 2000}, {7500, 3000}, {9000, 3500}}};
  const int ends[3][2] = {{1, 1}, {0, 0}, {1, 0}};
  int n = 0;
  for (int k = 1; k <= 3; ++k) {
    for (int j = 0; j < 4; ++j) {
      ++n;
      f.XF(n) = v[k - 1][j][0];
      f.YF(n) = v[k - 1][j][1];
    }
    f.NVC(k) = n;
    f.IFA(k) = ends[k - 1][0];
    f.IFB(k) = ends[k - 1][1];
    FWA.FW(k) = 0.1f;
  }
  f.NF = 3;
}

// The fit of NP points scattered over a square of 10,000 units, in file order again.
double make_fit(int NP, bool faults) {
  reset_areas();
  SCATTER_POINTS(NP);
  if (faults) add_faults();

  View1<std::int32_t> IPERM(WORK.I.at(NP + 1), NP);
  ROTATION.COSA = 1.0f;
  ROTATION.SINA = 0.0f;
  contour_map::DriverState d;
  RADIUS_START(NP, d);
  contour_map::AUTOMATIC_RADIUS(NP, IPERM, d);
  REORDER.NSECR0 = d.NSECR;
  const auto t0 = Clock::now();
  contour_map::FIT_OR_RESTORE(NP, IPERM, d);
  const double fit = seconds(t0, Clock::now());
  UNITS.FN2.close(false);
  return fit;
}

constexpr int kNodes = 505;
constexpr float kStep = 10000.0f / (kNodes - 1);

// The grid over the square (less the shift), into z; the time taken.
double grid(void (*eval)(float, float, float&), float x0, float y0, std::vector<float>& z) {
  const auto t0 = Clock::now();
  for (int i = 1; i <= kNodes; ++i) {
    for (int j = 1; j <= kNodes; ++j) {
      eval(static_cast<float>(j - 1) * kStep - x0, static_cast<float>(i - 1) * kStep - y0,
           z[static_cast<std::size_t>((i - 1) * kNodes + (j - 1))]);
    }
  }
  return seconds(t0, Clock::now());
}

bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
  return std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

void shift(float x0, float y0) {
  PointSet& p = POINTSET;
  for (int k = 1; k <= p.NP; ++k) {
    p.X(k) -= x0;
    p.Y(k) -= y0;
  }
}

void run(int NP, bool faults) {
  const double fit = make_fit(NP, faults);
  const std::size_t n = static_cast<std::size_t>(kNodes) * kNodes;
  std::vector<float> zs(n), zi(n);
  const double scan = grid(surface::SURFACE_AT_SCAN, 0.0f, 0.0f, zs);
  auto t0 = Clock::now();
  surface::INDEX_POINTS();
  const double build = seconds(t0, Clock::now());
  const double indexed = grid(surface::SURFACE_AT, 0.0f, 0.0f, zi);
  const bool same = same_bits(zs, zi);

  // A sheet's frame: every point shifted in single precision, indexed again.
  const float X0 = 2500.0f, Y0 = 1250.0f;
  shift(X0, Y0);
  surface::INDEX_POINTS();
  const double shifted = grid(surface::SURFACE_AT, X0, Y0, zi);
  // Every seventh node against the scan.
  bool same_shifted = true;
  for (std::size_t k = 0; k < n; k += 7) {
    float z;
    surface::SURFACE_AT_SCAN(static_cast<float>(k % kNodes) * kStep - X0,
                             static_cast<float>(k / kNodes) * kStep - Y0, z);
    same_shifted = same_shifted && std::memcmp(&z, &zi[k], sizeof z) == 0;
  }
  shift(-X0, -Y0);
  surface::INDEX_POINTS();

  double sum = 0.0;
  for (float z : zi) sum += z;
  std::printf(
      "NP %6d%s  RS %7.2f  fit %7.3f s  grid of %d x %d: scan %7.3f s (%5.1f us)  "
      "indexed %6.3f s (%4.2f us, index %.2f ms, %d x %d buckets)  shifted %6.3f s  "
      "same bits: %s  (sum %.6g)\n",
      NP, faults ? " faults" : "", static_cast<double>(RADIUS.RS), fit, kNodes, kNodes, scan,
      scan / n * 1e6, indexed, indexed / n * 1e6, build * 1e3, PINDEX.NBX, PINDEX.NBY, shifted,
      same && same_shifted ? "yes" : "NO", sum);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  bool faults = false;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--faults") == 0) {
      faults = true;
    } else {
      sizes.push_back(std::atoi(argv[i]));
    }
  }
  if (sizes.empty()) sizes = {10000, 39999};
  // "FN2" goes to a fresh directory under the system's temporary directory.
  std::string dir = (std::filesystem::temp_directory_path() / "grid_bench_XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0) {
    std::perror("grid_bench: temporary directory");
    return 1;
  }
  for (int np : sizes) run(np, faults);
  if (chdir("/") == 0) std::filesystem::remove_all(dir);
  return 0;
}
