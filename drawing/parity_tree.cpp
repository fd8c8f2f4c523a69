// The ordered index of the parity count (see parity_tree.hpp).
//
// Why the counts are exact. For a point (XP, YP) in a node's x-range, every edge of the
// node spans XP, so parity_edge gives 1 when the single-precision height of its line at
// XP is at or above YP (or both ends lie above YP), 0 when it is below (or both ends
// below). That computed height lies within M(e) of the exact height h(XP) of the line
// (M: the margin below, many times the formula's rounding); so an edge with h(XP) above
// YP + M(e) counts 1 and one with h(XP) below YP - M(e) counts 0, whatever the rounding.
//
// An ordered node keeps, for each of its edges in order, keys A and B: the line's
// heights at the node's left and right x-ends, rounded to single precision and raised to
// the greatest key before them, so that both sequences are non-decreasing; an edge is
// kept in order only when that raise is at most the node's margin, else it joins the
// node's plain list. A query's key of an edge, c A + t B with t = (XP - xl) times the
// inverse of xr - xl, held to at most 1, and c = 1 - t (both at least 0), is then
// non-decreasing along the order, rounding included (rounding to nearest keeps order),
// and lies within BAND (the margin, the raise, the keys' rounding and the
// interpolation's, taken twice over) of h(XP), as the line is linear. The edges whose key lies above YP + BAND count 1, those below
// YP - BAND count 0, and those between are tested exactly; a key that is not a number
// (a point not a number) takes every edge into neither group but into the exact tests
// or none, as the comparisons fall, which the exact test agrees with.
#include "drawing/parity_tree.hpp"

