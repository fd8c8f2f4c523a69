// Stand-ins of the drawing routines for the contour benchmark: nothing is drawn; the
// calls are counted and folded into a hash so that two runs can be compared.
#include <cstdint>
#include <cstring>

#include "drawing/layers.hpp"
#include "drawing/masking.hpp"

namespace bench_pen {
std::uint64_t HASH = 1469598103934665603ull;
long CALLS = 0;
long MOVES = 0;
}  // namespace bench_pen

namespace {
void fold(const void* p, std::size_t n) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  for (std::size_t k = 0; k < n; ++k) bench_pen::HASH = (bench_pen::HASH ^ b[k]) * 1099511628211ull;
}
}  // namespace

namespace drawing {

void PLOT_MASKED(float XP, float YP, int IPEN) {
  ++bench_pen::CALLS;
  if (IPEN == 3) ++bench_pen::MOVES;
  fold(&XP, sizeof XP);
  fold(&YP, sizeof YP);
  fold(&IPEN, sizeof IPEN);
}

void SELECT_PEN(int KIND, float LEVEL) {
  fold(&KIND, sizeof KIND);
  fold(&LEVEL, sizeof LEVEL);
}

}  // namespace drawing
