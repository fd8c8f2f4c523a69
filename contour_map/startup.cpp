#include "contour_map/startup.hpp"

#include <cmath>

#include "common/areas.hpp"
#include "common/capacities.hpp"
#include "common/failure.hpp"
#include "common/records.hpp"

namespace contour_map {

using namespace common;

void READ_ROTATION() {
  Rotation& r = ROTATION;
  READ(UNITS.PAR, r.ANGLE, MAPOPT.IORG, MAPOPT.IGRID);
  // The degree factor is a single-precision constant; cosine and sine are stored single.
  float rad = r.ANGLE * 0.0174533f;
  r.COSA = std::cos(rad);
  r.SINA = std::sin(rad);
}

void COUNTING_PASS() {
  PointSet& p = POINTSET;
  READ(UNITS.DAT, TEXTS.TITLE);
  // A record that ends early (a slash, an empty value) leaves the identifier as the
  // previous record left it, so only an identifier read as 0 ends the points.
  int id = 0;
  int k = 0;
  for (;;) {
    ++k;
    READ(UNITS.DAT, id, p.X(k), p.Y(k), p.Z(k));
    RAWXY.XO(k) = p.X(k);
    RAWXY.YO(k) = p.Y(k);
    if (id == 0) break;
    if (k == MAXPT) {
      // The terminating record needs the slot after the last point.
      throw Failure(ERR_CAPACITY, "more than 39999 point records", UNITS.DAT.name(),
                    UNITS.DAT.record());
    }
  }
  p.NP = k - 1;
}

bool STORAGE_CHECK(int NP) {
  long L = MAXW - (2L * NP + 1);
  if (L < NP + static_cast<long>(MAXG) * MAXG || L < 3L * NP + 2) {
    ListWrite(UNITS.CONSOLE)("STORAGE NOT ENOUGH").end();
    return false;
  }
  return true;
}

WorkSplit SPLIT_WORK(int NP) {
  WorkSplit w;
  // IDP also carries the terminating record's identifier in slot NP + 1, the first
  // word of IPERM.
  w.IDP = View1<std::int32_t>(WORK.I.at(1), NP + 1);
  w.IPERM = View1<std::int32_t>(WORK.I.at(NP + 1), NP);
  long first = 2L * NP + 1;
  w.S = GridView<float>(WORK.F.at(static_cast<int>(first)), MAXG, MAXW - first + 1);
  return w;
}

}  // namespace contour_map