#include "common/map_in.hpp"
#include "drawing/boundary_index.hpp"
#include "drawing/search_from.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace drawing {
namespace {

constexpr double ULP = 1.0 / 16777216.0;  // the unit roundoff of single precision

constexpr int MAXK = 1 << 20;     // edges
constexpr int MAXLEAF = 1 << 21;  // elementary x-intervals
constexpr int MAXNODE = 2 * MAXLEAF;
constexpr long MAXENT = 1L << 23;  // entries of the edges in the nodes
// Ends in a query's bin, on average over queries placed like the ends, above which the
// ends are crowded.
constexpr double CROWDED_ENDS = 128.0;
// Nodes above this number (below the top ten levels) are ordered when a query first
// reaches them: most of a crowded tree's deep nodes are never reached.
constexpr int EAGER = 1 << 10;

// What a query reads of node n besides its entries, side by side in 32 bytes: its
// entries F .. E - 1; NORD, those kept in order (-1 while the node is still to be
// ordered: its entries are then places in KE); FING, where the last query's binary
// search ended (the next query, a neighbour of the last, starts there); the node's left
// x and the inverse of its width, which place a query's x along it; BAND, how far a key
// can lie from the exact height (rounded up to single precision).
struct Head {
  int F, E;
  int NORD;
  int FING;
  float XL;
  float BAND;
  double INV;
};
static_assert(sizeof(Head) == 32);
// The keys of an entry kept in order: its heights at the node's left and right x, side
// by side, so that a step of a binary search reads one place.
struct Keys {
  float A, B;
};

// The tree's arrays, mapped at the first use (see STORE): address space only until
// touched, and apart from the program's static data, which a leak checker reads whole at
// every exit.
struct Store {
  int KE[MAXK];
  float XV[2 * MAXK];
  // Node n: entries FIRST(n) .. FIRST(n + 1) - 1, of which the first H(n).NORD are
  // ordered.
  int FIRST[MAXNODE + 1];
  Head H[MAXNODE];
  int ENT[MAXENT];
  Keys K[MAXENT];
  // Per edge added (by its place in KE): the slope of its line (not a number when the
  // edge is not judged by height), its margin and its leaves LA .. LB - 1.
  double SLOPE[MAXK];
  double MARGIN[MAXK];
  int LA[MAXK], LB[MAXK];
  // A node's edges being ordered: their keys at the node's ends, edge numbers and sort
  // keys (the order of the sum of the heights, then the place); the edges left out.
  float TA[MAXK], TB[MAXK];
  int TK[MAXK], REJ[MAXK];
  std::uint64_t TS[MAXK], TM[MAXK];
  int RUN[MAXK];  // where the runs of keys start, while they are merged
};
// A tree: its edges, leaves and store. Tree 0 orders the edges by height over x, tree 1
// (built with the coordinates swapped) by x over height.
struct Tree {
  int NK = 0;  // edges added
  bool FULL = false;
  bool READY = false;
  int NLEAF = 0;  // leaves: leaf j is XV(j) < x <= XV(j + 1)
  int P = 1;      // the leaves' place in the heap: node P + j is leaf j
  int LEAF = 0;   // the last query's leaf, where the next one's search starts
  double MEMOV[2] = {NAN, NAN};  // the last two values given to leaf_of, and their leaves
  int MEMOJ[2] = {0, 0};
  Store* S = nullptr;
};
Tree TREES[2];
// The tree the routines work on, set by each entry point.
Tree* T = &TREES[0];
Store* S = nullptr;

void use(int t) {
  T = &TREES[t == 1 ? 1 : 0];
  S = T->S;
}

using common::map_in;

// The store of the tree in use, mapped zero-filled at the first call and kept for the
// run; null when the system refuses the mapping (no tree is then built: the strips or the
// cells serve).
Store* STORE() {
  if (T->S == nullptr) {
    void* p = mmap(nullptr, sizeof(Store), PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p != MAP_FAILED) T->S = new (p) Store;
  }
  S = T->S;
  return S;
}

// The height at x (within its x-range) of the line of edge i of KE, held to its ends'
// range.
double height_at(const float* X, const float* Y, int i, double x) {
  const int k = S->KE[i];
  const double h = Y[k] + (x - X[k]) * S->SLOPE[i];
  return std::clamp(h, static_cast<double>(std::min(Y[k], Y[k + 1])),
                    static_cast<double>(std::max(Y[k], Y[k + 1])));
}

// Bits of a float that order as the values do (finite values).
std::uint32_t order_bits(float v) {
  const std::uint32_t u = std::bit_cast<std::uint32_t>(v);
  return u & 0x80000000u ? ~u : u | 0x80000000u;
}

// The x-range of node n, which holds at least one leaf.
void node_range(int n, float& xl, float& xr) {
  const int shift = 31 - __builtin_clz(static_cast<unsigned>(n));
  const int span = T->P >> shift;
  const int lo = (n - (1 << shift)) * span;
  xl = S->XV[lo];
  xr = S->XV[std::min(lo + span, T->NLEAF)];
}

// Calls f(n) for every node of leaves a .. b - 1's canonical cover.
template <class F>
void each_cover(int a, int b, F&& f) {
  for (int l = a + T->P, r = b + T->P; l < r; l >>= 1, r >>= 1) {
    if (l & 1) f(l++);
    if (r & 1) f(--r);
  }
}

// Sorts the M distinct keys of TS. The entries of a node come in the order of the
// outline, in which the heights mostly rise or fall for long runs: such runs are merged
// (a falling one reversed first), and keys in many short runs are sorted outright. The
// keys being distinct, the result is the one sorted order.
void sort_keys(int M) {
  std::uint64_t* const T = S->TS;
  int runs = 0;
  for (int a = 0; a < M;) {
    int b = a + 1;
    if (b < M && T[b] < T[a]) {
      while (b < M && T[b] < T[b - 1]) ++b;
      std::reverse(T + a, T + b);
    } else {
      while (b < M && T[b] > T[b - 1]) ++b;
    }
    S->RUN[runs++] = a;
    a = b;
  }
  if (runs == 1) return;
  if (runs > M / 16) {
    std::sort(T, T + M);
    return;
  }
  // Merged in pairs, between TS and TM, until one run is left.
  std::uint64_t* from = T;
  std::uint64_t* to = S->TM;
  while (runs > 1) {
    int out = 0;
    for (int r = 0; r < runs; r += 2) {
      const int a = S->RUN[r], m = r + 1 < runs ? S->RUN[r + 1] : M;
      const int e = r + 2 < runs ? S->RUN[r + 2] : M;
      std::merge(from + a, from + m, from + m, from + e, to + a);
      S->RUN[out++] = a;
    }
    runs = out;
    std::swap(from, to);
  }
  if (from != T) std::copy(from, from + M, T);
  assert(std::is_sorted(T, T + M));
}

// Orders the entries of node n: first those kept in order (NORD(n) of them, with their
// keys), then the plain list: the edges that did not fit the order, and those not judged
// by height.
void order_node(int n, const float* X, const float* Y) {
  const int f = S->H[n].F, e = S->H[n].E;
  Head& hd = S->H[n];
  hd.NORD = 0;
  hd.BAND = 0.0f;
  if (f == e) return;
  float xl, xr;
  node_range(n, xl, xr);
  hd.XL = xl;
  hd.INV = 1.0 / (static_cast<double>(xr) - xl);
  // Backwards, so that the edges not judged gather at the end without overwriting an
  // entry still to be read (entries hold places in KE until here); the others, with
  // their heights at the node's ends, are sorted.
  int m = 0, back = e;
  double margin = 0.0, amax = 0.0;
  for (int j = e - 1; j >= f; --j) {
    const int i = S->ENT[j];
    if (std::isnan(S->SLOPE[i])) {
      S->ENT[--back] = S->KE[i];
      continue;
    }
    const double a = height_at(X, Y, i, xl), b = height_at(X, Y, i, xr);
    S->TA[m] = static_cast<float>(a);
    S->TB[m] = static_cast<float>(b);
    S->TK[m] = S->KE[i];
    S->TS[m] = static_cast<std::uint64_t>(order_bits(static_cast<float>(a + b))) << 32 |
            static_cast<std::uint32_t>(m);
    ++m;
    margin = std::max(margin, S->MARGIN[i]);
    amax = std::max({amax, std::fabs(a), std::fabs(b)});
  }
  sort_keys(m);
  // Each edge whose keys the greatest before it exceed by at most the margin is kept in
  // order, its keys raised to those; the others join the plain list. (The sort's order
  // need only be right to within the margin, which the sum in single precision is.)
  const float thr = static_cast<float>(margin);
  float ra = -INFINITY, rb = -INFINITY;
  int o = f, nplain = 0;
  for (int r = 0; r < m; ++r) {
    const int i = static_cast<int>(S->TS[r] & 0xffffffffu);
    if (S->TA[i] >= ra - thr && S->TB[i] >= rb - thr) {
      ra = std::max(ra, S->TA[i]);
      rb = std::max(rb, S->TB[i]);
      S->ENT[o] = S->TK[i];
      S->K[o] = Keys{ra, rb};
      ++o;
    } else {
      S->REJ[nplain++] = S->TK[i];
    }
  }
  hd.NORD = o - f;
  hd.FING = hd.NORD / 2;
  for (int i = 0; i < nplain; ++i) S->ENT[o++] = S->REJ[i];
  // The band: the margin, the raise (the threshold and a rounding of its subtraction),
  // the keys' rounding to single precision and the interpolation in double; twice over.
  const double band = 2.0 * (margin + static_cast<double>(thr) + 4.0 * ULP * amax + 1.0e-300);
  hd.BAND = static_cast<float>(band);
  if (hd.BAND < band) hd.BAND = std::nextafter(hd.BAND, INFINITY);
}

// The leaf j of the tree in use with XV(j - 1) < V <= XV(j) (0 or NLEAF + 1 beyond
// them), searched from the last query's; the last two values asked are remembered (a
// segment's test asks for each of its sides twice).
int leaf_of(double V) {
  if (V == T->MEMOV[0]) return T->MEMOJ[0];
  if (V == T->MEMOV[1]) return T->MEMOJ[1];
  const float* XV = S->XV;
  const int j = search_from(T->LEAF, T->NLEAF + 1, [&](int m) { return XV[m] >= V; });
  T->LEAF = j;
  T->MEMOV[1] = T->MEMOV[0];
  T->MEMOJ[1] = T->MEMOJ[0];
  T->MEMOV[0] = V;
  T->MEMOJ[0] = j;
  return j;
}

}  // namespace

