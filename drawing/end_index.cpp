// The index of the ends of the edges (see end_index.hpp).
#include "drawing/end_index.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>

#include <sys/mman.h>

#include "common/map_in.hpp"
#include "drawing/search_from.hpp"

namespace drawing {
namespace {

constexpr int MAXEND = 1 << 21;    // ends: two for each edge
constexpr long MAXLENT = 1L << 25; // entries of the sorted levels
constexpr int B0 = 16;             // ends of a block of level 0, which are scanned

struct Store {
  int KE[MAXEND / 2];  // the edges added
  // The ends in x-order: x, y, and 2 k + 0 or 1 (edge k, first or second end).
  float XS[MAXEND], YS[MAXEND];
  int ID[MAXEND];
  std::uint64_t KEY[MAXEND];  // sort keys
  // Level l >= 1, from (l - 1) N on: the blocks of B0 << l ends of the x-order, each in
  // order of height.
  float LY[MAXLENT];
  int LID[MAXLENT];
};
Store* S = nullptr;
int NK = 0;
bool FULL = false;
bool READY = false;
int N = 0;  // ends
int L = 0;  // sorted levels
int LAST = 0;  // where the last query's run of the x-order started

Store* STORE() {
  if (S == nullptr) {
    void* p = mmap(nullptr, sizeof(Store), PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p != MAP_FAILED) S = new (p) Store;
  }
  return S;
}

// Bits of a float that order as the values do (finite values).
std::uint32_t order_bits(float v) {
  const std::uint32_t u = std::bit_cast<std::uint32_t>(v);
  return u & 0x80000000u ? ~u : u | 0x80000000u;
}

}  // namespace

void END_INDEX_CLEAR() {
  NK = 0;
  FULL = false;
  READY = false;
}

bool END_INDEX_ADD(int k) {
  if (NK >= MAXEND / 2 || STORE() == nullptr) {
    FULL = true;
    return false;
  }
  S->KE[NK++] = k;
  return true;
}

bool END_INDEX_READY() { return READY; }

bool END_INDEX_BUILD(const float* X, const float* Y) {
  READY = false;
  if (FULL || NK == 0) return false;
  N = 2 * NK;
  L = 0;
  while ((static_cast<long>(B0) << L) < N) ++L;
  if (static_cast<long>(L) * N > MAXLENT) return false;
  using common::map_in;
  map_in(S->KEY, N);
  map_in(S->XS, N);
  map_in(S->YS, N);
  map_in(S->ID, N);
  map_in(S->LY, static_cast<long>(L) * N);
  map_in(S->LID, static_cast<long>(L) * N);
  for (int i = 0; i < N; ++i) {
    const int k = S->KE[i / 2] + (i & 1);
    S->KEY[i] = static_cast<std::uint64_t>(order_bits(X[k])) << 32 | static_cast<std::uint32_t>(i);
  }
  std::sort(S->KEY, S->KEY + N);
  for (int i = 0; i < N; ++i) {
    const int e = static_cast<int>(S->KEY[i] & 0xffffffffu);
    const int k = S->KE[e / 2] + (e & 1);
    S->XS[i] = X[k];
    S->YS[i] = Y[k];
    S->ID[i] = 2 * S->KE[e / 2] + (e & 1);
  }
  // Level 1: each block sorted; each later level: pairs of the level below merged.
  for (int l = 1; l <= L; ++l) {
    float* ly = S->LY + static_cast<long>(l - 1) * N;
    int* lid = S->LID + static_cast<long>(l - 1) * N;
    const int size = B0 << l;
    if (l == 1) {
      for (int a = 0; a < N; a += size) {
        const int b = std::min(N, a + size);
        for (int i = a; i < b; ++i) {
          S->KEY[i] = static_cast<std::uint64_t>(order_bits(S->YS[i])) << 32 |
                      static_cast<std::uint32_t>(i);
        }
        std::sort(S->KEY + a, S->KEY + b);
        for (int i = a; i < b; ++i) {
          const int j = static_cast<int>(S->KEY[i] & 0xffffffffu);
          ly[i] = S->YS[j];
          lid[i] = S->ID[j];
        }
      }
      continue;
    }
    const float* py = ly - N;
    const int* pid = lid - N;
    const int half = size / 2;
    for (int a = 0; a < N; a += size) {
      const int m = std::min(N, a + half), b = std::min(N, a + size);
      int i = a, j = m, o = a;
      while (i < m && j < b) {
        if (py[j] < py[i]) {
          ly[o] = py[j];
          lid[o++] = pid[j++];
        } else {
          ly[o] = py[i];
          lid[o++] = pid[i++];
        }
      }
      for (; i < m; ++i, ++o) {
        ly[o] = py[i];
        lid[o] = pid[i];
      }
      for (; j < b; ++j, ++o) {
        ly[o] = py[j];
        lid[o] = pid[j];
      }
    }
  }
  LAST = 0;
  READY = true;
  return true;
}

bool END_INDEX_BOX(double X0, double X1, double Y0, double Y1, bool (*VISIT)(void*, int),
                   void* CTX) {
  if (!READY) return false;
  // The run of the x-order within X0 .. X1, searched from the last query's start.
  const float* XS = S->XS;
  int i = search_from(LAST, N, [&](int m) { return XS[m] >= X0; });
  const int i2 = search_from(i, N, [&](int m) { return XS[m] > X1; });
  LAST = i;
  auto one = [&](int j) {
    return S->YS[j] >= Y0 && S->YS[j] <= Y1 && VISIT(CTX, S->ID[j] >> 1);
  };
  while (i < i2) {
    if (i % B0 != 0 || i + B0 > i2) {
      if (one(i)) return true;
      ++i;
      continue;
    }
    int l = 0;
    while (l < L && i % (B0 << (l + 1)) == 0 && i + (B0 << (l + 1)) <= i2) ++l;
    const int size = B0 << l;
    if (l == 0) {
      for (int j = i; j < i + size; ++j) {
        if (one(j)) return true;
      }
    } else {
      const float* ly = S->LY + static_cast<long>(l - 1) * N;
      const int* lid = S->LID + static_cast<long>(l - 1) * N;
      int j = static_cast<int>(std::lower_bound(ly + i, ly + i + size, Y0) - ly);
      for (; j < i + size && ly[j] <= Y1; ++j) {
        if (VISIT(CTX, lid[j] >> 1)) return true;
      }
    }
    i += size;
  }
  return false;
}

}  // namespace drawing
