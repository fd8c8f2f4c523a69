// Fixed-capacity arrays indexed as the formulas index them (from 1, or from a given
// lower bound), and views into the shared work area. Indexing is checked unless NDEBUG.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace common {

#ifdef NDEBUG
inline constexpr bool kIndexChecks = false;
#else
inline constexpr bool kIndexChecks = true;
#endif

[[noreturn]] inline void index_fault(const char* what, long i, long lo, long hi) {
  std::fprintf(stderr, "index fault: %s index %ld outside %ld..%ld\n", what, i, lo, hi);
  std::abort();
}

inline void check_index(const char* what, long i, long lo, long hi) {
  if constexpr (kIndexChecks) {
    if (i < lo || i > hi) index_fault(what, i, lo, hi);
  }
}

// Array of N values indexed LO .. LO+N-1; A(i) reads and writes element i.
template <class T, int N, int LO = 1>
struct Array {
  T v[N]{};
  static constexpr int lo = LO;
  static constexpr int hi = LO + N - 1;
  T& operator()(int i) {
    check_index("array", i, LO, hi);
    return v[i - LO];
  }
  const T& operator()(int i) const {
    check_index("array", i, LO, hi);
    return v[i - LO];
  }
  // Pointer to element i, for routines that take a tail of an array.
  T* at(int i) { check_index("array", i, LO, hi + 1); return v + (i - LO); }
  const T* at(int i) const { check_index("array", i, LO, hi + 1); return v + (i - LO); }
  static constexpr int size() { return N; }
};

template <class T, int N>
using Array1 = Array<T, N, 1>;
template <class T, int N>
using Array0 = Array<T, N, 0>;

// Two-dimensional array A(I, J), I = 1..NI, J = 1..NJ, stored row I after row I
// (the cell flags are laid out by row then column).
template <class T, int NI, int NJ>
struct Array2 {
  T v[NI * NJ]{};
  T& operator()(int i, int j) {
    check_index("array row", i, 1, NI);
    check_index("array column", j, 1, NJ);
    return v[(i - 1) * NJ + (j - 1)];
  }
  const T& operator()(int i, int j) const {
    check_index("array row", i, 1, NI);
    check_index("array column", j, 1, NJ);
    return v[(i - 1) * NJ + (j - 1)];
  }
};

// A 1-based view of N consecutive values owned elsewhere (a region of WORK, a buffer).
template <class T>
struct View1 {
  T* base = nullptr;  // element 1
  long n = 0;
  View1() = default;
  View1(T* first, long count) : base(first), n(count) {}
  T& operator()(long i) const {
    check_index("view", i, 1, n);
    return base[i - 1];
  }
  View1 tail(long i) const {  // elements i .. n as a new view from 1
    check_index("view tail", i, 1, n + 1);
    return View1(base + (i - 1), n - (i - 1));
  }
};

// Grid view S(I, J): I = row 1..ld, J = column; S(I, J) is element (J - 1) * ld + I
// of the region, whose length bounds the columns.
template <class T>
struct GridView {
  T* base = nullptr;
  long ld = 0;
  long n = 0;  // elements in the region
  GridView() = default;
  GridView(T* first, long leading, long count) : base(first), ld(leading), n(count) {}
  T& operator()(long i, long j) const {
    check_index("grid row", i, 1, ld);
    long k = (j - 1) * ld + (i - 1);
    check_index("grid element", k, 0, n - 1);
    return base[k];
  }
};

}  // namespace common