void PARITY_TREE_CLEAR(int t) {
  use(t);
  T->NK = 0;
  T->FULL = false;
  T->READY = false;
}

bool PARITY_TREE_ADD(int k, int t) {
  use(t);
  if (T->NK >= MAXK || STORE() == nullptr) {
    T->FULL = true;
    return false;
  }
  S->KE[T->NK++] = k;
  return true;
}

bool PARITY_TREE_READY(int t) {
  use(t);
  return T->READY;
}

bool PARITY_TREE_CROWDED(const float* X, double LO, double HI) {
  use(0);
  constexpr int MAXBIN = 1 << 16;
  static int bins[MAXBIN];
  if (T->FULL || T->NK == 0 || !(LO < HI)) return false;
  const int N = std::clamp(T->NK / 2, 1, MAXBIN);
  const double inv = N / (HI - LO);
  for (int i = 0; i < N; ++i) bins[i] = 0;
  for (int i = 0; i < T->NK; ++i) {
    for (int v = S->KE[i]; v <= S->KE[i] + 1; ++v) {
      const double q = (X[v] - LO) * inv;
      ++bins[q > 0.0 ? (q < N - 1 ? static_cast<int>(q) : N - 1) : 0];
    }
  }
  double sum2 = 0.0;
  for (int i = 0; i < N; ++i) sum2 += static_cast<double>(bins[i]) * bins[i];
  return sum2 > CROWDED_ENDS * 2.0 * T->NK;
}

