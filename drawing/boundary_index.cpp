// The index of the boundary edges that the boundary geometry queries go through
// (common::BINDEX): vertical strips listing every edge whose x-range meets them, for the
// parity test, and a uniform grid of cells listing every edge whose box meets them, for
// the segment tests. Both are counted lists built in a few passes over the edges, in
// increasing edge number, so that each bucket lists its edges in storage order.
#include <algorithm>
#include <cmath>

#include "common/areas.hpp"
#include "drawing/boundary_geometry.hpp"
#include "drawing/boundary_index.hpp"

namespace drawing {

namespace {

// Calls f(k) for every boundary edge k (the 0-based number of its first vertex), in
// storage order.
template <class F>
void each_edge(F&& f) {
  const common::BoundSet& b = common::BOUNDSET;
  long first = 0;
  for (int l = 1; l <= b.NB; ++l) {
    const int n = std::max(b.NBP(l), 0);
    for (long k = first; k + 1 < first + n; ++k) f(static_cast<int>(k));
    first += n;
  }
}

// Turns a counted list of N buckets from difference form into its starts: on entry
// F(s1 + 1) holds one more and F(s2 + 2) one less for every edge listed in buckets s1 to
// s2 (N + 2 values); on return F(b) is the first entry of bucket b, F(N) the total.
void starts_from_differences(int* F, int N) {
  for (int b = 1; b <= N; ++b) F[b] += F[b - 1];
  for (int b = 1; b <= N; ++b) F[b] += F[b - 1];
}

// After a fill that advanced each F(b) to the end of bucket b, moves the starts back.
void starts_after_fill(int* F, int N) {
  for (int b = N; b >= 1; --b) F[b] = F[b - 1];
  F[0] = 0;
}

}  // namespace

void DROP_BOUNDARY_INDEX() { common::BINDEX.VALID = 0; }

bool BOUNDARY_INDEXED() { return INDEX_MATCHES(); }

void INDEX_BOUNDARY() {
  common::BoundIndex& ix = common::BINDEX;
  const common::BoundSet& b = common::BOUNDSET;
  ix.VALID = 0;
  if (b.NB < 1 || b.NB > common::MAXNB) return;
  long NV = 0;
  for (int l = 1; l <= b.NB; ++l) NV += std::max(b.NBP(l), 0);
  if (NV > common::MAXBV) return;
  const float* X = b.XB.at(1);
  const float* Y = b.YB.at(1);

  // The edges: their number, their box, and the x-extent and total x-span of those that
  // span any x (the only ones the parity rule can count).
  long NE = 0, NEP = 0;
  bool finite = true;
  double gxlo = INFINITY, gxhi = -INFINITY, gylo = INFINITY, gyhi = -INFINITY;
  double sxlo = INFINITY, sxhi = -INFINITY, span = 0.0;
  each_edge([&](int k) {
    const float x1 = X[k], y1 = Y[k], x2 = X[k + 1], y2 = Y[k + 1];
    if (!(std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2))) {
      finite = false;
      return;
    }
    ++NE;
    const float mn = std::min(x1, x2), mx = std::max(x1, x2);
    gxlo = std::min<double>(gxlo, mn);
    gxhi = std::max<double>(gxhi, mx);
    gylo = std::min<double>(gylo, std::min(y1, y2));
    gyhi = std::max<double>(gyhi, std::max(y1, y2));
    if (mn < mx) {
      ++NEP;
      sxlo = std::min<double>(sxlo, mn);
      sxhi = std::max<double>(sxhi, mx);
      span += static_cast<double>(mx) - static_cast<double>(mn);
    }
  });
  // Without edges every walk is short; with a vertex that is not finite the buckets
  // would lose their order.
  if (NE == 0 || !finite) return;
  ix.NE = static_cast<int>(NE);

  // Strips: about as many as make the strips hold two entries per edge between them
  // (an edge's span over the strip width, plus one), fewer while the entries would
  // overflow the list.
  ix.NS = 0;
  if (NEP > 0) {
    const double W = sxhi - sxlo;  // above 0: some edge spans an x
    const double want = std::round(W / span * static_cast<double>(NEP));
    long NS = static_cast<long>(
        std::clamp(want, 1.0, static_cast<double>(std::min<long>(common::MAXBS, 2 * NEP))));
    for (;;) {
      ix.NS = static_cast<int>(NS);
      ix.SXLO = sxlo;
      ix.SXHI = sxhi;
      ix.SINV = static_cast<double>(NS) / W;
      long long entries = 0;
      each_edge([&](int k) {
        const float mn = std::min(X[k], X[k + 1]), mx = std::max(X[k], X[k + 1]);
        if (!(mn < mx)) return;
        int s1, s2;
        STRIP_RANGE(mn, mx, s1, s2);
        entries += s2 - s1 + 1;
      });
      if (entries <= common::MAXBE) break;
      NS = std::max(1L, NS / 2);
    }
    int* F = ix.SFIRST.at(0);
    int* L = ix.SLIST.at(0);
    for (int s = 0; s <= ix.NS + 1; ++s) F[s] = 0;
    each_edge([&](int k) {
      const float mn = std::min(X[k], X[k + 1]), mx = std::max(X[k], X[k + 1]);
      if (!(mn < mx)) return;
      int s1, s2;
      STRIP_RANGE(mn, mx, s1, s2);
      ++F[s1 + 1];
      --F[s2 + 2];
    });
    starts_from_differences(F, ix.NS);
    each_edge([&](int k) {
      const float mn = std::min(X[k], X[k + 1]), mx = std::max(X[k], X[k + 1]);
      if (!(mn < mx)) return;
      int s1, s2;
      STRIP_RANGE(mn, mx, s1, s2);
      for (int s = s1; s <= s2; ++s) L[F[s]++] = k;
    });
    starts_after_fill(F, ix.NS);
  }

