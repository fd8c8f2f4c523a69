#include "point_values/point_values_driver.hpp"

#include <cmath>
#include <string>

#include "common/areas.hpp"
#include "common/failure.hpp"
#include "common/records.hpp"
#include "contour_map/driver_steps.hpp"
#include "surface/surface_eval.hpp"

namespace point_values {

using namespace common;

namespace {

Array1<float, MAXQ> ZQ;

}  // namespace

void POINT_VALUES_DRIVER(int& NP, GridView<float>& S, View1<std::int32_t>& IDP,
                         View1<std::int32_t>& IPERM, int& MAXG, int& N4, Text& TITLE) {
  (void)S, (void)MAXG, (void)N4, (void)TITLE;
  contour_map::DriverState& d = contour_map::DRIVER;
  d.WRITES_SAVE = false;  // the save file is only ever read here
  contour_map::READ_POINTS(NP, IDP, d);
  contour_map::READ_SCALE_AND_FAULTS(d);
  // The boundary lines are read but neither shifted nor scaled: nothing draws them.
  contour_map::WORKING_FRAME(NP, d, false);
  contour_map::CHOOSE_RADIUS(NP, IPERM, d);
  contour_map::EXTENT_AND_ORIGIN(d);
  if (MAPOPT.IGRID == 0) {
    // Without the grid switch no support radius is chosen and no fit can be made.
    throw Failure(ERR_NO_GRID,
                  "the point-value program needs the grid switch IGRID (record 3) not 0",
                  UNITS.PAR.name());
  }
  contour_map::FIT_OR_RESTORE(NP, IPERM, d);
  QUERY_POINTS(d.XSH, d.YSH);
}

void QUERY_POINTS(float XSH, float YSH) {
  const Rotation& r = ROTATION;
  TextFile& in = UNITS.DATAIN;
  in.open("datain.dat", Access::READ);
  float count = 0.0f;
  READ(in, count);
  if (count < 0.0f) {
    throw Failure(ERR_VALUE, "the query point count is negative", in.name(), in.record());
  }
  int NQ = INT(count, "query point count");
  if (NQ > MAXQ) {
    throw Failure(ERR_CAPACITY, "more than 1000 query points", in.name(), in.record());
  }
  // The points stay as they are from here on: one index serves every query point.
  surface::INDEX_POINTS();
  // A record that ends early keeps the previous query point's values.
  float XQ = 0.0f, YQ = 0.0f;
  for (int i = 1; i <= NQ; ++i) {
    READ(in, XQ, YQ);
    // Turned and shifted as the data points are (COSA, SINA keep the map rotation).
    float x = XQ * r.COSA + YQ * r.SINA - XSH;
    float y = YQ * r.COSA - XQ * r.SINA - YSH;
    if (!std::isfinite(x) || !std::isfinite(y)) {
      refuse_not_finite(std::isfinite(x) ? y : x,
                        "query point " + std::to_string(i) + " in the working frame", in.name(),
                        in.record());
    }
    surface::SURFACE_AT(x, y, ZQ(i));
    // A value beyond single precision is refused, never written.
    if (!std::isfinite(ZQ(i))) {
      refuse_not_finite(ZQ(i), "the surface value at query point " + std::to_string(i),
                        in.name(), in.record());
    }
  }
  // Opened only now, so that a failed read above leaves an earlier "plot.dat" as it was.
  TextFile& out = UNITS.PLOTOUT;
  out.open("plot.dat", Access::WRITE);
  out.end_here();  // no query points: an empty file, never an earlier run's values
  for (int i = 1; i <= NQ; ++i) ListWrite{out}(ZQ(i)).end();
}

}  // namespace point_values
