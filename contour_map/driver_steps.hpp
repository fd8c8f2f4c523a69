// The driver steps that both programs run: the points, faults and boundary lines in the
// working frame, the centring, the support radius, the fit or its restoration and the
// save file. The contour-map driver runs them all; the point-value driver leaves out the
// boundary-line shift and scaling and never writes the save file.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"

namespace contour_map {

// The driver's own values, carried from one step to the next.
struct DriverState {
  float XMIN = 0, YMIN = 0, XMAX = 0, YMAX = 0;  // raw data box
  float XSH = 0, YSH = 0;                        // shift to the data minimum
  float WXD = 0, WYD = 0;                        // working extent of the points
  float SUBDEN = 0;                              // sub-cell density of the contouring
  int NBT = 0;                                   // boundary vertices over all lines
  int ISAVE = 0;
  int NSECR = 0;
  float RFAC = 0;
  int NXC = 0, NYC = 0;
  float DXC = 0, DYC = 0;
  float WXT = 0, WYT = 0;  // map extent
  float XORG = 0, YORG = 0;
  float TURN = 0;  // the map rotation ANGLE as read, kept when ANGLE is set to 0
  int LB = 0;
  bool WRITES_SAVE = false;  // this program writes the save file when ISAVE = 0
};

extern DriverState DRIVER;

// Steps 1 to 3: the point records again, turned into the working frame; NP.
void READ_POINTS(int& NP, common::View1<std::int32_t>& IDP, DriverState& d);
// Steps 4 to 9: scale, margin option and faults.
void READ_SCALE_AND_FAULTS(DriverState& d);
// Steps 10 to 16: boundary lines, points off faults, the shift and the centring.
// `shift_boundaries` is false in the point-value program.
void WORKING_FRAME(int NP, DriverState& d, bool shift_boundaries);
// Steps 17 to 24: save-file switch and name, the support radius (gathering the points
// into cell order when it is chosen by coarse cells). As soon as the save file's name is
// read, the save file and the scratch file are registered as the run will use them and
// every file of the run is checked (whatever kind of file the parameter file is).
void CHOOSE_RADIUS(int NP, common::View1<std::int32_t>& IPERM, DriverState& d);
// Step 23: the radius by coarse cells (d.NSECR lowered until every cell holds a point,
// d.RFAC the factor on a cell's diagonal), then the points gathered into cell order.
void AUTOMATIC_RADIUS(int NP, common::View1<std::int32_t>& IPERM, DriverState& d);
// Step 25: boundary vertices to drawing units.
void SCALE_BOUNDARIES(DriverState& d);
// Steps 26 to 29: map extent and origin; the rotation is done with.
void EXTENT_AND_ORIGIN(DriverState& d);
// Steps 30 to 32: restore the coefficients or solve for them, points back in file order.
void FIT_OR_RESTORE(int NP, common::View1<std::int32_t>& IPERM, DriverState& d);
// Step 33: the save file, when ISAVE = 0.
void WRITE_SAVE_FILE(int NP, DriverState& d);

}  // namespace contour_map
