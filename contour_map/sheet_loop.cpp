// The sheet loop: each sheet opens its script, sets up its layers and pens, shifts the
// data into its own frame, evaluates the surface on its grid, moves the plot origin by
// the offset and draws the title (first sheet), frame, points, boundary, contours and
// faults, then moves the origin back and undoes the shift. The drawing records of the
// parameter file (and the boundary-drawing switch of the data file) are read on the
// first sheet, at the points where they are first needed.
#include "contour_map/sheet_loop.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/areas.hpp"
#include "common/failure.hpp"
#include "common/records.hpp"
#include "contour_map/sheet_content.hpp"
#include "contour_map/sheet_frame.hpp"
#include "drawing/boundary_geometry.hpp"
#include "drawing/layers.hpp"
#include "drawing/masking.hpp"
#include "drawing/script_writer.hpp"
#include "surface/surface_eval.hpp"

namespace contour_map {

using namespace common;

namespace {

// Adds D to V(0) .. V(N - 1), in blocks of 8 that the compiler does as vector adds:
// each is the same single-precision addition as one at a time.
void ADD_TO_ALL(float* V, int N, float D) {
  int k = 0;
  for (; k + 8 <= N; k += 8) {
    for (int m = 0; m < 8; ++m) V[k + m] += D;
  }
  for (; k < N; ++k) V[k] += D;
}

// Adds D1, then D2, to V(0) .. V(N - 1): two additions in single precision for each, as
// two passes would make them, in one pass.
void ADD_TWICE_TO_ALL(float* V, int N, float D1, float D2) {
  int k = 0;
  for (; k + 8 <= N; k += 8) {
    for (int m = 0; m < 8; ++m) V[k + m] = (V[k + m] + D1) + D2;
  }
  for (; k < N; ++k) V[k] = (V[k] + D1) + D2;
}

// The shift back of the boundary that SHIFT_BACK left to the next shift into a sheet.
bool PENDING = false;
float PENDX = 0.0f, PENDY = 0.0f;

// Moves the NBT boundary vertices by (DX, DY): a loop over plain storage for each
// coordinate, its bounds checked once. Adding the negated shift gives the same bits as
// subtracting it.
void MOVE_BOUNDARY(BoundSet& b, int NBT, float DX, float DY) {
  (void)b.XB(NBT);
  (void)b.YB(NBT);
  ADD_TO_ALL(&b.XB(1), NBT, DX);
  ADD_TO_ALL(&b.YB(1), NBT, DY);
}

}  // namespace

void SHIFT_INTO_SHEET(int NP, const DriverState& d) {
  PointSet& p = POINTSET;
  FaultSet& f = FAULTSET;
  BoundSet& b = BOUNDSET;
  FaultGap& g = FAULTGAP;
  const float SCALE = SCALEA.SCALE;
  const float X0 = ORIGIN.X0, Y0 = ORIGIN.Y0;
  // A first sheet starts a run of sheets: a shift back left over by a run that stopped
  // between two sheets belongs to lines since replaced.
  if (SHEETS.ISHEET == 1) PENDING = false;
  const SheetState& s = SHEETS;
  // The sheets' windows, the area of a sheet in drawing units with a margin round it for
  // points just off the grid (queries further out walk every edge).
  const double W = static_cast<double>(SCALE) * s.WXS, H = static_cast<double>(SCALE) * s.WYS;
  const double cell = std::max(std::fabs(static_cast<double>(CELLS.DXS)),
                               std::fabs(static_cast<double>(CELLS.DYS)));
  const double pad = 0.1 * std::max(std::fabs(W), std::fabs(H)) + 4.0 * cell;
  const double WL = std::min(0.0, W) - pad, WR = std::max(0.0, W) + pad;
  const double WB = std::min(0.0, H) - pad, WT = std::max(0.0, H) + pad;
  // (One sheet gathers as well from every edge.)
  const bool cells = std::isfinite(pad) && s.INX0 >= 1 && s.INY0 >= 1 &&
                     s.INX0 * s.INY0 <= MAXBCELL && s.INX0 * s.INY0 > 1;
  // Before the first sheet's shift, each sheet's cell of the grid of sheets lists the
  // edges that can matter on it, so that each sheet's index visits only those.
  static double BINWL = 0.0, BINWR = 0.0, BINWB = 0.0, BINWT = 0.0;
  if (b.NB > 0 && cells && s.ISHEET == 1) {
    static double XLO[MAXBCELL], XHI[MAXBCELL], YLO[MAXBCELL], YHI[MAXBCELL];
    BINWL = WL;
    BINWR = WR;
    BINWB = WB;
    BINWT = WT;
    // Along one axis, the windows of the N columns (rows) of sheets, moved by the shifts
    // exactly as the sheets make them; and the largest shift.
    auto windows = [SCALE](int N, float map0, float step, double lo, double hi, double* LO,
                           double* HI) {
      double C = 0.0;
      for (int i = 1; i <= N; ++i) {
        const float c = SCALE * (map0 + static_cast<float>(i - 1) * step);
        C = std::max(C, std::fabs(static_cast<double>(c)));
        LO[i - 1] = lo + static_cast<double>(c);
        HI[i - 1] = hi + static_cast<double>(c);
      }
      return C;
    };
    const double CX = windows(s.INX0, s.XMAP0, s.WXS, WL, WR, XLO, XHI);
    const double CY = windows(s.INY0, s.YMAP0, s.WYS, WB, WT, YLO, YHI);
    drawing::BIN_BOUNDARY_SHEETS(s.INX0, XLO, XHI, CX, s.INY0, YLO, YHI, CY,
                                 s.INX0 * s.INY0);
  } else if (s.ISHEET == 1) {
    drawing::DROP_BOUNDARY_BINS();
  }
  for (int k = 1; k <= NP; ++k) {
    p.X(k) -= X0;
    p.Y(k) -= Y0;
  }
  if (b.NB > 0 && d.NBT > 0) {
    if (PENDING) {
      (void)b.XB(d.NBT);
      (void)b.YB(d.NBT);
      ADD_TWICE_TO_ALL(&b.XB(1), d.NBT, PENDX, -(SCALE * X0));
      ADD_TWICE_TO_ALL(&b.YB(1), d.NBT, PENDY, -(SCALE * Y0));
    } else {
      MOVE_BOUNDARY(b, d.NBT, -(SCALE * X0), -(SCALE * Y0));
    }
  }
  PENDING = false;
  if (f.NF > 0) {
    for (int k = 1; k <= f.NVC(f.NF); ++k) {
      f.XF(k) -= X0;
      f.YF(k) -= Y0;
      g.XFS(k) = SCALE * f.XF(k);
      g.YFS(k) = SCALE * f.YF(k);
    }
  }
  surface::INDEX_POINTS();
  // The boundary queries of the sheet go through an index of the shifted edges that can
  // matter on the sheet.
  if (b.NB > 0) {
    if (cells && s.ISHEET >= 1 && WL == BINWL && WR == BINWR && WB == BINWB && WT == BINWT) {
      drawing::INDEX_BOUNDARY(WL, WR, WB, WT, (s.ISHEET - 1) % s.INX0, (s.ISHEET - 1) / s.INX0);
    } else if (std::isfinite(pad)) {
      drawing::INDEX_BOUNDARY(WL, WR, WB, WT);
    } else {
      drawing::INDEX_BOUNDARY();
    }
  }
}

void SHIFT_BACK(int NP, const DriverState& d, bool defer) {
  PointSet& p = POINTSET;
  FaultSet& f = FAULTSET;
  BoundSet& b = BOUNDSET;
  const float SCALE = SCALEA.SCALE;
  const float X0 = ORIGIN.X0, Y0 = ORIGIN.Y0;
  for (int k = 1; k <= NP; ++k) {
    p.X(k) += X0;
    p.Y(k) += Y0;
  }
  if (f.NF > 0) {
    for (int k = 1; k <= f.NVC(f.NF); ++k) {
      f.XF(k) += X0;
      f.YF(k) += Y0;
    }
  }
  if (b.NB > 0 && d.NBT > 0) {
    if (defer) {
      PENDING = true;
      PENDX = SCALE * X0;
      PENDY = SCALE * Y0;
    } else {
      MOVE_BOUNDARY(b, d.NBT, SCALE * X0, SCALE * Y0);
    }
  }
  drawing::DROP_BOUNDARY_INDEX();
  surface::INDEX_POINTS();
}

void EVALUATE_GRID(GridView<float>& S, const SheetState& s) {
  for (int i = s.ILO; i <= s.IHI; ++i) {
    const float y = static_cast<float>(i - 1) * s.DY;
    for (int j = s.JLO; j <= s.JHI; ++j) {
      const float x = static_cast<float>(j - 1) * s.DX;
      float z = 0.0f;
      surface::SURFACE_AT(x, y, z);
      if (!std::isfinite(z)) {
        refuse_not_finite(z, "surface value at grid node (" + std::to_string(i) + ", " +
                                 std::to_string(j) + ") of sheet " + std::to_string(s.ISHEET));
      }
      S(i + s.IOFF, j + s.IOFF) = z;
    }
  }
}

void DRAW_SHEETS(int NP, GridView<float>& S, const View1<std::int32_t>& IDP, int& N4,
                 const Text& TITLE, const DriverState& d) {
  SheetState& s = SHEETS;
  SHEET_LAYOUT(d, s, N4);
  if (s.INY0 < 1) return;
  KEEP_POINT_PLACES(NP, d, s);
  const bool grid = MAPOPT.IGRID != 0;
  const bool bounds = BOUNDSET.NB > 0;
  for (int row = 1; row <= s.INY0; ++row) {
    for (int col = 1; col <= s.INX0; ++col) {
      FAULTGAP.IGAPPEN = 10;
      ++s.ISHEET;
      const bool first = s.ISHEET == 1;
      drawing::OPEN_SHEET_OUTPUT(TEXTS.SHEETNAME, s.ISHEET);
      drawing::DEFINE_LAYERS();
      drawing::SET_LAYER(0);
      if (first) drawing::SELECT_PEN(0, 0.0f);
      drawing::SELECT_PEN(2, 0.0f);
      if (first) READ(UNITS.PAR, s.XOFF, s.YOFF);

      ORIGIN.X0 = s.XMAP0 + static_cast<float>(col - 1) * s.WXS;
      ORIGIN.Y0 = s.YMAP0 + static_cast<float>(row - 1) * s.WYS;
      SHIFT_INTO_SHEET(NP, d);
      if (grid) EVALUATE_GRID(S, s);
      if (first) {
        READ(UNITS.PAR, s.HLAB, s.THT, s.CP3);
        // A negative height has no place in a text record: the script would stop there.
        if (s.THT < 0.0f) {
          throw Failure(ERR_VALUE,
                        "title height " + number_text(s.THT) +
                            " is below 0 and does not fit a text record",
                        UNITS.PAR.name(), UNITS.PAR.record());
        }
        READ(UNITS.PAR, s.ZLO, s.ZHI, s.CINT);
      }
      drawing::PLOT_MASKED(s.XOFF, s.YOFF, -3);

      if (first) {
        READ_FRAME_RECORDS(s);
        DRAW_TITLE(TITLE, s);
      }
      DRAW_FRAME(s, d);

      if (first) READ_POINT_RECORDS(s);
      POST_POINTS(NP, IDP, s);

      if (bounds) {
        drawing::SET_LAYER(4);
        // Without a grid there are no cells to flag.
        if (grid) FLAG_BOUNDARY_CELLS(s);
        if (first) READ(UNITS.DAT, s.IBDRAW);
        if (s.IBDRAW != 0) DRAW_BOUNDARY_LINES(s);
      }
      if (grid) DRAW_CONTOURS(S, s, d);

      FAULTGAP.IGAPPEN = 10;
      // Without a grid the masking has no cell flags: the faults are drawn unmasked.
      if (FAULTSET.NF > 0) DRAW_FAULTS(s, grid);

      drawing::SET_LAYER(0);
      drawing::PLOT_MASKED(-s.XOFF, -s.YOFF, -3);
      SHIFT_BACK(NP, d, s.ISHEET < s.INX0 * s.INY0);
    }
  }
}

}  // namespace contour_map
