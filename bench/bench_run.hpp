// The start of a contour-map run for the whole-run benchmarks: the run files opened as
// the main program opens them, the counting pass, and the driver's preparation and fit.
#pragma once

#include "common/areas.hpp"
#include "common/records.hpp"
#include "contour_map/driver_steps.hpp"
#include "contour_map/startup.hpp"

namespace bench {

// Opens "PLOT.DAT", "CHEKPF.DAT" and "VELDA.PAR" and reads parameter records 1 and 2.
inline void OPEN_RUN_FILES() {
  using namespace common;
  UNITS.CONSOLE.bind_stdout();
  UNITS.PLOTDAT.open("PLOT.DAT");
  UNITS.CHEKPF.open("CHEKPF.DAT");
  UNITS.PAR.open("VELDA.PAR");
  Text unused;
  READ(UNITS.PAR, TEXTS.DATFILE);
  READ(UNITS.PAR, unused);
}

// Opens the data file, runs the counting pass and splits the work area; the driver state
// starts afresh.
inline contour_map::WorkSplit COUNT_POINTS(int& np) {
  using namespace common;
  UNITS.DAT.open(TEXTS.DATFILE.view());
  contour_map::READ_ROTATION();
  contour_map::COUNTING_PASS();
  UNITS.DAT.rewind();
  READ(UNITS.DAT, TEXTS.TITLE);
  np = POINTSET.NP;
  contour_map::DRIVER = contour_map::DriverState{};
  return contour_map::SPLIT_WORK(np);
}

// The driver's steps before the fit: points, faults, working frame, radius, boundary
// scaling, extent and origin.
inline void BEFORE_FIT(int& np, contour_map::WorkSplit& w, contour_map::DriverState& d) {
  contour_map::READ_POINTS(np, w.IDP, d);
  contour_map::READ_SCALE_AND_FAULTS(d);
  contour_map::WORKING_FRAME(np, d, true);
  contour_map::CHOOSE_RADIUS(np, w.IPERM, d);
  contour_map::SCALE_BOUNDARIES(d);
  contour_map::EXTENT_AND_ORIGIN(d);
}

// The driver's steps before the sheets: those before the fit, the fit (or restore) and
// the save file.
inline void FIT_PHASE(int& np, contour_map::WorkSplit& w, contour_map::DriverState& d) {
  BEFORE_FIT(np, w, d);
  contour_map::FIT_OR_RESTORE(np, w.IPERM, d);
  contour_map::WRITE_SAVE_FILE(np, d);
}

}  // namespace bench
