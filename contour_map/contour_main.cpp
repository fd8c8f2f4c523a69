#include "contour_map/contour_main.hpp"

#include "common/areas.hpp"
#include "common/capacities.hpp"
#include "common/failure.hpp"
#include "common/records.hpp"
#include "contour_map/contour_driver.hpp"

namespace contour_map {

using namespace common;

void POINTS_HOOK(Array1<float, MAXPT>& X, int& NP) { (void)X, (void)NP; }

void CONTOUR_MAIN() {
  UNITS.CONSOLE.bind_stdout();
  TEXTS.PARFILE.set("VELDA.PAR");
  // The files of the run are checked before the first of them is opened, which creates it
  // when missing.
  PLAN_RUN_FILES(true);
  UNITS.PLOTDAT.open("PLOT.DAT", Access::WRITE);
  UNITS.CHEKPF.open("CHEKPF.DAT", Access::OPEN_ONLY);
  UNITS.PAR.open(TEXTS.PARFILE.view(), Access::READ);
  READ_DATA_FILE_NAME();
  UNITS.DAT.open(TEXTS.DATFILE.view(), Access::READ);
  READ_ROTATION();
  COUNTING_PASS();
  UNITS.DAT.rewind();
  POINTS_HOOK(POINTSET.X, POINTSET.NP);
  READ(UNITS.DAT, TEXTS.TITLE);
  int NP = POINTSET.NP;
  if (!STORAGE_CHECK(NP)) return;
  WorkSplit w = SPLIT_WORK(NP);
  int maxg = MAXG;
  int N4 = 0;
  try {
    CONTOUR_DRIVER(NP, w.S, w.IDP, w.IPERM, maxg, N4, TEXTS.TITLE);
  } catch (const Failure& e) {
    // A singular system comes nearly always from points at one position; this program
    // does not look for them, the point-value program does.
    if (e.number() != ERR_SINGULAR) throw;
    throw Failure(ERR_SINGULAR,
                  e.detail() + "; duplicate points are the usual cause: POINT_VALUES lists "
                               "them in \"WRONG.DAT\"",
                  e.file(), e.record());
  }
  UNITS.FN2.close(false);
}

}  // namespace contour_map
