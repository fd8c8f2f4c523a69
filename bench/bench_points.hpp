// The generated points of the fit benchmarks: NP points scattered over a square of
// 10,000 units with a smooth value, centred, and the driver state that the automatic
// radius starts from.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>

#include "common/areas.hpp"
#include "contour_map/driver_steps.hpp"

namespace bench {

inline void SCATTER_POINTS(int NP) {
  common::PointSet& p = common::POINTSET;
  std::mt19937 gen(12345u + static_cast<unsigned>(NP));
  std::uniform_real_distribution<float> pos(0.0f, 10000.0f);
  p.NP = NP;
  double zsum = 0.0;
  for (int k = 1; k <= NP; ++k) {
    p.X(k) = pos(gen);
    p.Y(k) = pos(gen);
    p.Z(k) = static_cast<float>(100.0 * std::sin(p.X(k) / 1500.0) * std::cos(p.Y(k) / 2100.0) +
                                0.01 * p.X(k));
    zsum += p.Z(k);
  }
  p.ZMEAN = static_cast<float>(zsum / NP);
  for (int k = 1; k <= NP; ++k) p.Z(k) = p.Z(k) - p.ZMEAN;
}

// The data box, about ten points per coarse cell and a radius of one cell's diagonal.
inline void RADIUS_START(int NP, contour_map::DriverState& d) {
  const common::PointSet& p = common::POINTSET;
  d.XMIN = d.YMIN = 1.0E10f;
  d.XMAX = d.YMAX = -1.0E10f;
  for (int k = 1; k <= NP; ++k) {
    d.XMIN = std::min(d.XMIN, p.X(k));
    d.XMAX = std::max(d.XMAX, p.X(k));
    d.YMIN = std::min(d.YMIN, p.Y(k));
    d.YMAX = std::max(d.YMAX, p.Y(k));
  }
  d.NSECR = static_cast<int>(std::lround(std::sqrt(NP / 10.0)));
  d.RFAC = 1.0f;
}

}  // namespace bench
