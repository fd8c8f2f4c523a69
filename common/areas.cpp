#include "common/areas.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace common {

PointSet POINTSET;
Radius RADIUS;
FaultSet FAULTSET;
FaultWeights FWA;
RawXY RAWXY;
BoundSet BOUNDSET;
BoundScratch BSCRATCH;
Rotation ROTATION;
MapOpt MAPOPT;
Origin ORIGIN;
ScaleArea SCALEA;
Cells CELLS;
FaultGap FAULTGAP;
PlotMask PLOTMASK;
ScriptWriter SCRIPTW;
ColourTable COLTAB;
FaultPen FAULTPEN;
PointIndex PINDEX;
BoundIndex BINDEX;
BoundBins BBINS;
Work WORK;
SolverBuffers BUFFERS;
Reorder REORDER;
Texts TEXTS;
Units UNITS;
RunFiles RUNFILES;

namespace {

// Zeroes `n` bytes from `p`. The whole pages inside a large area are handed back to the
// system instead, which gives them back zero-filled when they are next touched: a reset
// then costs what the run touched, not the hundreds of megabytes the areas span.
// Only Linux promises zero-filled pages after MADV_DONTNEED on private memory; elsewhere
// every byte is written.
void zero_bytes(void* p, std::size_t n) {
#ifndef __linux__
  std::memset(p, 0, n);
  return;
#endif
  const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
  std::uintptr_t lo = (a + page - 1) / page * page;
  std::uintptr_t hi = (a + n) / page * page;
  if (n < (1u << 20) || hi <= lo ||
      madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_DONTNEED) != 0) {
    std::memset(p, 0, n);
    return;
  }
  std::memset(p, 0, lo - a);
  std::memset(reinterpret_cast<void*>(hi), 0, a + n - hi);
}

template <class T>
void zero(T& area) {
  static_assert(std::is_trivially_copyable_v<T>);
  zero_bytes(static_cast<void*>(&area), sizeof(T));
}

}  // namespace

void close_all_files(bool report) {
  Units& u = UNITS;
  for (TextFile* f : {&u.PLOTDAT, &u.CHEKPF, &u.PAR, &u.DAT, &u.SAVE, &u.SCRIPT, &u.WRONG,
                      &u.DATAIN, &u.PLOTOUT, &u.CONSOLE}) {
    try {
      f->close();
    } catch (...) {
      if (report) {
        try {
          u.FN2.close(false);
        } catch (...) {  // the failure of the first close is the one reported
        }
        throw;
      }
    }
  }
  u.FN2.close(false);
}

void reset_areas() {
  try {
    close_all_files();
  } catch (...) {  // a scratch file that cannot be deleted: nothing to report to here
  }
  zero(POINTSET);
  zero(RADIUS);
  zero(FAULTSET);
  zero(FWA);
  zero(RAWXY);
  zero(BOUNDSET);
  zero(BSCRATCH);
  zero(ROTATION);
  zero(MAPOPT);
  zero(ORIGIN);
  zero(SCALEA);
  zero(CELLS);
  zero(FAULTGAP);
  zero(PLOTMASK);
  zero(SCRIPTW);
  zero(COLTAB);
  zero(FAULTPEN);
  zero(PINDEX);
  zero(BINDEX);
  zero(BBINS);
  zero(WORK);
  zero(BUFFERS);
  zero(REORDER);
  TEXTS = Texts{};
  for (int k = 1; k <= MAXRF; ++k) {
    RUNFILES.ROLE(k) = Text();
    RUNFILES.NAME(k) = Text();
    RUNFILES.USE(k) = 0;
  }
  RUNFILES.NRF = 0;
}

}  // namespace common
