#include "contour_map/driver_steps.hpp"

#include <cmath>

#include "common/areas.hpp"
#include "common/capacities.hpp"
#include "common/failure.hpp"
#include "common/records.hpp"
#include "surface/boundaries.hpp"
#include "surface/kernel_system.hpp"
#include "surface/point_prep.hpp"

namespace contour_map {

using namespace common;

DriverState DRIVER;

namespace {

[[noreturn]] void refuse_data(const std::string& what) {
  throw Failure(ERR_CAPACITY, what, UNITS.DAT.name(), UNITS.DAT.record());
}

// Occupancy of the coarse cells of the automatic radius. A point on a shared cell
// edge occupies both cells, so a point occupies at most four cells and more cells
// than four per point always leave one empty.
Array1<unsigned char, 4 * MAXPT> OCCUPIED;

}  // namespace

void READ_POINTS(int& NP, View1<std::int32_t>& IDP, DriverState& d) {
  PointSet& p = POINTSET;
  const Rotation& r = ROTATION;
  d.XMIN = 1.0E10f;
  d.YMIN = 1.0E10f;
  d.XMAX = -1.0E10f;
  d.YMAX = -1.0E10f;
  float x = 0.0f, y = 0.0f;
  int k = 0;
  for (;;) {
    ++k;
    if (k > IDP.n) refuse_data("more point records than the counting pass found");
    // Items that a record leaves unread keep their previous values: the identifier and
    // x, y those of the record before, as in the counting pass.
    IDP(k) = k > 1 ? IDP(k - 1) : 0;
    READ(UNITS.DAT, IDP(k), x, y, p.Z(k));
    if (IDP(k) != 0) {
      if (x < d.XMIN) d.XMIN = x;
      if (x > d.XMAX) d.XMAX = x;
      if (y < d.YMIN) d.YMIN = y;
      if (y > d.YMAX) d.YMAX = y;
    }
    if (r.ANGLE != 0.0f) {
      p.X(k) = x * r.COSA + y * r.SINA;
      p.Y(k) = y * r.COSA - x * r.SINA;
    } else {
      p.X(k) = x;
      p.Y(k) = y;
    }
    if (IDP(k) == 0) break;
  }
  NP = k - 1;
  p.NP = NP;
  if (NP == 0) {
    throw Failure(ERR_NO_POINTS, "the first point record has identifier 0", UNITS.DAT.name(),
                  UNITS.DAT.record());
  }
}

void READ_SCALE_AND_FAULTS(DriverState& d) {
  FaultSet& f = FAULTSET;
  Array0<float, MAXNF + 2>& FW = FWA.FW;
  const Rotation& r = ROTATION;
  READ(UNITS.PAR, SCALEA.SCALE, d.SUBDEN);
  f.NVC(0) = 0;
  FW(0) = 0.0f;
  READ(UNITS.DAT, f.NF);
  SCALEA.IMARG = 1;
  READ(UNITS.PAR, SCALEA.IMARG);
  if (f.NF > 0) SCALEA.IMARG = 1;
  if (f.NF > MAXNF) refuse_data("more than 99 faults");
  int NV = 0;  // a record without a count keeps the previous fault's
  for (int k = 1; k <= f.NF; ++k) {
    READ(UNITS.DAT, FW(k));
    if (FW(k) > 0.1f) FW(k) = 0.1f;
    READ(UNITS.DAT, f.IFA(k), f.IFB(k));
    READ(UNITS.DAT, NV);
    if (NV < 0) {
      throw Failure(ERR_VALUE, "negative vertex count of fault " + std::to_string(k),
                    UNITS.DAT.name(), UNITS.DAT.record());
    }
    if (NV > MAXFV - f.NVC(k - 1)) refuse_data("more than 1000 fault vertices");
    f.NVC(k) = f.NVC(k - 1) + NV;
    ListRead rd(UNITS.DAT);
    for (int i = f.NVC(k - 1) + 1; i <= f.NVC(k); ++i) rd(f.XF(i))(f.YF(i));
    rd.end();
    for (int i = f.NVC(k - 1) + 1; i <= f.NVC(k); ++i) {
      RAWXY.XFO(i) = f.XF(i);
      RAWXY.YFO(i) = f.YF(i);
      if (r.ANGLE != 0.0f) {
        float xr = f.XF(i), yr = f.YF(i);
        f.XF(i) = xr * r.COSA + yr * r.SINA;
        f.YF(i) = yr * r.COSA - xr * r.SINA;
      }
    }
  }
}

void WORKING_FRAME(int NP, DriverState& d, bool shift_boundaries) {
  PointSet& p = POINTSET;
  FaultSet& f = FAULTSET;
  BoundSet& b = BOUNDSET;
  surface::READ_BOUNDARIES();
  d.NBT = 0;
  if (b.NB > 0)
    for (int l = 1; l <= b.NB; ++l) d.NBT += b.NBP(l);
  if (f.NF > 0) surface::SHIFT_OFF_FAULTS(NP, NP, p.X);

  d.XSH = 1.0E9f;
  d.YSH = 1.0E9f;
  float xbig = -1.0E9f, ybig = -1.0E9f;
  for (int k = 1; k <= NP; ++k) {
    if (p.X(k) < d.XSH) d.XSH = p.X(k);
    if (p.Y(k) < d.YSH) d.YSH = p.Y(k);
    if (p.X(k) > xbig) xbig = p.X(k);
    if (p.Y(k) > ybig) ybig = p.Y(k);
  }
  for (int k = 1; k <= NP; ++k) {
    p.X(k) -= d.XSH;
    p.Y(k) -= d.YSH;
  }
  if (f.NF > 0 && f.NVC(f.NF) > 0) {
    for (int i = 1; i <= f.NVC(f.NF); ++i) {
      f.XF(i) -= d.XSH;
      f.YF(i) -= d.YSH;
    }
  }
  if (shift_boundaries && b.NB > 0 && d.NBT > 0) {
    for (int i = 1; i <= d.NBT; ++i) {
      b.XB(i) -= d.XSH;
      b.YB(i) -= d.YSH;
    }
  }
  double sum = 0.0;
  for (int k = 1; k <= NP; ++k) sum += p.Z(k);
  p.ZMEAN = static_cast<float>(sum / NP);
  for (int k = 1; k <= NP; ++k) p.Z(k) -= p.ZMEAN;
  d.WXD = xbig - d.XSH;
  d.WYD = ybig - d.YSH;
}

namespace {

// Cell counts along x and y for NSEC cells along the longer side of a W x H box.
void cell_counts(int NSEC, float W, float H, int& NXC, int& NYC) {
  if (H <= W) {
    NXC = NSEC;
    NYC = std::max(1, INT(static_cast<float>(NSEC) * H / W, "number of coarse cells"));
  } else {
    NYC = NSEC;
    NXC = std::max(1, INT(static_cast<float>(NSEC) * W / H, "number of coarse cells"));
  }
}

// Cells lo..hi (within 1..n) whose bounds may hold v, allowing for the rounding of
// the single-precision bounds.
void candidate_range(float v, float v0, float step, int n, int& lo, int& hi) {
  double eps = 1.0E-6 * (std::fabs(static_cast<double>(v)) + std::fabs(static_cast<double>(v0)) +
                         static_cast<double>(step) * n);
  double a = std::floor((v - eps - v0) / step) + 1.0;
  double b = std::floor((v + eps - v0) / step) + 1.0;
  lo = a < 1.0 ? 1 : (a > n ? n + 1 : static_cast<int>(a));
  hi = b > n ? n : (b < 1.0 ? 0 : static_cast<int>(b));
}

// True when every coarse cell holds at least one point (raw positions XR, YR).
bool all_cells_occupied(int NP, const DriverState& d) {
  const PointSet& p = POINTSET;
  const Rotation& r = ROTATION;
  const int ncell = d.NXC * d.NYC;
  for (int c = 1; c <= ncell; ++c) OCCUPIED(c) = 0;
  const float x0 = d.XMIN - 0.1f;
  const float y0 = d.YMIN - 0.1f;
  for (int k = 1; k <= NP; ++k) {
    float xr = (p.X(k) + d.XSH) * r.COSA - (p.Y(k) + d.YSH) * r.SINA;
    float yr = (p.Y(k) + d.YSH) * r.COSA + (p.X(k) + d.XSH) * r.SINA;
    // Candidate cells by division, widened by the rounding of the bounds; each is then
    // decided by its exact bounds.
    int ilo, ihi, jlo, jhi;
    candidate_range(xr, x0, d.DXC, d.NXC, ilo, ihi);
    candidate_range(yr, y0, d.DYC, d.NYC, jlo, jhi);
    for (int j = jlo; j <= jhi; ++j) {
      float ylo = y0 + static_cast<float>(j - 1) * d.DYC;
      float yhi = y0 + static_cast<float>(j) * d.DYC;
      if (yr < ylo || yr > yhi) continue;
      for (int i = ilo; i <= ihi; ++i) {
        float xlo = x0 + static_cast<float>(i - 1) * d.DXC;
        float xhi = x0 + static_cast<float>(i) * d.DXC;
        if (xr < xlo || xr > xhi) continue;
        OCCUPIED((j - 1) * d.NXC + i) = 1;
      }
    }
  }
  for (int c = 1; c <= ncell; ++c)
    if (OCCUPIED(c) == 0) return false;
  return true;
}

}  // namespace

void AUTOMATIC_RADIUS(int NP, View1<std::int32_t>& IPERM, DriverState& d) {
  PointSet& p = POINTSET;
  Reorder& s = REORDER;
  const float W = (d.XMAX - d.XMIN) + 0.2f;
  const float H = (d.YMAX - d.YMIN) + 0.2f;
  // More cells along one side than four per point always leave a cell empty.
  if (d.NSECR > 4 * NP) d.NSECR = 4 * NP;
  for (;;) {
    cell_counts(d.NSECR, W, H, d.NXC, d.NYC);
    d.DXC = W / static_cast<float>(d.NXC);
    d.DYC = H / static_cast<float>(d.NYC);
    // One cell spans the whole padded box: the search ends there even when points
    // moved off faults lie beyond the box.
    if (d.NSECR <= 1) break;
    if (static_cast<long>(d.NXC) * d.NYC <= 4L * NP && all_cells_occupied(NP, d)) break;
    --d.NSECR;
  }
  RADIUS.RS2 = (d.RFAC * d.RFAC) * (d.DXC * d.DXC + d.DYC * d.DYC);
  RADIUS.RS = std::sqrt(RADIUS.RS2);
  surface::ORDER_POINTS(IPERM, NP, d.XMIN, d.YMIN, d.XMAX, d.YMAX, d.XSH, d.YSH, d.NSECR,
                        ROTATION.COSA, ROTATION.SINA);
  for (int k = 1; k <= NP; ++k) {
    s.XS(k) = p.X(k);
    s.YS(k) = p.Y(k);
    s.ZS(k) = p.Z(k);
  }
  for (int k = 1; k <= NP; ++k) {
    p.X(k) = s.XS(IPERM(k));
    p.Y(k) = s.YS(IPERM(k));
    p.Z(k) = s.ZS(IPERM(k));
  }
}

namespace {

void RADIUS_BY_FACTOR(DriverState& d) {
  Radius& rad = RADIUS;
  if (d.RFAC > 0.0f) {
    float dx = d.XMAX - d.XMIN, dy = d.YMAX - d.YMIN;
    rad.RS2 = (d.RFAC * d.RFAC) * (dx * dx + dy * dy);
  } else if (d.RFAC < 0.0f) {
    rad.RS2 = d.RFAC * d.RFAC;
  } else {
    // A factor of 0: the diagonal of the working-frame data box is the radius.
    rad.RS2 = d.WXD * d.WXD + d.WYD * d.WYD;
  }
  rad.RS = std::sqrt(rad.RS2);
}

}  // namespace

void CHOOSE_RADIUS(int NP, View1<std::int32_t>& IPERM, DriverState& d) {
  READ(UNITS.PAR, d.ISAVE);
  READ(UNITS.PAR, TEXTS.SAVEFILE);
  if (MAPOPT.IGRID == 0) {
    READ(UNITS.PAR, d.NSECR);
    READ(UNITS.PAR, d.RFAC);
    return;
  }
  if (d.ISAVE == 1) UNITS.SAVE.open(TEXTS.SAVEFILE.view());
  if (d.ISAVE != 0) ListRead(UNITS.PAR).end();
  FAULTGAP.JUMPF = FAULTSET.NF > 0 ? 3.0f : 100.0f;
  if (d.ISAVE == 1) {
    ListRead(UNITS.PAR).end();
    READ(UNITS.SAVE, FWA.FW(0));
    READ(UNITS.SAVE, RADIUS.RS2);
    READ(UNITS.SAVE, RADIUS.RS);
    return;
  }
  READ(UNITS.PAR, d.NSECR);
  REORDER.NSECR0 = d.NSECR;
  READ(UNITS.PAR, d.RFAC);
  if (d.NSECR < 0) READ(UNITS.PAR, d.RFAC);
  if (d.NSECR > 0) {
    AUTOMATIC_RADIUS(NP, IPERM, d);
  } else {
    RADIUS_BY_FACTOR(d);
  }
}

void SCALE_BOUNDARIES(DriverState& d) {
  BoundSet& b = BOUNDSET;
  if (b.NB > 0 && d.NBT > 0) {
    for (int i = 1; i <= d.NBT; ++i) {
      b.XB(i) = b.XB(i) * SCALEA.SCALE;
      b.YB(i) = b.YB(i) * SCALEA.SCALE;
    }
  }
}

void EXTENT_AND_ORIGIN(DriverState& d) {
  Rotation& r = ROTATION;
  READ(UNITS.PAR, d.WXT, d.WYT);
  if (d.WXT == 0.0f) d.WXT = d.WXD;
  if (d.WYT == 0.0f) d.WYT = d.WYD;
  READ(UNITS.PAR, d.XORG, d.YORG);
  if (MAPOPT.IORG == 0) {
    ORIGIN.X0 = 0.0f;
    ORIGIN.Y0 = 0.0f;
  } else {
    ORIGIN.X0 = d.XORG * r.COSA + d.YORG * r.SINA - d.XSH;
    ORIGIN.Y0 = d.YORG * r.COSA - d.XORG * r.SINA - d.YSH;
  }
  r.ANGLE = 0.0f;
}

void FIT_OR_RESTORE(int NP, View1<std::int32_t>& IPERM, DriverState& d) {
  PointSet& p = POINTSET;
  Reorder& s = REORDER;
  d.LB = MAXW / (NP + 1);
  if (d.ISAVE == 1) {
    ListRead rd(UNITS.SAVE);
    for (int k = 1; k <= NP; ++k) rd(p.DA(k));
    rd.end();
    return;
  }
  surface::SOLVE_COEFFICIENTS(NP, d.LB, BUFFERS.AW, BUFFERS.BW, MAXW, 0);
  if (s.NSECR0 > 0) {
    // Back into file order: each coefficient moves unchanged with its point.
    for (int k = 1; k <= NP; ++k) {
      s.XS(k) = p.X(k);
      s.YS(k) = p.Y(k);
      s.ZS(k) = p.Z(k);
      s.DAS(k) = p.DA(k);
    }
    for (int k = 1; k <= NP; ++k) {
      p.DA(IPERM(k)) = s.DAS(k);
      p.X(IPERM(k)) = s.XS(k);
      p.Y(IPERM(k)) = s.YS(k);
      p.Z(IPERM(k)) = s.ZS(k);
    }
  }
}

void WRITE_SAVE_FILE(int NP, DriverState& d) {
  if (d.ISAVE != 0) return;
  TextFile& f = UNITS.SAVE;
  f.open(TEXTS.SAVEFILE.view());
  ListWrite{f}(FWA.FW(0)).end();
  ListWrite{f}(RADIUS.RS2).end();
  ListWrite{f}(RADIUS.RS).end();
  ListWrite w(f);
  for (int k = 1; k <= NP; ++k) w(POINTSET.DA(k));
  w.end();
}

}  // namespace contour_map