bool PARITY_TREE_BUILD(const float* X, const float* Y, double MAXPLAIN, int t) {
  use(t);
  T->READY = false;
  if (T->FULL || T->NK == 0) return false;
  // The distinct x-values of the edges' ends.
  map_in(S->XV, 2L * T->NK);
  int nv = 0;
  for (int i = 0; i < T->NK; ++i) {
    S->XV[nv++] = X[S->KE[i]];
    S->XV[nv++] = X[S->KE[i] + 1];
  }
  std::sort(S->XV, S->XV + nv);
  nv = static_cast<int>(std::unique(S->XV, S->XV + nv) - S->XV);
  T->NLEAF = nv - 1;
  if (T->NLEAF < 1 || T->NLEAF > MAXLEAF) return false;
  T->P = 1;
  while (T->P < T->NLEAF) T->P <<= 1;
  // Per edge its slope, margin and leaves; entries per node, counted then filled in the
  // order of the edges added.
  map_in(S->SLOPE, T->NK);
  map_in(S->MARGIN, T->NK);
  map_in(S->LA, T->NK);
  map_in(S->LB, T->NK);
  map_in(S->FIRST, 2L * T->P + 1);
  map_in(S->H, 2L * T->P);
  for (int n = 0; n <= 2 * T->P; ++n) S->FIRST[n] = 0;
  long total = 0;
  for (int i = 0; i < T->NK; ++i) {
    const int k = S->KE[i];
    const float x1 = X[k], y1 = Y[k], x2 = X[k + 1], y2 = Y[k + 1];
    S->SLOPE[i] = judged_by_height(x1, y1, x2, y2)
                   ? (static_cast<double>(y2) - y1) / (static_cast<double>(x2) - x1)
                   : NAN;
    S->MARGIN[i] = parity_margin(x1, y1, x2, y2);
    S->LA[i] = static_cast<int>(std::lower_bound(S->XV, S->XV + T->NLEAF + 1, std::min(x1, x2)) - S->XV);
    S->LB[i] = static_cast<int>(std::lower_bound(S->XV, S->XV + T->NLEAF + 1, std::max(x1, x2)) - S->XV);
    each_cover(S->LA[i], S->LB[i], [&](int n) {
      ++S->FIRST[n + 1];
      ++total;
    });
  }
  if (total > MAXENT) return false;
  map_in(S->ENT, total);
  map_in(S->K, total);
  for (int n = 1; n <= 2 * T->P; ++n) S->FIRST[n] += S->FIRST[n - 1];
  for (int i = 0; i < T->NK; ++i) each_cover(S->LA[i], S->LB[i], [&](int n) { S->ENT[S->FIRST[n]++] = i; });
  for (int n = 2 * T->P; n >= 1; --n) S->FIRST[n] = S->FIRST[n - 1];
  S->FIRST[0] = 0;
  // The top nodes are ordered now, and judge whether the order holds; the others wait for
  // a query.
  for (int n = 1; n < 2 * T->P; ++n) {
    Head& hd = S->H[n];
    hd.F = S->FIRST[n];
    hd.E = S->FIRST[n + 1];
    hd.NORD = -1;
  }
  long ordered = 0, judged = 0;
  for (int n = 1; n < std::min(2 * T->P, EAGER); ++n) {
    order_node(n, X, Y);
    ordered += S->H[n].NORD;
    judged += S->FIRST[n + 1] - S->FIRST[n];
  }
  if (static_cast<double>(judged - ordered) > MAXPLAIN * static_cast<double>(judged)) return false;
  T->LEAF = 0;
  T->MEMOV[0] = T->MEMOV[1] = NAN;
  T->READY = true;
  return true;
}

