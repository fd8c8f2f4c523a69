#include "surface/band_solve.hpp"

#include <cmath>
#include <cstring>
#include <string>

#include "common/areas.hpp"
#include "common/failure.hpp"

namespace surface {

// Buffer layout. A buffer row holds the band of one matrix row, A(r, c) = a(g, g + c - 1),
// with its rows one after the other, NBAND + 1 values apart, so that a row's band is
// contiguous: the update of a target row by a pivot row is one run over both. Value
// NBAND + 1 of a buffer row carries the right-hand side to and from the file; while
// the row is in memory its right-hand side is B(r). B(NROWS + r) holds the reach of
// buffer row r (the position of its last non-zero value) while it serves as a pivot.
//
// Order of operations. Each target value receives the updates of the pivot rows in
// ascending order of the pivot, exactly as eliminating one pivot row after the other
// gives them, so the result is the same to the last bit. Within that order the loops
// run over tiles of target rows and of pivot rows (so that the pivot rows stay in the
// cache), and a pass over a target row takes several pivot rows at once: eight for one
// target row, or four for two consecutive target rows, which share the pivot values.
//
// Zeros. Values of the band are never -0.0 (kernel values and zeros are +0.0, and a
// difference is -0.0 only when its first operand is), so subtracting f * 0.0, with f
// finite, leaves a value as it is: an update runs over the zeros of a pivot row without
// testing them, and a multiplier of 0.0 stands for a pivot that does not reach a row.
// A pivot row with a value that is not finite fails in the back substitution in any
// case, so running over such a value changes no result that is handed on.
namespace {

using v2d = double __attribute__((vector_size(16)));

inline v2d LOAD2(const double* p) {
  v2d v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void STORE2(double* p, v2d v) { std::memcpy(p, &v, sizeof v); }

// One pivot row's part in the update of a target row: its values from the target's
// position on, the multiplier and the number of values up to the pivot's reach.
struct PivotPart {
  const double* row;
  double f;
  int len;
};

// t(x) = t(x) - f * row(x) for x = from .. to - 1.
inline void AXPY(double* __restrict t, const double* __restrict row, double f, int from, int to) {
  const v2d fv = {f, f};
  int x = from;
  for (; x + 2 <= to; x += 2) STORE2(t + x, LOAD2(t + x) - fv * LOAD2(row + x));
  for (; x < to; ++x) t[x] = t[x] - f * row[x];
}

// Pivots whose updates of one target row are applied in one pass over the row.
constexpr int kGroup = 8;

// Applies n (1 to kGroup) pivot parts to the target row t in the order given.
void APPLY(double* __restrict t, const PivotPart* pv, int n) {
  int common = pv[0].len;
  for (int j = 1; j < n; ++j) common = pv[j].len < common ? pv[j].len : common;
  if (n == kGroup) {
    const double* p[kGroup];
    v2d g[kGroup];
    for (int j = 0; j < kGroup; ++j) {
      p[j] = pv[j].row;
      g[j] = v2d{pv[j].f, pv[j].f};
    }
    int x = 0;
    for (; x + 2 <= common; x += 2) {
      v2d v = LOAD2(t + x);
#pragma GCC unroll 8
      for (int j = 0; j < kGroup; ++j) v = v - g[j] * LOAD2(p[j] + x);
      STORE2(t + x, v);
    }
    for (; x < common; ++x) {
      double v = t[x];
      for (int j = 0; j < kGroup; ++j) v = v - pv[j].f * p[j][x];
      t[x] = v;
    }
  } else {
    for (int j = 0; j < n; ++j) AXPY(t, pv[j].row, pv[j].f, 0, common);
  }
  // Beyond the shortest part, each pivot in turn: every value still gets them in order.
  for (int j = 0; j < n; ++j) AXPY(t, pv[j].row, pv[j].f, common, pv[j].len);
}

// One pivot row's part in the update of two consecutive target rows r and r + 1: its
// values from column r on, the multipliers for the two rows (0.0 where the pivot does
// not reach a row) and the number of values up to the pivot's reach.
struct PivotPair {
  const double* row;
  double f0, f1;
  int len;
};

// Applies n (1 to 4) pivot parts to the target rows u (row r from its diagonal) and w
// (row r + 1 from its diagonal), in the order given. Pivot value x serves u(x) and
// w(x - 1), which share its column, so each pivot value is loaded once for both rows.
// A multiplier of 0.0 leaves the row as it is (see above), so a pivot that reaches
// only one of the rows runs over both.
void APPLY2(double* __restrict u, double* __restrict w, const PivotPair* pv, int n) {
  int common = pv[0].len;
  for (int j = 1; j < n; ++j) common = pv[j].len < common ? pv[j].len : common;
  // Column r: row r alone.
  for (int j = 0; j < n; ++j) u[0] = u[0] - pv[j].f0 * pv[j].row[0];
  int x = 1;
  if (n == 4) {
    const double* __restrict p0 = pv[0].row;
    const double* __restrict p1 = pv[1].row;
    const double* __restrict p2 = pv[2].row;
    const double* __restrict p3 = pv[3].row;
    const v2d a0 = {pv[0].f0, pv[0].f0}, a1 = {pv[1].f0, pv[1].f0};
    const v2d a2 = {pv[2].f0, pv[2].f0}, a3 = {pv[3].f0, pv[3].f0};
    const v2d c0 = {pv[0].f1, pv[0].f1}, c1 = {pv[1].f1, pv[1].f1};
    const v2d c2 = {pv[2].f1, pv[2].f1}, c3 = {pv[3].f1, pv[3].f1};
    for (; x + 2 <= common; x += 2) {
      v2d vu = LOAD2(u + x), vw = LOAD2(w + (x - 1));
      v2d q = LOAD2(p0 + x);
      vu = vu - a0 * q;
      vw = vw - c0 * q;
      q = LOAD2(p1 + x);
      vu = vu - a1 * q;
      vw = vw - c1 * q;
      q = LOAD2(p2 + x);
      vu = vu - a2 * q;
      vw = vw - c2 * q;
      q = LOAD2(p3 + x);
      vu = vu - a3 * q;
      vw = vw - c3 * q;
      STORE2(u + x, vu);
      STORE2(w + (x - 1), vw);
    }
  }
  // What the four-pivot pass leaves, and beyond the shortest part: each pivot in turn.
  for (int j = 0; j < n; ++j) {
    const int end = n == 4 ? common : pv[j].len;
    AXPY(u, pv[j].row, pv[j].f0, x, end);
    AXPY(w - 1, pv[j].row, pv[j].f1, x, end);
  }
  if (n == 4) {
    for (int j = 0; j < n; ++j) {
      AXPY(u, pv[j].row, pv[j].f0, common, pv[j].len);
      AXPY(w - 1, pv[j].row, pv[j].f1, common, pv[j].len);
    }
  }
}

// Position of the last non-zero value of a band row (at least 1).
int REACH_OF(const double* row, int NBAND) {
  int q = NBAND;
  while (q > 1 && row[q - 1] == 0.0) --q;
  return q;
}

// The failure of a pivot: `row` is the buffer row, found again by BAND_SOLVE.
[[noreturn]] void SINGULAR(const char* what, long row) {
  throw common::Failure(common::ERR_SINGULAR, what, {}, row);
}

}  // namespace

void ELIMINATE_BLOCK(int NROWS, int PART, int NBAND, Buffer& A, Buffer& B, int NR) {
  const int HALF = NROWS / 2;
  const long LD = static_cast<long>(NBAND) + 1;
  double* const a = A.at(1);
  double* const b = B.at(1);          // b[r - 1] = B(r)
  double* const reach = B.at(NROWS);  // reach[r] = B(NROWS + r)
  auto ROW = [a, LD](int r) { return a + (r - 1) * LD; };

  // Targets r0..r1; pivot k reaches target r at band position c = r - k + 1 + off.
  int r0, r1, off;
  if (PART == 0) {
    r0 = 1;
    r1 = NR;
    off = 0;
  } else {
    r0 = HALF + 1;
    r1 = HALF + NR;
    off = (PART - 1) * HALF;
    for (int k = 1; k <= HALF; ++k) reach[k] = REACH_OF(ROW(k), NBAND);
  }

  // Pivots klo..khi (final rows, ascending) applied to target r.
  auto UPDATE = [&](int r, int klo, int khi) {
    PivotPart group[kGroup];
    double* const t = ROW(r);
    double br = b[r - 1];
    int n = 0;
    for (int k = klo; k <= khi; ++k) {
      const int c = r - k + 1 + off;
      const double* const pk = ROW(k);
      const double v = pk[c - 1];
      if (v == 0.0) continue;
      const double f = v / pk[0];
      if (!std::isfinite(f)) SINGULAR("multiplier out of range", k);
      br = br - f * b[k - 1];
      group[n++] = PivotPart{pk + (c - 1), f, static_cast<int>(reach[k]) - c + 1};
      if (n == kGroup) {
        APPLY(t, group, kGroup);
        n = 0;
      }
    }
    if (n > 0) APPLY(t, group, n);
    b[r - 1] = br;
  };

  // Pivots klo..khi (final rows, ascending) applied to targets r and r + 1.
  auto UPDATE2 = [&](int r, int klo, int khi) {
    PivotPair group[4];
    double* const u = ROW(r);
    double* const w = ROW(r + 1);
    double b0 = b[r - 1], b1 = b[r];
    int n = 0;
    for (int k = klo; k <= khi; ++k) {
      const int c = r - k + 1 + off;  // band position of row r in pivot row k
      const double* const pk = ROW(k);
      const double v0 = pk[c - 1];
      const double v1 = c + 1 <= NBAND ? pk[c] : 0.0;
      if (v0 == 0.0 && v1 == 0.0) continue;
      double f0 = 0.0, f1 = 0.0;
      if (v0 != 0.0) {
        f0 = v0 / pk[0];
        if (!std::isfinite(f0)) SINGULAR("multiplier out of range", k);
        b0 = b0 - f0 * b[k - 1];
      }
      if (v1 != 0.0) {
        f1 = v1 / pk[0];
        if (!std::isfinite(f1)) SINGULAR("multiplier out of range", k);
        b1 = b1 - f1 * b[k - 1];
      }
      group[n++] = PivotPair{pk + (c - 1), f0, f1, static_cast<int>(reach[k]) - c + 1};
      if (n == 4) {
        APPLY2(u, w, group, 4);
        n = 0;
      }
    }
    if (n > 0) APPLY2(u, w, group, n);
    b[r - 1] = b0;
    b[r] = b1;
  };

  // Tiles of targets and of pivots, so that the pivot rows of a tile are reused from
  // the cache by every target of the tile. A target takes the pivot tiles in ascending
  // order, so its values still receive every update in ascending order of the pivot.
  constexpr int TT = 32, PT = 32;
  for (int t0 = r0; t0 <= r1; t0 += TT) {
    const int t1 = t0 + TT - 1 < r1 ? t0 + TT - 1 : r1;
    // Pivots that are final before the tile: all of them with PART > 0, those before
    // the tile with PART = 0.
    const int pend = PART == 0 ? t0 - 1 : HALF;
    const int pbeg = t0 + off - NBAND + 1 > 1 ? t0 + off - NBAND + 1 : 1;
    for (int p0 = pbeg; p0 <= pend; p0 += PT) {
      const int p1 = p0 + PT - 1 < pend ? p0 + PT - 1 : pend;
      for (int r = t0; r <= t1; r += 2) {
        const int klo = r + off - NBAND + 1 > p0 ? r + off - NBAND + 1 : p0;
        if (klo > p1) continue;
        if (r < t1) {
          UPDATE2(r, klo, p1);
        } else {
          UPDATE(r, klo, p1);
        }
      }
    }
    if (PART != 0) continue;
    // Within the tile, row by row: each row is final once the rows before it are.
    for (int r = t0; r <= t1; ++r) {
      const int klo = r - NBAND + 1 > t0 ? r - NBAND + 1 : t0;
      if (klo <= r - 1) UPDATE(r, klo, r - 1);
      double* const t = ROW(r);
      if (t[0] == 0.0) SINGULAR("zero pivot", r);
      if (!std::isfinite(t[0])) SINGULAR("pivot not finite", r);
      reach[r] = REACH_OF(t, NBAND);
    }
  }
}

void BAND_SOLVE(int N, int NROWS, common::Array1<double, common::MAXPT>& DA, int NBAND, Buffer& A,
                Buffer& B) {
  common::DirectFile& fn2 = common::UNITS.FN2;
  if (N <= 0) return;
  if (NBAND < 2 || NROWS < 2 || static_cast<long>(NROWS) * (NBAND + 1) > common::MAXW ||
      N > common::MAXPT) {
    throw common::Failure(common::ERR_INTERNAL, "band of " + std::to_string(NBAND) + " in " +
                                                    std::to_string(NROWS) + " buffer rows");
  }
  const int HALF = NROWS / 2;
  const int NBLK = (N + HALF - 1) / HALF;
  const int LOOK = (NBAND - 1 + HALF - 1) / HALF;
  const long LD = static_cast<long>(NBAND) + 1;
  double* const a = A.at(1);
  auto ROW = [a, LD](int r) { return a + (r - 1) * LD; };
  auto READ_ROW = [&](long rec, int r) {
    fn2.read(rec, ROW(r), NBAND + 1, 1);
    B(r) = ROW(r)[NBAND];
  };
  auto WRITE_ROW = [&](long rec, int r) {
    ROW(r)[NBAND] = B(r);
    fn2.write(rec, ROW(r), NBAND + 1, 1);
  };
  auto ROWS_OF = [&](int blk) { return blk < NBLK ? HALF : N - (NBLK - 1) * HALF; };

  for (int blk = 1; blk <= NBLK; ++blk) {
    const long base = static_cast<long>(blk - 1) * HALF;
    const int NRB = ROWS_OF(blk);
    for (int r = 1; r <= NRB; ++r) READ_ROW(base + r, r);
    try {
      ELIMINATE_BLOCK(NROWS, 0, NBAND, A, B, NRB);
    } catch (const common::Failure& e) {
      if (e.number() != common::ERR_SINGULAR) throw;
      throw common::Failure(common::ERR_SINGULAR,
                            e.detail() + " in row " + std::to_string(base + e.record()));
    }
    const int last = blk + LOOK < NBLK ? blk + LOOK : NBLK;
    for (int J = blk + 1; J <= last; ++J) {
      const long baseJ = static_cast<long>(J - 1) * HALF;
      const int NRJ = ROWS_OF(J);
      for (int r = 1; r <= NRJ; ++r) READ_ROW(baseJ + r, HALF + r);
      try {
        ELIMINATE_BLOCK(NROWS, J - blk, NBAND, A, B, NRJ);
      } catch (const common::Failure& e) {
        if (e.number() != common::ERR_SINGULAR) throw;
        throw common::Failure(common::ERR_SINGULAR,
                              e.detail() + " in row " + std::to_string(base + e.record()));
      }
      for (int r = 1; r <= NRJ; ++r) WRITE_ROW(baseJ + r, HALF + r);
    }
    for (int r = 1; r <= NRB; ++r) WRITE_ROW(base + r, r);
  }

  // Back substitution, last row first, the sum over the row in ascending order.
  double* const row = ROW(1);
  double* const da = DA.at(1);  // da[j - 1] = DA(j)
  for (int g = N; g >= 1; --g) {
    fn2.read(g, row, NBAND + 1, 1);
    double s = row[NBAND];
    const int jmax = g + NBAND - 1 < N ? g + NBAND - 1 : N;
    for (int j = g + 1; j <= jmax; ++j) {
      const double v = row[j - g];
      if (v != 0.0) s = s - v * da[j - 1];
    }
    if (row[0] == 0.0 || !std::isfinite(row[0])) {
      throw common::Failure(common::ERR_SINGULAR, "zero pivot in row " + std::to_string(g));
    }
    da[g - 1] = s / row[0];
    if (!std::isfinite(da[g - 1])) {
      throw common::Failure(common::ERR_SINGULAR,
                            "coefficient of row " + std::to_string(g) + " not finite");
    }
  }
}

}  // namespace surface
