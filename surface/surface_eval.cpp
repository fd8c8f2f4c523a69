#include "surface/surface_eval.hpp"

#include <cmath>
#include <cstring>

#include "common/areas.hpp"
#include "surface/kernel_term.hpp"

namespace surface {

namespace {

using v4f = float __attribute__((vector_size(16)));
using v4i = int __attribute__((vector_size(16)));

// True when points j .. j + 15 (X[j - 1] ..) all lie farther than RS from PX in x, so
// that the box test leaves each of them out. Decided on the single precision
// differences against RSF, a bound a little above RS that their rounding cannot cross;
// a difference that is not a number never counts as far.
inline bool ALL_FAR_IN_X(const float* X, int j, float PX, float RSF) {
  const v4f p = {PX, PX, PX, PX}, hi = {RSF, RSF, RSF, RSF}, lo = -hi;
  v4i far = {-1, -1, -1, -1};
  for (int q = 0; q < 16; q += 4) {
    v4f x;
    std::memcpy(&x, X + (j - 1 + q), sizeof x);
    const v4f d = p - x;
    far &= (d > hi) | (d < lo);
  }
  return (far[0] & far[1] & far[2] & far[3]) != 0;
}

}  // namespace

void SURFACE_AT(float PX, float PY, float& PZ) {
  const common::PointSet& p = common::POINTSET;
  double sum = static_cast<double>(p.ZMEAN);
  const int NP = p.NP;
  // Most points lie far off in x; they are passed over sixteen at a time. The others
  // are summed in index order, as if every point were tested in turn.
  const float* X = p.X.at(1);
  const float RSF =
      std::nextafter(static_cast<float>(common::RADIUS.RS * (1.0 + 1.0e-6)), INFINITY);
  int i = 1;
  for (; i + 15 <= NP; i += 16) {
    if (ALL_FAR_IN_X(X, i, PX, RSF)) continue;
    for (int k = i; k < i + 16; ++k) {
      double K;
      if (KERNEL_TERM(PX, PY, p.X(k), p.Y(k), K)) sum += p.DA(k) * K;
    }
  }
  for (; i <= NP; ++i) {
    double K;
    if (KERNEL_TERM(PX, PY, p.X(i), p.Y(i), K)) sum += p.DA(i) * K;
  }
  PZ = static_cast<float>(sum);
}

namespace {

// Largest number of times one fault vertex is moved off PQ within a crossing count. A
// move takes the vertex off PQ by a hundredth of its segment, so one move is enough;
// the cap only stops a degenerate segment whose move rounds away to nothing.
constexpr int kMaxVertexMoves = 64;

// Number of times the segment PQ crosses fault k (first..last are its vertex indices).
int CROSSINGS(double PX, double PY, double QX, double QY, int first, int last) {
  const common::FaultSet& f = common::FAULTSET;
  int count = 0;
  float AX = f.XF(first), AY = f.YF(first);
  for (int j = first; j <= last - 1; ++j) {
    double BX = f.XF(j + 1), BY = f.YF(j + 1);
    const double ax = AX, ay = AY;
    // The segment's box lies wholly to one side of PQ's box: no crossing.
    const bool apart =
        (PX < ax && PX < BX && QX < ax && QX < BX) || (PX > ax && PX > BX && QX > ax && QX > BX) ||
        (PY < ay && PY < BY && QY < ay && QY < BY) || (PY > ay && PY > BY && QY > ay && QY > BY);
    if (!apart) {
      for (int moves = 0;; ++moves) {
        const double SX = BX - ax, SY = BY - ay;
        const double CQ = SX * (QY - ay) - SY * (QX - ax);
        const double CP = SX * (PY - ay) - SY * (PX - ax);
        // P and Q strictly on one side of the line AB, or both on it.
        if ((CQ < 0.0 && CP < 0.0) || (CQ > 0.0 && CP > 0.0) || (CQ == 0.0 && CP == 0.0)) break;
        const double DEN = SX * (PY - QY) - (PX - QX) * SY;
        if (std::fabs(DEN) < 1.0e-12) break;
        const double s = (SX * (ay - QY) - SY * (ax - QX)) / DEN;                // along QP, 0 at Q
        const double u = ((PX - QX) * (ay - QY) - (PY - QY) * (ax - QX)) / DEN;  // along AB
        if (!(s >= 0.0 && s <= 1.0 && u >= 0.0 && u <= 1.0)) break;
        if (std::fabs(u - 1.0) > 1.0e-12 || moves >= kMaxVertexMoves) {
          ++count;
          break;
        }
        // PQ passes through B: move B off PQ by a hundredth of AB, at right angles to
        // PQ, to the left as seen from B towards R, the end of PQ farther from B.
        const double RX = s < 0.5 ? PX : QX;
        const double RY = s < 0.5 ? PY : QY;
        const double WX = RX - BX, WY = RY - BY;
        const float bx = static_cast<float>(BX), by = static_cast<float>(BY);
        const float abx = bx - AX, aby = by - AY;
        const float H = 0.01f * std::sqrt(abx * abx + aby * aby);
        const double WL = std::sqrt(WX * WX + WY * WY);
        BX = BX + static_cast<double>(H) * (-WY) / WL;
        BY = BY + static_cast<double>(H) * WX / WL;
      }
    }
    // The next segment starts at B as it stands here, in single precision.
    AX = static_cast<float>(BX);
    AY = static_cast<float>(BY);
  }
  return count;
}

}  // namespace

void FAULT_PATH(double PX, double PY, double QX, double QY, double& T) {
  const common::FaultSet& f = common::FAULTSET;
  const common::FaultWeights& w = common::FWA;
  common::FaultPen& pen = common::FAULTPEN;
  if (f.NF == 0) return;
  if (PX == QX && PY == QY) return;
  const double D = std::sqrt((PX - QX) * (PX - QX) + (PY - QY) * (PY - QY));
  const float D2 = static_cast<float>(D * D);
  int npen = 0;
  for (int k = 1; k <= f.NF; ++k) {
    const int first = f.NVC(k - 1) + 1;
    const int last = f.NVC(k);
    if (w.FW(k) == 0.0f || last - first + 1 < 2) continue;
    if (CROSSINGS(PX, PY, QX, QY, first, last) % 2 == 0) continue;
    // The fault separates P and Q: the way around one of its ends, or a blend of both.
    const double F1X = f.XF(first), F1Y = f.YF(first);
    const double FLX = f.XF(last), FLY = f.YF(last);
    const double dA = f.IFA(k) == 1
                          ? 1.0e10
                          : std::sqrt((PX - F1X) * (PX - F1X) + (PY - F1Y) * (PY - F1Y)) +
                                std::sqrt((F1X - QX) * (F1X - QX) + (F1Y - QY) * (F1Y - QY));
    const double dB = f.IFB(k) == 1
                          ? 1.0e10
                          : std::sqrt((PX - FLX) * (PX - FLX) + (PY - FLY) * (PY - FLY)) +
                                std::sqrt((FLX - QX) * (FLX - QX) + (FLY - QY) * (FLY - QY));
    double L;
    if (f.IFA(k) == 1 || f.IFB(k) == 1) {
      L = dA < dB ? dA : dB;
    } else {
      // Each detour weighted by the other's excess over D: the shorter one dominates.
      const double W = dA + dB - 2.0 * D;
      double a = 0.5, b = 0.5;
      if (W != 0.0) {
        a = (dA - D) / W;
        b = (dB - D) / W;
      }
      L = a * dB + b * dA;
    }
    ++npen;
    pen.FPEN(npen) =
        static_cast<float>((L * L - static_cast<double>(D2)) * static_cast<double>(w.FW(k)));
  }
  if (npen == 0) return;
  float SUM = 0.0f;
  for (int n = 1; n <= npen; ++n) SUM = SUM + pen.FPEN(n);
  const float TP = D2 + SUM;
  if (static_cast<double>(TP) > T) T = TP;
}

}  // namespace surface