int PARITY_TREE_COUNT(float XP, float YP, const float* X, const float* Y) {
  use(0);
  // The leaf j with XV(j) < XP <= XV(j + 1); none when XP lies outside every edge.
  const int i = leaf_of(XP);
  if (i == 0 || i > T->NLEAF) return 0;
  int count = 0;
  const double y = YP;
  for (int n = T->P + i - 1; n >= 1; n >>= 1) {
    Head& hd = S->H[n];
    const int f = hd.F, e = hd.E;
    if (f == e) continue;
    if (hd.NORD < 0) order_node(n, X, Y);
    const int no = hd.NORD;
    if (no > 0) {
      const double t = std::min(1.0, (static_cast<double>(XP) - hd.XL) * hd.INV);
      const double c = 1.0 - t;
      const double lo = y - hd.BAND, hi = y + hd.BAND;
      const Keys* K = S->K + f;
      auto key = [&](int j) { return c * K[j].A + t * K[j].B; };
      // p: the first key at or above lo; the keys above hi count 1. The band is narrow:
      // the keys within it, found one by one, are tested anyway.
      const int p = search_from(hd.FING, no, [&](int j) { return key(j) >= lo; });
      hd.FING = p;
      int q = p;
      while (q < no && !(key(q) > hi)) ++q;
      count += no - q;
      for (int j = f + p; j < f + q; ++j) {
        const int k = S->ENT[j];
        count += parity_edge(XP, YP, X[k], Y[k], X[k + 1], Y[k + 1]);
      }
    }
    for (int j = f + no; j < e; ++j) {
      const int k = S->ENT[j];
      count += parity_edge(XP, YP, X[k], Y[k], X[k + 1], Y[k + 1]);
    }
  }
  return count;
}

namespace {

// The walk of PARITY_TREE_BAND from leaf i up, for the line x = C1, or for both lines
// x = C1 and x = C2 of the same leaf (C2 not a number: one line). In each node every
// edge spans both; the runs of the two lines are parts of the one order, and the stretch
// from the first run's start to the other's end is visited: an edge between the runs
// lies beyond LO .. HI on one line and on the other side of it on the other, so it
// crosses the box between the lines.
bool band_walk(int i, double C1, double C2, double LO, double HI, const float* X,
               const float* Y, bool (*VISIT)(void*, int), void* CTX) {
  const bool two = !std::isnan(C2);
  for (int n = T->P + i - 1; n >= 1; n >>= 1) {
    Head& hd = S->H[n];
    const int f = hd.F, e = hd.E;
    if (f == e) continue;
    if (hd.NORD < 0) order_node(n, X, Y);
    const int no = hd.NORD;
    if (no > 0) {
      const double lo = LO - hd.BAND, hi = HI + hd.BAND;
      const Keys* K = S->K + f;
      const double t1 = std::min(1.0, (C1 - hd.XL) * hd.INV), c1 = 1.0 - t1;
      auto key1 = [&](int j) { return c1 * K[j].A + t1 * K[j].B; };
      int p = search_from(hd.FING, no, [&](int j) { return key1(j) >= lo; });
      hd.FING = p;
      int q = no;
      if (two) {
        const double t2 = std::min(1.0, (C2 - hd.XL) * hd.INV), c2 = 1.0 - t2;
        auto key2 = [&](int j) { return c2 * K[j].A + t2 * K[j].B; };
        const int p2 = search_from(p, no, [&](int j) { return key2(j) >= lo; });
        q = std::max(search_from(p, no, [&](int j) { return key1(j) > hi; }),
                     search_from(p2, no, [&](int j) { return key2(j) > hi; }));
        p = std::min(p, p2);
      }
      for (int j = p; j < q && !(!two && key1(j) > hi); ++j) {
        if (VISIT(CTX, S->ENT[f + j])) return true;
      }
    }
    for (int j = f + no; j < e; ++j) {
      if (VISIT(CTX, S->ENT[j])) return true;
    }
  }
  return false;
}

}  // namespace

bool PARITY_TREE_BAND(int t, double C, double LO, double HI, const float* X, const float* Y,
                      bool (*VISIT)(void*, int), void* CTX) {
  use(t);
  if (!T->READY) return false;
  const int i = leaf_of(C);
  if (i == 0 || i > T->NLEAF) return false;
  return band_walk(i, C, NAN, LO, HI, X, Y, VISIT, CTX);
}

bool PARITY_TREE_BANDS(int t, double C1, double C2, double LO, double HI, const float* X,
                       const float* Y, bool (*VISIT)(void*, int), void* CTX) {
  use(t);
  if (!T->READY) return false;
  const int i1 = leaf_of(C1);
  const int i2 = leaf_of(C2);
  const bool in1 = i1 > 0 && i1 <= T->NLEAF, in2 = i2 > 0 && i2 <= T->NLEAF;
  if (i1 == i2) return in1 && band_walk(i1, C1, C2, LO, HI, X, Y, VISIT, CTX);
  return (in1 && band_walk(i1, C1, NAN, LO, HI, X, Y, VISIT, CTX)) ||
         (in2 && band_walk(i2, C2, NAN, LO, HI, X, Y, VISIT, CTX));
}

bool PARITY_TREE_ONE_LEAF(int t, double C1, double C2) {
  use(t);
  if (!T->READY) return false;
  return leaf_of(C1) == leaf_of(C2);
}

}  // namespace drawing
