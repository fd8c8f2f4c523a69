#include "surface/kernel_system.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/areas.hpp"
#include "common/failure.hpp"
#include "surface/band_solve.hpp"
#include "surface/kernel_term.hpp"

namespace surface {

// Layout of "FN2". Record i (1..NP) is row i of the kernel system: as assembled, values
// 1..M are the row from its diagonal on and value M + 1 its right-hand side; once cut
// to the band, values 1..NBAND and the right-hand side in value NBAND + 1. A row is
// written only up to its last non-zero value (and its right-hand side): the rest of the
// record is never written and reads back as 0.0, so the file grows with the band, not
// with NP squared. Record NP + 1 holds the reach of every row (value i: the position of
// the last non-zero value of row i), so that the cut to the band reads each row only as
// far as it was written.
namespace {

constexpr const char* kFN2 = "FN2";

long RECORD_VALUES(int M) { return M + 1 < 3 ? 3 : static_cast<long>(M) + 1; }

using v2d = double __attribute__((vector_size(16)));
using v2f = float __attribute__((vector_size(8)));

// The first j from `from` to NP whose X(j) = X[j - 1] lies within RS of PX (|PX - X(j)|
// > RS fails it, as in the box test of a term), or NP + 1. Two points at a time: most
// points of a row lie far off in x.
int NEXT_NEAR_IN_X(const float* X, int from, int NP, double PX, double RS) {
  const v2d p = {PX, PX}, hi = {RS, RS}, lo = {-RS, -RS};
  int j = from;
  for (; j + 1 <= NP; j += 2) {
    v2f xf;
    std::memcpy(&xf, X + (j - 1), sizeof xf);
    const v2d d = p - __builtin_convertvector(xf, v2d);
    const auto out = (d > hi) | (d < lo);
    if (!(out[0] && out[1])) break;
  }
  for (; j <= NP; ++j) {
    const double d = PX - static_cast<double>(X[j - 1]);
    if (!(std::fabs(d) > RS)) return j;
  }
  return j;
}

}  // namespace

void SOLVE_COEFFICIENTS(int M, int LB, Buffer& AW, Buffer& BW, int MW, int MODE) {
  common::PointSet& p = common::POINTSET;
  common::DirectFile& fn2 = common::UNITS.FN2;
  const int NP = p.NP;
  // The row is built in one run from AW(1) on; LB, the spacing the callers allow for,
  // only has to leave room for it.
  (void)LB;
  if (M != NP || MODE != 0 || M < 0 || M > MW || MW > common::MAXW) {
    throw common::Failure(common::ERR_INTERNAL, "kernel system of " + std::to_string(M) +
                                                    " values per row for " + std::to_string(NP) +
                                                    " points");
  }
  // Rows leave most of their record unwritten, so nothing of an earlier file may show
  // through: start from an empty one.
  fn2.close(false);
  std::remove(kFN2);
  fn2.open(kFN2, RECORD_VALUES(M));

  const float* X = p.X.at(1);
  const double RS = common::RADIUS.RS;
  double* row = AW.at(1);        // row[q - 1] = value q of the row being built
  double* reach = AW.at(M + 1);  // reach[i] = reach of row i
  int used = 0;                  // values of the previous row that may not be 0.0
  for (int i = 1; i <= NP; ++i) {
    for (int q = 0; q < used; ++q) row[q] = 0.0;
    const float XI = p.X(i), YI = p.Y(i);
    row[0] = 1.0;  // K(0) on the diagonal
    int last = 1;
    for (int j = NEXT_NEAR_IN_X(X, i + 1, NP, XI, RS); j <= NP;
         j = NEXT_NEAR_IN_X(X, j + 1, NP, XI, RS)) {
      double K;
      if (!KERNEL_TERM(XI, YI, p.X(j), p.Y(j), K)) continue;
      row[j - i] = K;
      if (K != 0.0) last = j - i + 1;
    }
    const double rhs = static_cast<double>(p.Z(i));
    fn2.write(i, row, last, 1);
    fn2.write(i, &rhs, 1, static_cast<long>(M) + 1);
    used = last;
    reach[i] = last;
  }
  if (NP > 0) fn2.write(static_cast<long>(NP) + 1, reach + 1, NP, 1);

  int NBAND = 0, NROWS = 0;
  BAND_COMPACT(NP, M, AW, MW, NBAND, NROWS);
  BAND_SOLVE(NP, NROWS, p.DA, NBAND, AW, BW);
}

void BAND_COMPACT(int N, int M, Buffer& A, int MW, int& NBAND, int& NROWS) {
  common::DirectFile& fn2 = common::UNITS.FN2;
  if (N < 0 || M < 0 || N > M || M + 3 > MW || MW > common::MAXW) {
    throw common::Failure(common::ERR_INTERNAL, "band of " + std::to_string(M) + " values");
  }
  double* a = A.at(1);          // the row being read, values 1 .. M + 1
  double* reach = A.at(M + 1);  // reach[i] of row i, as the assembly recorded it
  // A row without a recorded reach is read in full.
  if (N > 0) fn2.read(static_cast<long>(N) + 1, reach + 1, N, 1);
  for (int i = 1; i <= N; ++i) {
    const double v = reach[i];
    if (!(v >= 1.0 && v <= M && v == std::floor(v))) reach[i] = M;
  }
  // First pass: the band is the largest position of a non-zero value in any row.
  int MINZ = M;
  for (int i = 1; i <= N; ++i) {
    const int R = static_cast<int>(reach[i]);
    fn2.read(i, a, R, 1);
    int q = R;
    while (q > 0 && a[q - 1] == 0.0) --q;
    reach[i] = q;
    if (M - q < MINZ) MINZ = M - q;
  }
  NBAND = M - MINZ;
  // A diagonal alone is kept two wide (and so is an empty system).
  if (NBAND < 2) NBAND = 2;
  NROWS = MW / (NBAND + 1);
  // Second pass: each record again with the band and then the right-hand side.
  for (int i = 1; i <= N; ++i) {
    const int R = static_cast<int>(reach[i]);
    fn2.read(i, a, R, 1);
    for (int q = R; q < NBAND; ++q) a[q] = 0.0;
    fn2.read(i, a + NBAND, 1, static_cast<long>(M) + 1);
    fn2.write(i, a, NBAND + 1, 1);
  }
}

}  // namespace surface
