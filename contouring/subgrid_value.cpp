// Values between grid nodes. Without IMARG = 1 a sub-node's value comes from the uniform
// Catmull-Rom patch of its grid cell, built from the 4 x 4 stored nodes around the cell
// and kept for the last cell asked for; with IMARG = 1 it is the fitted surface at the
// sub-node's own position, kept per sub-node for the rest of the sheet.
#include "contouring/subgrid_value.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "common/areas.hpp"
#include "contouring/contour_state.hpp"
#include "surface/surface_eval.hpp"

namespace contouring {

namespace {

// Catmull-Rom weights W(k, m), k = 0 .. 3, m = -1 .. 2 (at W_CR[k][m + 1]).
constexpr float W_CR[4][4] = {
    {0.0f, 1.0f, 0.0f, 0.0f},
    {-0.5f, 0.0f, 0.5f, 0.0f},
    {1.0f, -2.5f, 2.0f, -0.5f},
    {-0.5f, 1.5f, -1.5f, 0.5f},
};

// The patch of cell (I, J): the window of stored nodes, clamped to what the grid
// stores, and the 16 coefficients in single precision.
void BUILD_PATCH(int I, int J, common::GridView<float>& S) {
  const TraceState& t = TRSTATE;
  const int lo_r = t.MARG == 2 ? -1 : 1, hi_r = t.MARG == 2 ? t.NYG + 2 : t.NYG;
  const int lo_c = t.MARG == 2 ? -1 : 1, hi_c = t.MARG == 2 ? t.NXG + 2 : t.NXG;
  float P[4][4];  // P[r + 1][c + 1]
  for (int r = -1; r <= 2; ++r) {
    const int row = std::clamp(I + r, lo_r, hi_r);
    for (int c = -1; c <= 2; ++c) {
      const int col = std::clamp(J + c, lo_c, hi_c);
      P[r + 1][c + 1] = S(row + t.MARG, col + t.MARG);
    }
  }
  for (int i = 0; i <= 3; ++i) {
    for (int j = 0; j <= 3; ++j) {
      float sum = 0.0f;
      for (int r = -1; r <= 2; ++r) {
        for (int c = -1; c <= 2; ++c) sum += W_CR[i][c + 1] * W_CR[j][r + 1] * P[r + 1][c + 1];
      }
      PATCH.C(4 * i + j) = sum;
    }
  }
  PATCH.ICACHE = I;
  PATCH.JCACHE = J;
}

// The surface at sub-node (IX, IY), placed at ((J - 1) + FX) DX, ((I - 1) + FY) DY;
// taken from the sheet's cache when it holds it.
float SURFACE_AT_SUBNODE(int IX, int IY, int I, int J, float FX, float FY) {
  const TraceState& t = TRSTATE;
  SubnodeCache& sc = SUBCACHE;
  std::int64_t k = -1;
  if (sc.NUSED > 0 && IX >= 0 && IX <= t.NXSUB && IY >= 0 && IY <= t.NYSUB) {
    k = static_cast<std::int64_t>(IY) * sc.NCOLS + IX;
    const std::uint32_t bits = sc.BITS(static_cast<int>(k));
    if (bits != EMPTY_BITS) return std::bit_cast<float>(bits);
  }
  float PZ;
  surface::SURFACE_AT((static_cast<float>(J - 1) + FX) * t.DX,
                      (static_cast<float>(I - 1) + FY) * t.DY, PZ);
  ++sc.NEVAL;
  if (k >= 0) sc.BITS(static_cast<int>(k)) = std::bit_cast<std::uint32_t>(PZ);
  return PZ;
}

}  // namespace

void START_SUBNODE_CACHE() {
  const TraceState& t = TRSTATE;
  SubnodeCache& sc = SUBCACHE;
  sc.NCOLS = static_cast<std::int64_t>(t.NXSUB) + 1;
  const std::int64_t n = sc.NCOLS * (static_cast<std::int64_t>(t.NYSUB) + 1);
  sc.NUSED = (sc.DISABLED || common::SCALEA.IMARG != 1 || t.NXSUB < 0 || t.NYSUB < 0 ||
              n > MAXSUBNODE)
                 ? 0
                 : n;
  if (sc.NUSED > 0) std::fill_n(sc.BITS.at(0), sc.NUSED, EMPTY_BITS);
}

void SUBGRID_VALUE(int IX, int IY, float& V, common::GridView<float>& S, int MAXG) {
  (void)MAXG;  // S carries its leading dimension
  const TraceState& t = TRSTATE;
  const float fx = static_cast<float>(IX), fy = static_cast<float>(IY);
  const int J = static_cast<int>((fx + 0.5f) / static_cast<float>(t.NSUBX) + 1.0f);
  const int I = static_cast<int>((fy + 0.5f) / static_cast<float>(t.NSUBY) + 1.0f);
  const float FX = fx / static_cast<float>(t.NSUBX) + 1.0f - static_cast<float>(J);
  const float FY = fy / static_cast<float>(t.NSUBY) + 1.0f - static_cast<float>(I);

  if (common::SCALEA.IMARG == 1) {
    V = SURFACE_AT_SUBNODE(IX, IY, I, J, FX, FY) - t.CLEV;
  } else {
    if (I != PATCH.ICACHE || J != PATCH.JCACHE) BUILD_PATCH(I, J, S);
    const double dfx = FX, dfy = FY;
    const double px[4] = {1.0, dfx, dfx * dfx, dfx * dfx * dfx};
    const double py[4] = {1.0, dfy, dfy * dfy, dfy * dfy * dfy};
    double sum = 0.0;
    for (int i = 0; i <= 3; ++i) {
      for (int j = 0; j <= 3; ++j) sum += static_cast<double>(PATCH.C(4 * i + j)) * px[i] * py[j];
    }
    V = static_cast<float>(sum - static_cast<double>(t.CLEV));
  }
  if (std::fabs(V) < 1.0e-4f) V = 1.0e-4f;
}

}  // namespace contouring
