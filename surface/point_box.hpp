// The box of the points with finite coordinates, for the bucket grids of the kernel
// system and of the surface evaluation.
#pragma once

#include <cmath>

#include "common/areas.hpp"

namespace surface {

// Smallest and largest x and y of the points 1 .. NP whose coordinates are finite; all
// 0 when there is none.
inline void FINITE_BOX(const common::PointSet& p, int NP, double& xmin, double& xmax,
                       double& ymin, double& ymax) {
  xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
  for (int i = 1; i <= NP; ++i) {
    const double x = p.X(i), y = p.Y(i);
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    xmin = std::fmin(xmin, x);
    xmax = std::fmax(xmax, x);
    ymin = std::fmin(ymin, y);
    ymax = std::fmax(ymax, y);
  }
  if (!(xmin <= xmax)) xmin = xmax = ymin = ymax = 0.0;
}

}  // namespace surface
