/*
 * Runs the contour-map steps in order on the shared DRIVER state: points, scale and faults, frame,
 * radius, boundaries, extent and origin, then the fit and save file only when MAPOPT.IGRID is
 * nonzero, then the sheets.
 */
#include "contour_map/contour_driver.hpp"

#include "common/areas.hpp"
#include "contour_map/driver_steps.hpp"
#include "contour_map/sheet_loop.hpp"

namespace contour_map {

using namespace common;

void CONTOUR_DRIVER(int& NP, GridView<float>& S, View1<std::int32_t>& IDP,
                    View1<std::int32_t>& IPERM, int& MAXG, int& N4, Text& TITLE) {
  (void)MAXG;
  DriverState& d = DRIVER;
  d.WRITES_SAVE = true;
  READ_POINTS(NP, IDP, d);
  READ_SCALE_AND_FAULTS(d);
  WORKING_FRAME(NP, d, true);
  CHOOSE_RADIUS(NP, IPERM, d);
  SCALE_BOUNDARIES(d);
  EXTENT_AND_ORIGIN(d);
  if (MAPOPT.IGRID != 0) {
    FIT_OR_RESTORE(NP, IPERM, d);
    WRITE_SAVE_FILE(NP, d);
  }
  DRAW_SHEETS(NP, S, IDP, N4, TITLE, d);
}

}  // namespace contour_map
