// Recording stand-ins of drawing::PLOT_MASKED and drawing::SELECT_PEN.
#include "contouring/pen_recorder.hpp"

#include "common/areas.hpp"
#include "drawing/layers.hpp"
#include "drawing/masking.hpp"

namespace contouring_test {
// Grows with every recorded call and is never cleared here, so each test must empty it before a
// run.
std::vector<PenCall> CALLS;
}  // namespace contouring_test

namespace drawing {

void PLOT_MASKED(float XP, float YP, int IPEN) {
  // The fault-gap switch and level are read at the moment of the call.
  contouring_test::CALLS.push_back(
      {false, XP, YP, IPEN, common::FAULTGAP.IGAPPEN, common::FAULTGAP.WLEVEL});
}

void SELECT_PEN(int KIND, float LEVEL) {
  // The level goes in x and the kind in code; select marks it apart from plots.
  contouring_test::CALLS.push_back(
      {true, LEVEL, 0.0f, KIND, common::FAULTGAP.IGAPPEN, common::FAULTGAP.WLEVEL});
}

}  // namespace drawing
