#include "surface/boundaries.hpp"

#include <cmath>
#include <string>

#include "common/areas.hpp"
#include "common/capacities.hpp"
#include "common/failure.hpp"
#include "common/records.hpp"

namespace surface {

namespace {

using common::MAXBV;
using common::MAXNB;

[[noreturn]] void REFUSE_CAPACITY(const std::string& what) {
  common::TextFile& f = common::UNITS.DAT;
  throw common::Failure(common::ERR_CAPACITY, what, f.name(), f.record());
}

// Value at the distance u from the parabola's origin.
double PARABOLA_AT(float A, float B, float C, double u) {
  return double(A) + double(B) * u + double(C) * (u * u);
}

// One parabola of the blend, through three vertices, with the arc length of its origin.
struct Parabola {
  float A = 0.0f, B = 0.0f, C = 0.0f;
  float S0 = 0.0f;  // arc length at which h = 0
};

// The parabola through vertices P, P+1, P+2 (P from 1 to NPT-2). On a closed line
// P = NPT-1 is the seam parabola through vertices NPT-1, NPT and 2, vertex NPT being
// the closing copy of vertex 1.
Parabola MAKE_PARABOLA(int P, int NPT, common::View1<const float> SARC,
                       common::View1<const float> VIN) {
  Parabola q;
  q.S0 = SARC(P);
  float H2 = SARC(P + 1) - SARC(P);
  float H3;
  float V3;
  if (P + 2 <= NPT) {
    H3 = SARC(P + 2) - SARC(P);
    V3 = VIN(P + 2);
  } else {
    H3 = float(double(SARC(NPT)) + double(SARC(2)) - double(SARC(NPT - 1)));
    V3 = VIN(2);
  }
  PARABOLA_COEFFS(VIN(P), VIN(P + 1), V3, H2, H3, q.A, q.B, q.C);
  return q;
}

// Resamples the line of N vertices in XT, YT and appends its points to XB, YB after
// the NBV vertices stored so far. SPACING is the wanted distance of the points in
// data units; a spacing that is not a positive number gives no points.
void RESAMPLE_LINE(int N, float SPACING, int& NBV) {
  common::BoundScratch& W = common::BSCRATCH;
  common::BoundSet& B = common::BOUNDSET;
  if (N < 1) return;

  // Arc lengths: the running sum is kept in double, each stored value rounded.
  double SUM = 0.0;
  W.SARC(1) = 0.0f;
  for (int K = 2; K <= N; ++K) {
    double DX = double(W.XT(K)) - double(W.XT(K - 1));
    double DY = double(W.YT(K)) - double(W.YT(K - 1));
    SUM += std::sqrt(DX * DX + DY * DY);
    W.SARC(K) = float(SUM);
  }
  float STOT = N < 2 ? 0.0f : float(SUM);
  int NOUT = 0;
  if (SPACING > 0.0f && std::isfinite(SPACING)) {
    try {
      NOUT = common::INT(SUM / double(SPACING), "resampled point count of a boundary line");
    } catch (const common::Failure& F) {  // name the file and record of the line
      throw common::Failure(F.number(), F.detail(), common::UNITS.DAT.name(),
                            common::UNITS.DAT.record());
    }
  }
  if (NOUT <= 0) return;

  // Vertices that add no arc length at single precision (repeated vertices) would
  // give intervals of zero length: keep one of each run. The line's last vertex
  // replaces the one kept before it, so that a closed line still ends on its start.
  int NPT = 1;
  for (int K = 2; K <= N; ++K) {
    if (W.SARC(K) > W.SARC(NPT)) {
      ++NPT;
    } else if (K < N) {
      continue;
    }
    W.XT(NPT) = W.XT(K);
    W.YT(NPT) = W.YT(K);
    W.SARC(NPT) = W.SARC(K);
  }
  if (NPT < 2) return;

  if (NOUT > MAXBV - NBV) {
    REFUSE_CAPACITY("a smoothed boundary line of " + std::to_string(NOUT) +
                    " points would take the boundary vertices over " +
                    std::to_string(MAXBV));
  }
  if (NOUT == 1) {  // one point: the line's start
    ++NBV;
    B.XB(NBV) = W.XT(1);
    B.YB(NBV) = W.YT(1);
    return;
  }

  common::View1<const float> XT(W.XT.at(1), NPT), YT(W.YT.at(1), NPT), SARC(W.SARC.at(1), NPT);
  int NFULL = NOUT / 100;
  int NREST = NOUT % 100;
  int NBATCH = NFULL + (NREST != 0 ? 1 : 0);
  for (int IB = 1; IB <= NBATCH; ++IB) {
    int NC = IB <= NFULL ? 100 : NREST;
    RESAMPLE_BATCH(NPT, XT, YT, NOUT, W.XBB, W.YBB, IB, NC, SARC, STOT);
    for (int J = 1; J <= NC; ++J) {
      ++NBV;
      B.XB(NBV) = W.XBB(J);
      B.YB(NBV) = W.YBB(J);
    }
  }
}

// Appends (X, Y) to the current line in XT, YT as vertex N + 1.
void PUT_LINE_VERTEX(int& N, float X, float Y) {
  if (N >= MAXBV) {
    REFUSE_CAPACITY("a boundary line has more than " + std::to_string(MAXBV) +
                    " vertices, its closing vertex included");
  }
  ++N;
  common::BSCRATCH.XT(N) = X;
  common::BSCRATCH.YT(N) = Y;
}

// Appends (X, Y) to the stored boundary vertices XB, YB as vertex NBV + 1.
void PUT_STORED_VERTEX(int& NBV, float X, float Y) {
  if (NBV >= MAXBV) {
    REFUSE_CAPACITY("the boundary lines have more than " + std::to_string(MAXBV) +
                    " vertices in all");
  }
  ++NBV;
  common::BOUNDSET.XB(NBV) = X;
  common::BOUNDSET.YB(NBV) = Y;
}

}  // namespace

void READ_BOUNDARIES() {
  common::BoundSet& B = common::BOUNDSET;
  common::BoundScratch& W = common::BSCRATCH;
  common::TextFile& DAT = common::UNITS.DAT;
  const common::Rotation& R = common::ROTATION;

  common::READ(DAT, B.NB);
  if (B.NB <= 0) {  // no lines; a negative count means none as well
    B.NB = 0;
    return;
  }
  if (B.NB > MAXNB) {
    REFUSE_CAPACITY(std::to_string(B.NB) + " boundary lines, at most " +
                    std::to_string(MAXNB) + " are possible");
  }

  // Resampled points lie about one drawing unit apart.
  const float SPACING = common::SCALEA.SCALE != 0.0f ? 1.0f / common::SCALEA.SCALE : 0.0f;

  int NBV = 0;  // vertices stored over all lines so far
  int ISMOOTH = 0;
  float XV = 0.0f, YV = 0.0f;
  for (int L = 1; L <= B.NB; ++L) {
    common::READ(DAT, W.ICLOSE, ISMOOTH);
    const int NBV0 = NBV;
    int N = 0;
    for (;;) {
      common::READ(DAT, XV, YV);
      if (XV == 9999.0f && YV == 9999.0f) break;
      float X = XV, Y = YV;
      if (R.ANGLE != 0.0f) {
        X = XV * R.COSA + YV * R.SINA;
        Y = YV * R.COSA - XV * R.SINA;
      }
      PUT_LINE_VERTEX(N, X, Y);
      if (ISMOOTH == 0) PUT_STORED_VERTEX(NBV, X, Y);
    }
    if (W.ICLOSE != 0 && N >= 1) {  // a closed line without vertices stays empty
      PUT_LINE_VERTEX(N, W.XT(1), W.YT(1));
      if (ISMOOTH == 0) PUT_STORED_VERTEX(NBV, W.XT(1), W.YT(1));
    }
    if (ISMOOTH != 0) RESAMPLE_LINE(N, SPACING, NBV);
    B.NBP(L) = NBV - NBV0;
  }
}

void RESAMPLE_BATCH(int NPT, common::View1<const float> XT, common::View1<const float> YT,
                    int NOUT, common::Array1<float, 100>& XBB,
                    common::Array1<float, 100>& YBB, int IB, int NC,
                    common::View1<const float> SARC, float STOT) {
  common::Array1<float, 100>& TPOS = common::BSCRATCH.TPOS;
  // A single point lies at the start of the line.
  const float STEP = NOUT > 1 ? STOT / float(NOUT - 1) : 0.0f;
  for (int J = 1; J <= NC; ++J) TPOS(J) = float(100 * (IB - 1) + J - 1) * STEP;
  BLEND_PARABOLAS(NPT, SARC, XT, NC, TPOS, XBB);
  BLEND_PARABOLAS(NPT, SARC, YT, NC, TPOS, YBB);
}

void BLEND_PARABOLAS(int NPT, common::View1<const float> SARC, common::View1<const float> VIN,
                     int NT, const common::Array1<float, 100>& TPOS,
                     common::Array1<float, 100>& VOUT) {
  if (NT <= 0 || NPT < 1) return;
  if (NPT == 1) {  // a single vertex: the curve is that point
    for (int J = 1; J <= NT; ++J) VOUT(J) = VIN(1);
    return;
  }
  if (NPT == 2) {  // too few vertices for a parabola: along the chord
    const double S1 = SARC(1);
    const double H = double(SARC(2)) - S1;
    for (int J = 1; J <= NT; ++J) {
      double T = TPOS(J);
      VOUT(J) = H != 0.0 ? float(double(VIN(1)) + (T - S1) * (double(VIN(2)) - VIN(1)) / H)
                         : VIN(1);
    }
    return;
  }

  const bool CLOSED = common::BSCRATCH.ICLOSE == 1;
  // The parabolas of interval I: the left one starts at vertex I-1 (on a closed line
  // at the seam for I = 1), the right one at vertex I (the seam for I = NPT-1). An
  // open line has no left parabola on its first interval and no right one on its last.
  int KEPT = 0;  // interval whose parabolas PL, PR are held; 0 = none
  Parabola PL, PR;
  int I = 1;
  for (int J = 1; J <= NT; ++J) {
    const float T = TPOS(J);
    while (I < NPT - 1 && T > SARC(I + 1)) ++I;

    const bool HAS_LEFT = CLOSED || I > 1;
    const bool HAS_RIGHT = CLOSED || I < NPT - 1;
    if (I != KEPT) {
      if (KEPT != 0 && I == KEPT + 1) {
        PL = PR;
      } else if (HAS_LEFT) {
        PL = MAKE_PARABOLA(I > 1 ? I - 1 : NPT - 1, NPT, SARC, VIN);
      }
      if (HAS_RIGHT) PR = MAKE_PARABOLA(I, NPT, SARC, VIN);
      KEPT = I;
    }

    // The seam parabola seen from interval 1 lies one period back in arc length.
    double UL = double(T) - double(PL.S0);
    if (CLOSED && I == 1) UL = double(T) + double(SARC(NPT)) - double(SARC(NPT - 1));
    const double UR = double(T) - double(PR.S0);

    double V;
    if (!HAS_LEFT) {
      V = PARABOLA_AT(PR.A, PR.B, PR.C, UR);
    } else if (!HAS_RIGHT) {
      V = PARABOLA_AT(PL.A, PL.B, PL.C, UL);
    } else {
      const double VL = PARABOLA_AT(PL.A, PL.B, PL.C, UL);
      const double VR = PARABOLA_AT(PR.A, PR.B, PR.C, UR);
      const double H = double(SARC(I + 1)) - double(SARC(I));
      V = H != 0.0 ? VL + (double(T) - double(SARC(I))) * (VR - VL) / H : VL;
    }
    VOUT(J) = float(V);
  }
}

void PARABOLA_COEFFS(float V1, float V2, float V3, float H2, float H3, float& A, float& B,
                     float& C) {
  A = V1;
  if (H3 == 0.0f) {  // all three at one place: a constant
    B = 0.0f;
    C = 0.0f;
    return;
  }
  const double E = (double(V3) - double(V1)) / double(H3);
  if (H2 == 0.0f || H2 == H3) {  // two of the points at one place: the straight line
    B = float(E);
    C = 0.0f;
    return;
  }
  const double D2 = double(H2), D3 = double(H3);
  B = float(E - (double(V3) * D2 + double(V1) * (D3 - D2) - double(V2) * D3) / (D2 * (D3 - D2)));
  // From the rounded B, so that the parabola still ends exactly on (H3, V3).
  C = float((E - double(B)) / D3);
}

}  // namespace surface
