// One term of the surface sum, shared by the evaluation and the assembly of the kernel
// system so that both see the same distances and kernel values bit for bit.
#pragma once

#include <cmath>

#include "common/areas.hpp"
#include "common/detmath.hpp"
#include "surface/surface_eval.hpp"

namespace surface {

// The fault-lengthened squared distance t of P and Q, into T. False when Q lies outside
// the box of half-width RS around P or beyond the support radius (the term is then left
// out). A difference of exactly RS passes the box.
inline bool KERNEL_DISTANCE(float PX, float PY, float QX, float QY, double& T) {
  const double RS = common::RADIUS.RS;
  const double dx = static_cast<double>(PX) - static_cast<double>(QX);
  if (std::fabs(dx) > RS) return false;
  const double dy = static_cast<double>(PY) - static_cast<double>(QY);
  if (std::fabs(dy) > RS) return false;
  const double d2 = dx * dx + dy * dy;
  const double RS2 = common::RADIUS.RS2;
  // Faults only lengthen the distance (t below is at least d2), so a point beyond the
  // radius stays beyond it: left out before the costly fault path.
  if (d2 > RS2) return false;
  double t = 0.0;
  if (common::FAULTSET.NF != 0) {
    FAULT_PATH(static_cast<double>(PX), static_cast<double>(PY), static_cast<double>(QX),
               static_cast<double>(QY), t);
  }
  if (d2 > t) t = d2;
  if (t > RS2) return false;
  T = t;
  return true;
}

// Kernel K(u) = (1 - u) + u ln u of u = t / RS2 from ln u (LOGU): t = 0 gives 1 whatever
// LOGU, so that it needs no logarithm; t of exactly RS2 gives K(1) = 0.
inline double KERNEL_OF(double t, double u, double LOGU) {
  return t == 0.0 ? 1.0 : (1.0 - u) + u * LOGU;
}

// Kernel K(t / RS2) of the fault-lengthened squared distance t of P and Q, into K; false
// as KERNEL_DISTANCE.
inline bool KERNEL_TERM(float PX, float PY, float QX, float QY, double& K) {
  double t;
  if (!KERNEL_DISTANCE(PX, PY, QX, QY, t)) return false;
  if (t == 0.0) {
    K = 1.0;
  } else {
    const double u = t / static_cast<double>(common::RADIUS.RS2);
    K = KERNEL_OF(t, u, common::det_log(u));
  }
  return true;
}

}  // namespace surface