  // Cells: square, about as many as there are edges (at most twice as many, however
  // long and thin the box), larger while the entries would overflow the list.
  const double Wx = gxhi - gxlo, Wy = gyhi - gylo;
  const double NEd = static_cast<double>(NE);
  double H = 1.0;
  if (Wx > 0.0 && Wy > 0.0) {
    H = std::sqrt(Wx / NEd * Wy);
  } else if (Wx > 0.0 || Wy > 0.0) {
    H = std::max(Wx, Wy) / NEd;
  }
  const double cellcap = static_cast<double>(std::min<long>(common::MAXBS, 2 * NE));
  for (;;) {
    const double ncx = Wx > 0.0 ? std::min(std::floor(Wx / H) + 1.0, cellcap) : 1.0;
    const double ncy = Wy > 0.0 ? std::min(std::floor(Wy / H) + 1.0, cellcap) : 1.0;
    if (ncx * ncy > cellcap) {
      H *= 1.5;
      continue;
    }
    ix.NCX = static_cast<int>(ncx);
    ix.NCY = static_cast<int>(ncy);
    ix.GXLO = gxlo;
    ix.GXHI = gxhi;
    ix.GYLO = gylo;
    ix.GYHI = gyhi;
    ix.GINV = 1.0 / H;
    long long entries = 0;
    each_edge([&](int k) {
      int c1, c2, r1, r2;
      CELL_RANGE(std::min(X[k], X[k + 1]), std::max(X[k], X[k + 1]), std::min(Y[k], Y[k + 1]),
                 std::max(Y[k], Y[k + 1]), c1, c2, r1, r2);
      entries += static_cast<long long>(c2 - c1 + 1) * (r2 - r1 + 1);
    });
    if (entries <= common::MAXBE) break;
    H *= 2.0;
  }
  const int NC = ix.NCX * ix.NCY;
  int* F = ix.GFIRST.at(0);
  int* L = ix.GLIST.at(0);
  for (int g = 0; g <= NC + 1; ++g) F[g] = 0;
  each_edge([&](int k) {
    int c1, c2, r1, r2;
    CELL_RANGE(std::min(X[k], X[k + 1]), std::max(X[k], X[k + 1]), std::min(Y[k], Y[k + 1]),
               std::max(Y[k], Y[k + 1]), c1, c2, r1, r2);
    for (int r = r1; r <= r2; ++r) {
      ++F[r * ix.NCX + c1 + 1];
      --F[r * ix.NCX + c2 + 2];
    }
  });
  starts_from_differences(F, NC);
  each_edge([&](int k) {
    int c1, c2, r1, r2;
    CELL_RANGE(std::min(X[k], X[k + 1]), std::max(X[k], X[k + 1]), std::min(Y[k], Y[k + 1]),
               std::max(Y[k], Y[k + 1]), c1, c2, r1, r2);
    for (int r = r1; r <= r2; ++r)
      for (int g = r * ix.NCX + c1; g <= r * ix.NCX + c2; ++g) L[F[g]++] = k;
  });
  starts_after_fill(F, NC);

  // The vertices that every query compares: those nearest the axes, which any shift of
  // all vertices that changes a vertex at all changes first, and eight spread over the
  // storage, which a change of the lines' layout moves.
  int n = 0, kx = 1, ky = 1;
  for (int i = 2; i <= NV; ++i) {
    if (std::fabs(b.XB(i)) < std::fabs(b.XB(kx)) || std::isnan(b.XB(kx))) kx = i;
    if (std::fabs(b.YB(i)) < std::fabs(b.YB(ky)) || std::isnan(b.YB(ky))) ky = i;
  }
  auto add = [&](int k) {
    ++n;
    ix.KS(n) = k;
    ix.XKS(n) = b.XB(k);
    ix.YKS(n) = b.YB(k);
  };
  add(kx);
  add(ky);
  while (n < common::BoundIndex::NKS) {
    const long step = common::BoundIndex::NKS - 3;
    add(static_cast<int>(1 + (NV - 1) * (n - 2) / step));
  }
  ix.NBI = b.NB;
  ix.NBP1 = b.NBP(1);
  ix.NBPN = b.NBP(b.NB);
  ix.VALID = 1;
}

}  // namespace drawing
