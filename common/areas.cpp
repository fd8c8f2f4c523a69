#include "common/areas.hpp"

#include <errno.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

#include "common/failure.hpp"
#include "common/mapped_area.hpp"
#include "common/program.hpp"

namespace common {

// Test programs have no name of their own.
[[gnu::weak]] extern const char PROGRAM_NAME[];

void* map_zero_pages(std::size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p != MAP_FAILED) return p;
  // Before main: no failure can be thrown yet, so the line is written here.
  const char* name = PROGRAM_NAME != nullptr ? PROGRAM_NAME : program_invocation_short_name;
  const std::string line = std::string(name) + ": error " + std::to_string(ERR_INTERNAL) +
                           ": " + error_text(ERR_INTERNAL) + ": out of memory\n";
  if (write(2, line.data(), line.size()) < 0) {  // nothing more can be done
  }
  _exit(ERR_INTERNAL);
}

PointSet POINTSET;
Radius RADIUS;
FaultSet FAULTSET;
FaultWeights FWA;
RawXY RAWXY;
BoundSet& BOUNDSET = mapped_area<BoundSet>();
BoundScratch& BSCRATCH = mapped_area<BoundScratch>();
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
BoundIndex& BINDEX = mapped_area<BoundIndex>();
BoundBins& BBINS = mapped_area<BoundBins>();
Work& WORK = mapped_area<Work>();
SolverBuffers& BUFFERS = mapped_area<SolverBuffers>();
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
