#include "surface/surface_eval.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/areas.hpp"
#include "surface/kernel_term.hpp"
#include "surface/point_box.hpp"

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

// The sum of SURFACE_AT_SCAN before its rounding.
double SCAN_SUM(float PX, float PY) {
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
  return sum;
}

}  // namespace

void SURFACE_AT_SCAN(float PX, float PY, float& PZ) { PZ = static_cast<float>(SCAN_SUM(PX, PY)); }

namespace {

// Three buckets to the radius: the bucket side is RS / 3. Smaller buckets fit the square
// around P more closely (fewer points looked at) at the cost of more buckets per
// evaluation; between two and four to the radius the benchmark hardly tells apart.
constexpr double kBucketsPerRadius = 3.0;

// Scratch of SURFACE_AT. The marking leaves the squared distance of each point that it
// passes; the sum then gathers a run of terms whose logarithms are taken in one batch (a
// few hundred cover most evaluations in one run).
constexpr int kTermRun = 256;
struct EvalScratch {
  double D2[common::MAXPT];  // point i at D2[i - 1]; not a number where not tested
  double T[kTermRun];        // fault-lengthened squared distance
  double U[kTermRun];        // T / RS2
  double LOGU[kTermRun];     // its logarithm
  double DA[kTermRun];       // the point's coefficient, then the term
};
EvalScratch EVAL;

template <int W>
struct Lanes;
template <>
struct Lanes<2> {
  using d = double __attribute__((vector_size(16)));
  using f = float __attribute__((vector_size(8)));
};
template <>
struct Lanes<4> {
  using d = double __attribute__((vector_size(32)));
  using f = float __attribute__((vector_size(16)));
};

// U = T / RS2 for the first n entries of the run, W at a time.
template <int W>
[[gnu::always_inline]] inline void QUOTIENTS(EvalScratch& e, int n, double RS2) {
  using vd = typename Lanes<W>::d;
  vd rs2;
  for (int l = 0; l < W; ++l) rs2[l] = RS2;
  int j = 0;
  for (; j + W <= n; j += W) {
    vd t;
    std::memcpy(&t, e.T + j, sizeof t);
    const vd u = t / rs2;
    std::memcpy(e.U + j, &u, sizeof u);
  }
  for (; j < n; ++j) e.U[j] = e.T[j] / RS2;
}

// DA becomes the term DA K(U), W at a time, as KERNEL_TERM and the sum form it.
template <int W>
[[gnu::always_inline]] inline void TERMS(EvalScratch& e, int n) {
  using vd = typename Lanes<W>::d;
  vd one;
  for (int l = 0; l < W; ++l) one[l] = 1.0;
  int j = 0;
  for (; j + W <= n; j += W) {
    vd t, u, g, da;
    std::memcpy(&t, e.T + j, sizeof t);
    std::memcpy(&u, e.U + j, sizeof u);
    std::memcpy(&g, e.LOGU + j, sizeof g);
    std::memcpy(&da, e.DA + j, sizeof da);
    const vd k = t == 0.0 ? one : (1.0 - u) + u * g;
    da = da * k;
    std::memcpy(e.DA + j, &da, sizeof da);
  }
  for (; j < n; ++j) e.DA[j] = e.DA[j] * KERNEL_OF(e.T[j], e.U[j], e.LOGU[j]);
}

void QUOTIENTS_2(int n, double RS2) { QUOTIENTS<2>(EVAL, n, RS2); }
void TERMS_2(int n) { TERMS<2>(EVAL, n); }
__attribute__((target("avx2"))) void QUOTIENTS_4(int n, double RS2) {
  QUOTIENTS<4>(EVAL, n, RS2);
}
__attribute__((target("avx2"))) void TERMS_4(int n) { TERMS<4>(EVAL, n); }

// The terms of a run added to SUM in order: U = T / RS2 and DA K(U), several at a time
// by the same operations as KERNEL_TERM, the sum one by one.
void ADD_RUN(int n, double RS2, double& sum) {
  EvalScratch& e = EVAL;
  const bool four = common::det_log_four_lanes();
  if (four) {
    QUOTIENTS_4(n, RS2);
  } else {
    QUOTIENTS_2(n, RS2);
  }
  common::det_log_batch(e.U, e.LOGU, n);
  if (four) {
    TERMS_4(n);
  } else {
    TERMS_2(n);
  }
  for (int j = 0; j < n; ++j) sum += e.DA[j];
}

// Column and row of the bucket of a coordinate, clamped to the grid. Both are
// non-decreasing functions of the coordinate, which is what makes the search of an
// evaluation find every point that its box test can pass.
inline int BUCKET_OF(double v, double LO, double H, int N) {
  const double q = (v - LO) / H;
  if (!(q >= 0.0)) return 0;
  if (q >= static_cast<double>(N)) return N - 1;
  return static_cast<int>(q);
}

// A position that SURFACE_AT compares on every evaluation: point k as indexed.
void ADD_CHECKED_POINT(common::PointIndex& ix, int& n, int k) {
  const common::PointSet& p = common::POINTSET;
  ++n;
  ix.KS(n) = k;
  ix.XKS(n) = p.X(k);
  ix.YKS(n) = p.Y(k);
}

// Equal values, or both not a number.
inline bool SAME(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

[[noreturn]] void STALE_INDEX(int k) {
  std::fprintf(stderr,
               "SURFACE_AT: point %d moved since the points were indexed; call "
               "surface::INDEX_POINTS() after every change of X, Y, NP or RS\n",
               k);
  std::abort();
}

// True when the index can serve an evaluation at (PX, PY): it was built for the
// points, NP and RS as they stand and P is finite. A change of NP or RS leaves it
// unused (the full scan answers); a moved point is a fault of the caller, which debug
// builds stop at and others answer by the full scan from then on.
bool INDEX_SERVES(float PX, float PY) {
  common::PointIndex& ix = common::PINDEX;
  const common::PointSet& p = common::POINTSET;
  if (ix.VALID != 1 || ix.NPI != p.NP || !(ix.RSI == common::RADIUS.RS)) return false;
  if (!std::isfinite(PX) || !std::isfinite(PY)) return false;
  for (int n = 1; n <= common::PointIndex::NKS; ++n) {
    const int k = ix.KS(n);
    if (!SAME(p.X(k), ix.XKS(n)) || !SAME(p.Y(k), ix.YKS(n))) {
      if constexpr (common::kIndexChecks) STALE_INDEX(k);
      ix.VALID = 0;
      return false;
    }
  }
  if constexpr (common::kIndexChecks) {
    // Up to 4096 further points on each call, in turn, so that every point is
    // compared again after NP / 4096 evaluations (on every evaluation for fewer).
    const int NP = p.NP;
    int k = ix.NEXTCHECK;
    for (int n = 0; n < 4096 && n < NP; ++n) {
      if (k >= NP) k = 0;
      ++k;
      const int i = ix.LIST(k);
      if (!SAME(p.X(i), ix.XL(k)) || !SAME(p.Y(i), ix.YL(k))) STALE_INDEX(i);
    }
    ix.NEXTCHECK = k;
  }
  return true;
}

}  // namespace

void INDEX_POINTS() {
  common::PointIndex& ix = common::PINDEX;
  const common::PointSet& p = common::POINTSET;
  const int NP = p.NP;
  const double RS = common::RADIUS.RS;
  ix.VALID = 0;
  // Without points there is nothing to index; with a radius that is not a finite
  // number of at least 0 the box test passes every point or none, and the scan is as
  // fast as any index.
  if (NP < 1 || NP > common::MAXPT || !std::isfinite(RS) || !(RS >= 0.0)) return;

  double xmin, xmax, ymin, ymax;
  FINITE_BOX(p, NP, xmin, xmax, ymin, ymax);
  const double ex = xmax - xmin, ey = ymax - ymin;

  // Buckets of about a third of the radius, as many as the points call for at most (and
  // within the capacity): a radius small against the spread gets larger buckets
  // instead of a larger grid.
  const long cap = std::min<long>(common::MAXBK, std::max<long>(16, 4L * NP));
  double H = std::fmax(RS / kBucketsPerRadius, std::fmax(ex, ey) / static_cast<double>(cap));
  if (!(H > 0.0)) H = 1.0;  // every point at one place and a radius of 0
  long NBX = 0, NBY = 0;
  for (;;) {
    // Both quotients are at most cap here, so the counts fit.
    NBX = static_cast<long>(ex / H) + 1;
    NBY = static_cast<long>(ey / H) + 1;
    if (NBX * NBY <= cap) break;
    H *= 1.5;
  }
  ix.NBX = static_cast<int>(NBX);
  ix.NBY = static_cast<int>(NBY);
  ix.XLO = xmin;
  ix.YLO = ymin;
  ix.H = H;

  // Counting sort of the points by bucket, stable, so that every bucket lists its
  // points in increasing number.
  const int NB = ix.NBX * ix.NBY;  // the buckets of the grid; NB + 1 the loose points
  auto bucket = [&](int i) {
    const double x = p.X(i), y = p.Y(i);
    if (!std::isfinite(x) || !std::isfinite(y)) return NB + 1;
    return BUCKET_OF(y, ix.YLO, H, ix.NBY) * ix.NBX + BUCKET_OF(x, ix.XLO, H, ix.NBX) + 1;
  };
  for (int b = 1; b <= NB + 2; ++b) ix.FIRST(b) = 0;
  for (int i = 1; i <= NP; ++i) ++ix.FIRST(bucket(i) + 1);
  ix.FIRST(1) = 1;
  for (int b = 1; b <= NB + 1; ++b) ix.FIRST(b + 1) += ix.FIRST(b);
  for (int i = 1; i <= NP; ++i) {
    const int k = ix.FIRST(bucket(i))++;
    ix.LIST(k) = i;
    ix.XL(k) = p.X(i);
    ix.YL(k) = p.Y(i);
  }
  for (int b = NB + 1; b >= 2; --b) ix.FIRST(b) = ix.FIRST(b - 1);
  ix.FIRST(1) = 1;

  // The points that every evaluation compares: those nearest the axes, which any shift
  // of all points that changes a point at all changes first, and eight spread over the
  // numbers, which a reordering moves.
  int n = 0, kx = 1, ky = 1;
  for (int i = 2; i <= NP; ++i) {
    if (std::fabs(p.X(i)) < std::fabs(p.X(kx)) || std::isnan(p.X(kx))) kx = i;
    if (std::fabs(p.Y(i)) < std::fabs(p.Y(ky)) || std::isnan(p.Y(ky))) ky = i;
  }
  ADD_CHECKED_POINT(ix, n, kx);
  ADD_CHECKED_POINT(ix, n, ky);
  while (n < common::PointIndex::NKS) {
    const long step = common::PointIndex::NKS - 3;
    ADD_CHECKED_POINT(ix, n, static_cast<int>(1 + (NP - 1L) * (n - 2) / step));
  }
  ix.NEXTCHECK = 0;
  ix.NPI = NP;
  ix.RSI = common::RADIUS.RS;
  ix.VALID = 1;
}

bool POINTS_INDEXED() {
  const common::PointIndex& ix = common::PINDEX;
  return ix.VALID == 1 && ix.NPI == common::POINTSET.NP && ix.RSI == common::RADIUS.RS;
}

void SURFACE_AT(float PX, float PY, float& PZ) { PZ = static_cast<float>(SURFACE_SUM_AT(PX, PY)); }

namespace {

// The terms of every point in turn into runs, without faults: the tests of
// KERNEL_DISTANCE on W points at a time without branches (which points pass is hard to
// foresee), each term stored and kept only when it passes. Full runs are added to SUM;
// returns the length of the last run.
template <int W>
[[gnu::always_inline]] inline int ALL_TERMS(double px, double py, double RS, double RS2,
                                            double& sum) {
  using vd = typename Lanes<W>::d;
  using vf = typename Lanes<W>::f;
  const common::PointSet& p = common::POINTSET;
  EvalScratch& e = EVAL;
  const float* X = p.X.at(1);
  const float* Y = p.Y.at(1);
  const double* DA = p.DA.at(1);
  const int NP = p.NP;
  vd zero;
  for (int l = 0; l < W; ++l) zero[l] = 0.0;
  int n = 0;
  int k = 0;
  for (; k + W <= NP; k += W) {
    if (n > kTermRun - W) {
      ADD_RUN(n, RS2, sum);
      n = 0;
    }
    vf xf, yf;
    std::memcpy(&xf, X + k, sizeof xf);
    std::memcpy(&yf, Y + k, sizeof yf);
    const vd dx = px - __builtin_convertvector(xf, vd);
    const vd dy = py - __builtin_convertvector(yf, vd);
    const vd d2 = dx * dx + dy * dy;
    const vd t = d2 > 0.0 ? d2 : zero;  // t = 0, then t = d2 when d2 > t
    // |dx| > RS as dx > RS or dx < -RS: neither holds for a difference that is not a
    // number, as for the absolute value.
    const auto out =
        (dx > RS) | (dx < -RS) | (dy > RS) | (dy < -RS) | (d2 > RS2) | (t > RS2);
    for (int l = 0; l < W; ++l) {
      e.T[n] = t[l];
      e.DA[n] = DA[k + l];
      n += out[l] == 0;
    }
  }
  for (; k < NP; ++k) {
    if (n == kTermRun) {
      ADD_RUN(n, RS2, sum);
      n = 0;
    }
    const double dx = px - static_cast<double>(X[k]);
    const double dy = py - static_cast<double>(Y[k]);
    const double d2 = dx * dx + dy * dy;
    const double t = d2 > 0.0 ? d2 : 0.0;
    const bool in = !(std::fabs(dx) > RS) & !(std::fabs(dy) > RS) & !(d2 > RS2) & !(t > RS2);
    e.T[n] = t;
    e.DA[n] = DA[k];
    n += in;
  }
  return n;
}

int ALL_TERMS_2(double px, double py, double RS, double RS2, double& sum) {
  return ALL_TERMS<2>(px, py, RS, RS2, sum);
}
__attribute__((target("avx2"))) int ALL_TERMS_4(double px, double py, double RS, double RS2,
                                                double& sum) {
  return ALL_TERMS<4>(px, py, RS, RS2, sum);
}

// The sum of the terms of every point in turn, each as KERNEL_TERM forms it.
double EVERY_POINT_SUM(float PX, float PY) {
  const common::PointSet& p = common::POINTSET;
  EvalScratch& e = EVAL;
  const double RS = common::RADIUS.RS;
  const double RS2 = common::RADIUS.RS2;
  const double px = PX, py = PY;
  const int NP = p.NP;
  double sum = static_cast<double>(p.ZMEAN);
  int n = 0;
  if (common::FAULTSET.NF != 0) {
    for (int i = 1; i <= NP; ++i) {
      double t;
      if (!KERNEL_DISTANCE(PX, PY, p.X(i), p.Y(i), t)) continue;
      e.T[n] = t;
      e.DA[n] = p.DA(i);
      if (++n == kTermRun) {
        ADD_RUN(n, RS2, sum);
        n = 0;
      }
    }
  } else if (common::det_log_four_lanes()) {
    n = ALL_TERMS_4(px, py, RS, RS2, sum);
  } else {
    n = ALL_TERMS_2(px, py, RS, RS2, sum);
  }
  ADD_RUN(n, RS2, sum);
  return sum;
}

}  // namespace

double SURFACE_SUM_AT(float PX, float PY) {
  if (!INDEX_SERVES(PX, PY)) return SCAN_SUM(PX, PY);
  common::PointIndex& ix = common::PINDEX;
  const common::PointSet& p = common::POINTSET;
  const double RS = common::RADIUS.RS;
  const double RS2 = common::RADIUS.RS2;
  const double px = PX, py = PY;

  // The buckets that can hold a point of the box of half-width RS around P. A point
  // passes the box test only when its exact difference from P is within RS (1 + 2^-52);
  // the bounds below lie beyond that by far more than their own rounding, and the
  // buckets of the bounds, by the same rule as the points', enclose the points'.
  const double sx = (std::fabs(px) + RS) * 0x1p-40, sy = (std::fabs(py) + RS) * 0x1p-40;
  const int c0 = BUCKET_OF((px - RS) - sx, ix.XLO, ix.H, ix.NBX);
  const int c1 = BUCKET_OF((px + RS) + sx, ix.XLO, ix.H, ix.NBX);
  const int r0 = BUCKET_OF((py - RS) - sy, ix.YLO, ix.H, ix.NBY);
  const int r1 = BUCKET_OF((py + RS) + sy, ix.YLO, ix.H, ix.NBY);

  // When these buckets hold most of the points, every point is taken in turn: cheaper
  // than marking them and gathering the marks.
  const int NB = ix.NBX * ix.NBY;
  long candidates = ix.FIRST(NB + 2) - ix.FIRST(NB + 1);
  for (int r = r0; r <= r1; ++r) {
    candidates += ix.FIRST(r * ix.NBX + c1 + 2) - ix.FIRST(r * ix.NBX + c0 + 1);
  }
  if (2 * candidates >= p.NP) return EVERY_POINT_SUM(PX, PY);

  // Mark the points of these buckets that lie within the radius, by the same test as
  // the sum's own, and keep their squared distances (the marks follow the bucket order,
  // the sum the point order). A word of MARK holds 64 points, a bit of MARKW stands for
  // a word of MARK that has a mark; up to 4096 points, the one word of MARKW is kept in
  // a register (SW) instead, which spares a chain of stores to one place.
  EvalScratch& e = EVAL;
  std::uint64_t* MARK = ix.MARK.at(0);
  std::uint64_t* MARKW = ix.MARKW.at(0);
  const int NP = p.NP;
  const int nwords = (NP + 63) >> 6;
  const bool wide = nwords > 64;
  std::uint64_t SW = 0;
  auto mark = [&](int i, bool in) {
    const int w = i >> 6;
    MARK[w] |= static_cast<std::uint64_t>(in) << (i & 63);
    const std::uint64_t bit = static_cast<std::uint64_t>(in) << (w & 63);
    if (wide) {
      MARKW[w >> 6] |= bit;
    } else {
      SW |= bit;
    }
  };
  const int* LIST = ix.LIST.at(1) - 1;
  const float* XL = ix.XL.at(1) - 1;
  const float* YL = ix.YL.at(1) - 1;
  for (int r = r0; r <= r1; ++r) {
    const int kb = ix.FIRST(r * ix.NBX + c0 + 1), ke = ix.FIRST(r * ix.NBX + c1 + 2);
    for (int k = kb; k < ke; ++k) {
      const double dx = px - static_cast<double>(XL[k]);
      const double dy = py - static_cast<double>(YL[k]);
      const double d2 = dx * dx + dy * dy;
      // The tests of KERNEL_DISTANCE without branches: which points pass is hard to
      // foresee.
      const bool in = !(std::fabs(dx) > RS) & !(std::fabs(dy) > RS) & !(d2 > RS2);
      const int i = LIST[k] - 1;
      e.D2[i] = d2;
      mark(i, in);
    }
  }
  // The points with a coordinate that is not a number or infinite take the whole test.
  for (int k = ix.FIRST(NB + 1); k < ix.FIRST(NB + 2); ++k) {
    const int i = LIST[k] - 1;
    e.D2[i] = NAN;
    mark(i, true);
  }

  // The sum over the marked points in increasing number, each term as the scan forms it.
  // The distances of a run of terms are gathered first, then the run is summed (its
  // logarithms, the costly part, in one batch).
  double sum = static_cast<double>(p.ZMEAN);
  const bool faults = common::FAULTSET.NF != 0;
  int n = 0;
  const int nsw = wide ? (nwords + 63) >> 6 : 1;
  for (int s = 0; s < nsw; ++s) {
    std::uint64_t ws = SW;
    if (wide) {
      ws = MARKW[s];
      MARKW[s] = 0;
    }
    for (; ws != 0; ws &= ws - 1) {
      const int w = (s << 6) + std::countr_zero(ws);
      for (std::uint64_t bits = MARK[w]; bits != 0; bits &= bits - 1) {
        const int i = (w << 6) + std::countr_zero(bits) + 1;
        const double d2 = e.D2[i - 1];
        double t;
        if (std::isnan(d2)) {
          if (!KERNEL_DISTANCE(PX, PY, p.X(i), p.Y(i), t)) continue;
        } else {
          // What KERNEL_DISTANCE does after its first tests, which the marking made.
          t = 0.0;
          if (faults) {
            FAULT_PATH(px, py, static_cast<double>(p.X(i)), static_cast<double>(p.Y(i)), t);
          }
          if (d2 > t) t = d2;
          if (t > RS2) continue;
        }
        e.T[n] = t;
        e.DA[n] = p.DA(i);
        if (++n == kTermRun) {
          ADD_RUN(n, RS2, sum);
          n = 0;
        }
      }
      MARK[w] = 0;
    }
  }
  ADD_RUN(n, RS2, sum);
  return sum;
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
