#include "surface/kernel_system.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/areas.hpp"
#include "common/failure.hpp"
#include "surface/band_solve.hpp"
#include "surface/kernel_term.hpp"
#include "surface/point_box.hpp"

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

// The points in buckets of a grid whose cells are wider than RS, so that the points
// inside the box of half-width RS around a point lie in its cell and the eight cells
// around it. Only these pairs can have a non-zero entry; the entries of the others
// stay 0.0 unseen. A point with a coordinate that is not finite has no cell and is
// paired with every other point, as the box test would let it pass.
//
// The grid lives in the work buffer BW, which the solve takes over only later:
// indices are kept as doubles (exact for any point number).
struct Buckets {
  int nx = 0, ny = 0;
  double x0 = 0, y0 = 0, cx = 1, cy = 1;
  double* head = nullptr;   // head[c]: first point of cell c, 0 for none
  double* next = nullptr;   // next[j - 1]: the point after j in its cell, 0 at the end
  double* loose = nullptr;  // loose[0 .. nloose - 1]: the points without a cell
  int nloose = 0;

  static constexpr int kSide = 512;  // cells along a side at most

  int cell_x(double x) const {
    const double c = (x - x0) / cx;
    return c < 0 ? 0 : (c >= nx - 1 ? nx - 1 : static_cast<int>(c));
  }
  int cell_y(double y) const {
    const double c = (y - y0) / cy;
    return c < 0 ? 0 : (c >= ny - 1 ? ny - 1 : static_cast<int>(c));
  }

  // Cells that an extent needs, at most kSide + 1; the count is capped before it
  // becomes an integer, as the quotient may be far beyond any integer (a cell width of 1
  // stands in for one that is not a finite number).
  static int cells_along(double extent, double width) {
    const double n = extent / width;
    return n < kSide ? static_cast<int>(n) + 1 : kSide + 1;
  }

  void build(const common::PointSet& p, double RS, double* room) {
    const int NP = p.NP;
    double xmin, xmax, ymin, ymax;
    FINITE_BOX(p, NP, xmin, xmax, ymin, ymax);
    // Wider than RS by a margin that no rounding of the cell numbers can eat up.
    const double w = RS * (1.0 + 1.0e-6);
    x0 = xmin;
    y0 = ymin;
    cx = std::fmax(w, (xmax - xmin) / kSide);
    cy = std::fmax(w, (ymax - ymin) / kSide);
    if (!(cx > 0.0) || !std::isfinite(cx)) cx = 1.0;
    if (!(cy > 0.0) || !std::isfinite(cy)) cy = 1.0;
    nx = cells_along(xmax - xmin, cx);
    ny = cells_along(ymax - ymin, cy);
    if (!std::isfinite(RS) || !(RS < cx) || !(RS < cy)) nx = ny = 1;  // every pair may meet
    head = room;
    next = head + static_cast<long>(nx) * ny;
    loose = next + NP;
    nloose = 0;
    for (long c = 0; c < static_cast<long>(nx) * ny; ++c) head[c] = 0.0;
    for (int j = NP; j >= 1; --j) {
      const double x = p.X(j), y = p.Y(j);
      if (!std::isfinite(x) || !std::isfinite(y)) {
        loose[nloose++] = j;
        continue;
      }
      const long c = static_cast<long>(cell_y(y)) * nx + cell_x(x);
      next[j - 1] = head[c];
      head[c] = j;
    }
  }
  // Room needed in doubles, at most.
  static long room(int NP) { return static_cast<long>(kSide + 1) * (kSide + 1) + 2L * NP; }
};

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
  fn2.open(kFN2, RECORD_VALUES(M), true);

  Buckets grid;
  grid.build(p, common::RADIUS.RS, BW.at(1));
  double* row = AW.at(1);        // row[q - 1] = value q of the row being built
  double* reach = AW.at(M + 1);  // reach[i] = reach of row i
  int used = 0;                  // values of the previous row that may not be 0.0
  for (int i = 1; i <= NP; ++i) {
    for (int q = 0; q < used; ++q) row[q] = 0.0;
    const float XI = p.X(i), YI = p.Y(i);
    row[0] = 1.0;  // K(0) on the diagonal
    int last = 1;
    auto TERM = [&](int j) {
      double K;
      if (j <= i || !KERNEL_TERM(XI, YI, p.X(j), p.Y(j), K)) return;
      row[j - i] = K;
      if (K != 0.0 && j - i + 1 > last) last = j - i + 1;
    };
    if (!std::isfinite(XI) || !std::isfinite(YI)) {
      for (int j = i + 1; j <= NP; ++j) TERM(j);
    } else {
      const int ci = grid.cell_x(XI), cj = grid.cell_y(YI);
      for (int b = std::max(0, cj - 1); b <= std::min(grid.ny - 1, cj + 1); ++b) {
        for (int a = std::max(0, ci - 1); a <= std::min(grid.nx - 1, ci + 1); ++a) {
          for (int j = static_cast<int>(grid.head[static_cast<long>(b) * grid.nx + a]); j != 0;
               j = static_cast<int>(grid.next[j - 1])) {
            TERM(j);
          }
        }
      }
      for (int n = 0; n < grid.nloose; ++n) TERM(static_cast<int>(grid.loose[n]));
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
  if (N > 0) fn2.read(static_cast<long>(N) + 1, reach + 1, N, 1);
  // First pass: the number of 0.0 values that end each row; the band is M less the
  // smallest such count. The assembly recorded where each row's last non-zero value
  // stands; a row without that record is read in full and counted.
  int MINZ = M;
  for (int i = 1; i <= N; ++i) {
    const double v = reach[i];
    if (!(v >= 1.0 && v <= M && v == std::floor(v))) {
      fn2.read(i, a, M, 1);
      int q = M;
      while (q > 0 && a[q - 1] == 0.0) --q;
      reach[i] = q;
    }
    const int zeros = M - static_cast<int>(reach[i]);
    if (zeros < MINZ) MINZ = zeros;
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
