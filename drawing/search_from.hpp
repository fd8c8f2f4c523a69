// A search of a sorted run started from a guess, for queries that come in order.
#pragma once

#include <algorithm>

namespace drawing {

// The first j of 0 .. N - 1 for which PRED holds (N when none), PRED being false up to
// some place and true from there on. Searched outwards from the guess G, by steps that
// double, then by halves: about 2 log2 of the distance from G, at most about twice a
// plain binary search, and few places far from the last query's when queries come in
// the order of the map.
template <class Pred>
inline int search_from(int G, int N, Pred&& PRED) {
  if (N <= 0) return 0;
  int a, b;  // PRED false before a (or a = 0), true at b (or b = N)
  int g = std::clamp(G, 0, N - 1);
  if (PRED(g)) {
    int s = 1;
    b = g;
    while (b - s >= 0 && PRED(b - s)) {
      b -= s;
      s <<= 1;
    }
    a = std::max(0, b - s + 1);
  } else {
    int s = 1;
    a = g + 1;
    while (g + s < N && !PRED(g + s)) {
      a = g + s + 1;
      s <<= 1;
    }
    b = std::min(N, g + s);
  }
  while (a < b) {
    const int m = a + (b - a) / 2;
    if (PRED(m)) {
      b = m;
    } else {
      a = m + 1;
    }
  }
  return a;
}

}  // namespace drawing
