// Gaps in contour lines at faults. Every pen call passes here on its way to PLOT.
// While the gap logic is on (IGAPPEN not 10) a drawn point within GAP of a fault is not
// drawn; where a line enters or leaves that zone it is ended, or resumed, on the fault
// line itself, at the crossing of the step's line with the fault nearest to the point.
// The distances of the previous and the current point to each fault (DPREV, DCUR) carry
// the state from call to call; a move resets them to "far".
#include "drawing/fault_gap.hpp"

#include <algorithm>
#include <cmath>

#include "common/areas.hpp"
#include "drawing/boundary_geometry.hpp"
#include "drawing/script_writer.hpp"

namespace drawing {

namespace {

constexpr float kFar = 1.0e20f;

// Below this gap the segment skip of fault_distance is not used: the margin that keeps
// it exact would lose its meaning to underflow.
constexpr float kSmallestGapForSkip = 1.0e-15f;

// Distance from (x, y) to the nearest foot of a perpendicular on one of the segments of
// fault k, or kFar when no segment carries a foot.
float fault_distance(int k, float x, float y, float GAP) {
  const common::FaultSet& fs = common::FAULTSET;
  const common::FaultGap& g = common::FAULTGAP;
  float best = kFar;
  bool found = false;
  bool skip_far = GAP >= kSmallestGapForSkip && std::isfinite(GAP);
  for (int j = fs.NVC(k - 1) + 1; j <= fs.NVC(k) - 1; ++j) {
    float xA = g.XFS(j), yA = g.YFS(j), xB = g.XFS(j + 1), yB = g.YFS(j + 1);
    if (skip_far) {
      // A segment whose box, widened by twice the gap and a margin for rounding, does
      // not hold the point is farther than GAP from it: its distance could not change
      // any comparison with GAP, so it is not computed.
      float margin = 2.0f * GAP + 1.0e-6f * (std::fabs(xA) + std::fabs(xB) + std::fabs(yA) +
                                             std::fabs(yB) + std::fabs(x) + std::fabs(y));
      if (x < std::min(xA, xB) - margin || x > std::max(xA, xB) + margin ||
          y < std::min(yA, yB) - margin || y > std::max(yA, yB) + margin) {
        continue;
      }
    }
    float dx = xB - xA, dy = yB - yA;
    float len2 = dx * dx + dy * dy;
    if (len2 == 0.0f) continue;
    float T = ((x - xA) * dx + (y - yA) * dy) / len2;
    if (!(T >= 0.0f && T <= 1.0f)) continue;
    float fx = xA + T * dx;
    float fy = yA + T * dy;
    float ex = x - fx, ey = y - fy;
    float d = std::sqrt(ex * ex + ey * ey);
    if (!found || d < best) best = d;
    found = true;
  }
  return found ? best : kFar;
}

// Is fault k in transition: its two distances neither both above GAP nor both below?
bool in_transition(int k, float GAP) {
  const common::FaultGap& g = common::FAULTGAP;
  bool both_above = g.DPREV(k) > GAP && g.DCUR(k) > GAP;
  bool both_below = g.DPREV(k) < GAP && g.DCUR(k) < GAP;
  return !both_above && !both_below;
}

// C: the crossing, nearest to Q = (x, y), of the line through P and Q with a segment of
// a fault in transition (faults and segments in storage order; the first of equals).
bool crossing_point(float xP, float yP, float x, float y, float GAP, float& XC, float& YC) {
  const common::FaultSet& fs = common::FAULTSET;
  const common::FaultGap& g = common::FAULTGAP;
  bool found = false;
  float bestd2 = 0.0f;
  for (int k = 1; k <= fs.NF; ++k) {
    if (!in_transition(k, GAP)) continue;
    for (int j = fs.NVC(k - 1) + 1; j <= fs.NVC(k) - 1; ++j) {
      float xA = g.XFS(j), yA = g.YFS(j), xB = g.XFS(j + 1), yB = g.YFS(j + 1);
      float den = (x - xP) * (yB - yA) + (yP - y) * (xB - xA);
      if (den == 0.0f) continue;
      float T = ((xP - xA) * (yP - y) + (yP - yA) * (x - xP)) / den;
      if (!(T >= 0.0f && T <= 1.0f)) continue;
      float cx = xA + T * (xB - xA);
      float cy = yA + T * (yB - yA);
      float d2 = (cx - x) * (cx - x) + (cy - y) * (cy - y);
      if (!found || d2 < bestd2) {
        found = true;
        bestd2 = d2;
        XC = cx;
        YC = cy;
      }
    }
  }
  return found;
}

int inside_region(float x, float y) {
  if (common::BOUNDSET.NB == 0) return 1;
  int in = 0;
  INSIDE_BOUNDARY(x, y, in);
  return in;
}

void first_boundary_hit(float xa, float ya, float xe, float ye, float& xh, float& yh) {
  const common::BoundSet& b = common::BOUNDSET;
  SEGMENT_FIRST_HIT(xa, ya, xe, ye, xh, yh, b.XB.at(1), b.YB.at(1), b.NBP.at(1), b.NB);
}

}  // namespace

void PLOT_FAULT_GAP(float X, float Y, int IPEN) {
  common::FaultGap& g = common::FAULTGAP;
  const int NF = common::FAULTSET.NF;
  const float GAP = g.GAP;
  int pen = IPEN;
  bool plotted = false;

  bool pass = false;
  if (IPEN == 3) {
    for (int k = 1; k <= NF; ++k) g.DCUR(k) = kFar;
    pass = true;
  } else if (IPEN == -3 || g.IGAPPEN == 10 || IPEN == 999 || IPEN == -999 || NF == 0) {
    pass = true;
  }

  if (!pass) {
    // Current distances (a fault of weight 0 keeps its own).
    for (int k = 1; k <= NF; ++k) {
      if (common::FWA.FW(k) != 0.0f) g.DCUR(k) = fault_distance(k, X, Y, GAP);
    }
    // Suppression: the step runs inside some fault's zone.
    bool suppressed = false;
    for (int k = 1; k <= NF; ++k) {
      if (g.DPREV(k) < GAP && g.DCUR(k) < GAP) {
        suppressed = true;
        break;
      }
    }
    if (suppressed) {
      pen = 3;
    } else {
      const float xP = common::PLOTMASK.XPREV;
      const float yP = common::PLOTMASK.YPREV;
      bool have_c = false, c_done = false;
      float XC = 0.0f, YC = 0.0f;
      for (int k = 1; k <= NF; ++k) {
        if (!in_transition(k, GAP)) continue;
        pen = 3;
        bool at_gap = false;
        for (int j = 1; j <= NF; ++j) {
          if (g.DPREV(j) <= GAP && g.DCUR(j) <= GAP) {
            at_gap = true;
            break;
          }
        }
        if (at_gap) continue;
        // The set of faults in transition does not change within the call, so C is
        // found once.
        if (!c_done) {
          have_c = crossing_point(xP, yP, X, Y, GAP, XC, YC);
          c_done = true;
        }
        if (!have_c) continue;
        float J = std::max(std::fabs(X - XC), std::fabs(Y - YC));
        if (g.DPREV(k) >= GAP) {
          // Entry: the line is drawn on to the fault line.
          if (inside_region(XC, YC) == 1 && J <= g.JUMPD) {
            g.IGAPPEN = 2;
            PLOT(XC, YC, 2);
          } else {
            g.IGAPPEN = 3;
            float XH = XC, YH = YC;
            first_boundary_hit(XC, YC, xP, yP, XH, YH);
            PLOT(XH, YH, J <= g.JUMPD ? 2 : 3);
            if (!(XH == XC && YH == YC)) PLOT(XC, YC, 3);
          }
        } else {
          // Exit: the line resumes from the fault line.
          PLOT(XC, YC, 3);
          if (inside_region(X, Y) == 0) {
            g.IGAPPEN = 3;
            PLOT(X, Y, 3);
          } else {
            g.IGAPPEN = 2;
            float XH = XC, YH = YC;
            first_boundary_hit(XC, YC, X, Y, XH, YH);
            PLOT(XH, YH, 3);
            if (J > g.JUMPD) g.IGAPPEN = 3;
            if (!(XH == X && YH == Y)) PLOT(X, Y, g.IGAPPEN);
          }
        }
        plotted = true;
      }
    }
  }

  for (int k = 1; k <= NF; ++k) g.DPREV(k) = g.DCUR(k);
  if (!plotted) PLOT(X, Y, pen);
}

}  // namespace drawing
