#include "common/areas.hpp"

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
Work WORK;
SolverBuffers BUFFERS;
Reorder REORDER;
Texts TEXTS;
Units UNITS;

namespace {

template <class T>
void zero(T& area) {
  static_assert(std::is_trivially_copyable_v<T>);
  std::memset(static_cast<void*>(&area), 0, sizeof(T));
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
        u.FN2.close(false);
        throw;
      }
    }
  }
  u.FN2.close(false);
}

void reset_areas() {
  close_all_files();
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
  zero(WORK);
  zero(BUFFERS);
  zero(REORDER);
  TEXTS = Texts{};
}

}  // namespace common
