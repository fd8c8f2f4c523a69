// The sheet layout: how the map is cut into sheets and how the grid of every sheet is
// laid out (sections, steps, node ranges), and the drawing values that the first sheet
// reads for all sheets. The layout is fixed once per run and refused, before any sheet
// is written, when it has no usable grid or more sheets than there is room for.
#pragma once

#include "contour_map/driver_steps.hpp"

namespace contour_map {

// The values of the sheet phase, kept for all sheets.
struct SheetState {
  int INX0 = 0, INY0 = 0;  // sheets along x and y
  int NSHT = 0;            // number of sheets
  int ISHEET = 0;          // running sheet number
  float WXS = 0, WYS = 0;  // extent of one sheet, data units
  float WXT = 0, WYT = 0;  // extent of the map, data units
  int NSECT = 0;           // sections along the longer side
  int NXI = 0, NYI = 0;    // grid sections (cells) of a sheet
  float DX = 0, DY = 0;    // grid steps, data units
  int NSUBX = 0, NSUBY = 0;  // contour sub-cells per grid cell along x and y
  int IOFF = 0;            // storage offset of node (1, 1) in S less one: 2 with the margin
  int ILO = 0, IHI = 0;    // node indices along y
  int JLO = 0, JHI = 0;    // node indices along x
  int M4 = 0, N4 = 0;      // stored rows and columns of S
  float XMAP0 = 0, YMAP0 = 0;  // the map origin, working frame
  float XOFF = 0, YOFF = 0;    // offset of the plot origin, drawing units
  // Read on the first sheet.
  float HLAB = 0, THT = 0;
  int CP3 = 0;
  float ZLO = 0, ZHI = 0, CINT = 0;
  float HTX = 0, HTT = 0;
  int NDEC = 0;
  float TICK = 0;
  int NLAB = 0;
  float MAJ = 0;  // NLAB x TICK
  int IPTS = 0;
  float RSYM = 0;
  int ILAB = 0;
  int IBDRAW = 0;
};

extern SheetState SHEETS;

// NSECT of record 15 as a count: a negative value is a cell size in drawing units taken
// over the whole map (E the larger map extent), then the count is cut to 500.
void SECTION_COUNT(int& NSECT, float SCALE, float WXT, float WYT);
// Sections of the sheet's sides: the longer side NSECT, the shorter its share, at least 3.
void SECTION_SPLIT(int NSECT, float WXS, float WYS, int& NXI, int& NYI);
// Grid steps, node ranges, M4 and N4 of the sheet grid for the margin option IMARG.
void NODE_RANGES(SheetState& s, int IMARG, float SCALE);

// With the grid on: refuses (ERR_LAYOUT) grid steps or contour sub-cell steps in drawing
// units that are not finite numbers above 0, and sets NSUBX and NSUBY.
void CHECK_GRID_STEPS(SheetState& s, float SCALE, float SUBDEN);

// Records 14 to 16 and the layout; N4 is the driver's argument.
void SHEET_LAYOUT(const DriverState& d, SheetState& s, int& N4);

}  // namespace contour_map
