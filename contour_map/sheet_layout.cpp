// Sheet layout: records 14 to 16, the sections of a sheet's sides, the grid steps and the
// node ranges of both margin cases. A layout without a usable grid (no sections, a sheet
// extent of 0 or less, grid or sub-cell steps in drawing units that are not finite
// numbers above 0) and more sheets than the 54 names have room for are refused before
// any sheet is written, as is a script that is the same file as another of the run.
#include "contour_map/sheet_layout.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/areas.hpp"
#include "common/capacities.hpp"
#include "common/failure.hpp"
#include "common/records.hpp"
#include "common/run_files.hpp"
#include "contour_map/sheet_content.hpp"

namespace contour_map {

using namespace common;

SheetState SHEETS;

namespace {

[[noreturn]] void refuse_layout(const std::string& what) {
  throw Failure(ERR_LAYOUT, what, UNITS.PAR.name(), UNITS.PAR.record());
}

// A sheet extent that gives no area to draw on (0 or less, or not finite).
bool unusable_extent(float v) { return !(v > 0.0f) || !std::isfinite(v); }

// A drawing-unit step that cells are counted by: it must be a finite number above 0, or
// every quotient by it and every cell index taken from one is meaningless.
void require_step(float v, const char* what) {
  if (v > 0.0f && std::isfinite(v)) return;
  refuse_layout(std::string(what) + " in drawing units is " + number_text(v) +
                ": it must be a finite number above 0");
}

}  // namespace

void SECTION_COUNT(int& NSECT, float SCALE, float WXT, float WYT) {
  if (NSECT < 0) {
    const float E = std::max(WXT, WYT);
    const float cell = std::fabs(static_cast<float>(NSECT));
    // A count above 500 is cut to 500 below: a larger one need not fit an integer.
    NSECT = INT(std::min(SCALE * E / cell, 1000.0f), "number of grid sections");
  }
  if (NSECT > MAXSECT) NSECT = MAXSECT;
  if (kFuzzWorkLimits && NSECT > FUZZ_SECTIONS) NSECT = FUZZ_SECTIONS;
}

void SECTION_SPLIT(int NSECT, float WXS, float WYS, int& NXI, int& NYI) {
  const float n = static_cast<float>(NSECT);
  if (WXS <= WYS) {
    NYI = NSECT;
    NXI = std::max(3, INT(n * WXS / WYS, "number of grid sections"));
  } else {
    NXI = NSECT;
    NYI = std::max(3, INT(n * WYS / WXS, "number of grid sections"));
  }
}

void NODE_RANGES(SheetState& s, int IMARG, float SCALE) {
  Cells& c = CELLS;
  if (MAPOPT.IGRID == 0) {
    s.DX = s.DY = 0.0f;
    c.DXS = c.DYS = 0.0f;
    s.IOFF = s.ILO = s.IHI = s.JLO = s.JHI = s.M4 = s.N4 = 0;
    return;
  }
  s.DX = s.WXS / static_cast<float>(s.NXI);
  s.DY = s.WYS / static_cast<float>(s.NYI);
  c.DXS = SCALE * s.DX;
  c.DYS = SCALE * s.DY;
  if (IMARG == 0) {
    s.IOFF = 2;
    s.JLO = -1;
    s.JHI = s.NXI + 3;
    s.ILO = -1;
    s.IHI = s.NYI + 3;
    s.M4 = s.NYI + 5;
    s.N4 = s.NXI + 5;
  } else {
    s.IOFF = 0;
    s.JLO = 1;
    s.JHI = s.NXI + 1;
    s.ILO = 1;
    s.IHI = s.NYI + 1;
    s.M4 = s.NYI + 1;
    s.N4 = s.NXI + 1;
  }
}

void CHECK_GRID_STEPS(SheetState& s, float SCALE, float SUBDEN) {
  const Cells& c = CELLS;
  require_step(c.DXS, "the grid step along x");
  require_step(c.DYS, "the grid step along y");
  s.NSUBX = SUBCELLS(s.DX, SCALE, SUBDEN);
  s.NSUBY = SUBCELLS(s.DY, SCALE, SUBDEN);
  // The contour tracing divides the steps handed to it by the sub-cell counts.
  require_step(SCALE * s.DX / static_cast<float>(s.NSUBX), "the contour sub-cell step along x");
  require_step(SCALE * s.DY / static_cast<float>(s.NSUBY), "the contour sub-cell step along y");
}

void SHEET_LAYOUT(const DriverState& d, SheetState& s, int& N4) {
  const float SCALE = SCALEA.SCALE;
  s.XMAP0 = ORIGIN.X0;
  s.YMAP0 = ORIGIN.Y0;
  s.ISHEET = 0;

  READ(UNITS.PAR, s.INX0, s.INY0);
  const long nsht = static_cast<long>(s.INX0) * s.INY0;
  if (nsht > MAXSHT) {
    refuse_layout(std::to_string(s.INX0) + " x " + std::to_string(s.INY0) +
                  " sheets: at most " + std::to_string(MAXSHT) + " sheets are drawn");
  }
  s.NSHT = static_cast<int>(nsht);
  // Sheets are drawn only with at least one row and one column of them.
  const bool sheets = s.INX0 >= 1 && s.INY0 >= 1;
  if (sheets) {
    s.WXT = d.WXT;
    s.WYT = d.WYT;
    s.WXS = d.WXT / static_cast<float>(s.INX0);
    s.WYS = d.WYT / static_cast<float>(s.INY0);
    if (unusable_extent(s.WXS) || unusable_extent(s.WYS) || unusable_extent(SCALE * s.WXS) ||
        unusable_extent(SCALE * s.WYS)) {
      refuse_layout("a sheet of extent " + std::to_string(s.WXS) + " x " +
                    std::to_string(s.WYS) + " at scale " + std::to_string(SCALE) +
                    " has no area to draw on");
    }
  }

  READ(UNITS.PAR, s.NSECT);
  const int nsect_read = s.NSECT;
  if (sheets) {
    if (s.NSECT < 0 && MAPOPT.IGRID != 0) {
      // The count that a cell size gives, taken as SECTION_COUNT takes it.
      const float count = SCALE * std::max(d.WXT, d.WYT) / std::fabs(static_cast<float>(s.NSECT));
      if (!std::isfinite(count)) {
        refuse_layout("grid cells of size " + std::to_string(nsect_read) +
                      " give a section count of " + number_text(count) + " at scale " +
                      number_text(SCALE));
      }
    }
    SECTION_COUNT(s.NSECT, SCALE, d.WXT, d.WYT);
    if (s.NSECT < 1 && MAPOPT.IGRID != 0) {
      refuse_layout("grid sections " + std::to_string(nsect_read) +
                    " leave the sheet without a grid");
    }
    SECTION_SPLIT(s.NSECT, s.WXS, s.WYS, s.NXI, s.NYI);
  }

  if (s.NSHT >= 1) {
    ListRead rd(UNITS.PAR);
    for (int k = 1; k <= s.NSHT; ++k) rd(TEXTS.SHEETNAME(k));
    rd.end();
  } else {
    ListRead(UNITS.PAR).end();
  }
  // Every script is an output of the run: none may be the same file as another sheet's
  // script or as any other file that the run reads or writes.
  if (s.NSHT >= 1) REGISTER_SHEET_SCRIPTS(TEXTS.SHEETNAME, s.NSHT);
  if (!sheets) return;

  NODE_RANGES(s, SCALEA.IMARG, SCALE);
  if (MAPOPT.IGRID != 0) CHECK_GRID_STEPS(s, SCALE, d.SUBDEN);
  N4 = s.N4;
}

}  // namespace contour_map
