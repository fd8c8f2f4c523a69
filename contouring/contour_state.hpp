// The running state of the contour tracing: the sheet's tracing set-up, the march of
// one line, the crossings already traced at the current level, the bicubic patch of the
// last cell and the sheet's cache of surface values at sub-nodes. Each lives for the
// run, is rebuilt by every CONTOUR_GRID call, and reset_contouring() zeroes it for tests.
#pragma once

#include <cstdint>

#include "common/capacities.hpp"
#include "common/fixed_array.hpp"

namespace contouring {

// Directions of travel, named after the side through which a line left its last
// sub-cell.
constexpr int KUP = 1;
constexpr int KRIGHT = 2;
constexpr int KDOWN = 3;
constexpr int KLEFT = 4;

// Corners of a sub-cell in FCORN.
constexpr int BL = 1;
constexpr int BR = 2;
constexpr int TL = 3;
constexpr int TR = 4;

// The tracing set-up of one sheet.
struct TraceState {
  int NYG = 0, NXG = 0;  // grid nodes along y and x, margin excluded
  int MARG = 0;          // margin nodes stored beyond every edge (2 or 0)
  int M4 = 0, N4 = 0;    // stored rows and columns of S
  int NSUBX = 0, NSUBY = 0;
  int NXSUB = 0, NYSUB = 0;    // sub-nodes run 0 .. NXSUB along x, 0 .. NYSUB along y
  float DXSUB = 0, DYSUB = 0;  // sub-cell steps, drawing units
  float DX = 0, DY = 0;        // grid steps, data units
  float ZMIN = 0, ZMAX = 0;    // extremes of the stored values
  float CLEV = 0;              // the level being traced
  std::int64_t MAXSTEP = 0;    // steps after which a march is cut off
};

// The march of one line. FCORN holds the values (less CLEV) at BL, BR, TL, TR of the
// sub-cell being crossed; (KCOL, KROW) is the lower or left end of its entry edge.
struct MarchState {
  common::Array1<float, 4> FCORN;
  float XBEG = 0, YBEG = 0;
  float XCUR = 0, YCUR = 0;
  int KCOL = 0, KROW = 0, KDIR = 0;
  // The start edge (first end and orientation) and the exit edge of the last step.
  int KCBEG = 0, KRBEG = 0, ISBEG = 0;
  int KCOUT = 0, KROUT = 0, ISOUT = 0;
};

// Crossings of the level already traced on the lines that the start search examines;
// entry 1 is the marker (-1, -1).
struct CrossingList {
  common::Array1<float, common::MAXCROSS> XT, YT;
  int NSTART = 0;
};

// The Catmull-Rom patch of the cell (ICACHE, JCACHE): C(i, j) at index 4 i + j is the
// coefficient of FX^i FY^j.
struct PatchCache {
  int ICACHE = 0, JCACHE = 0;
  common::Array0<float, 16> C;
};

// Sub-nodes whose surface value the sheet's cache can hold.
constexpr std::int64_t MAXSUBNODE = std::int64_t{1} << 24;

// Surface values at sub-nodes, filled on demand while one sheet is traced. The value
// at a sub-node does not depend on the level, so each sub-node costs at most one
// surface evaluation per sheet. Entry IY * NCOLS + IX holds the bits of the value, or
// EMPTY_BITS when it has not been computed yet.
struct SubnodeCache {
  common::Array0<std::uint32_t, static_cast<int>(MAXSUBNODE)> BITS;
  std::int64_t NCOLS = 0;  // NXSUB + 1
  std::int64_t NUSED = 0;  // entries in use; 0 when the cache is off for this sheet
  bool DISABLED = false;   // tests and benchmarks compare against computing every time
  std::int64_t NEVAL = 0;  // surface evaluations made for sub-nodes (statistics)
};

// A signalling-NaN pattern that marks an empty entry. A surface value with these very
// bits is simply never taken from the cache.
constexpr std::uint32_t EMPTY_BITS = 0x7FA5C0DEu;

extern TraceState TRSTATE;
extern MarchState MARCH;
extern CrossingList TRACED;
extern PatchCache PATCH;
extern SubnodeCache& SUBCACHE;  // mapped at start (common/mapped_area.hpp)

// Brings the tracing state back to its start (cache switched on, nothing cached).
void reset_contouring();

}  // namespace contouring
