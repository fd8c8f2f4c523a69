// Points moved off fault lines, and the ordering of the points by coarse cells.
#pragma once

#include <cstdint>

#include "common/capacities.hpp"
#include "common/fixed_array.hpp"

namespace surface {

void SHIFT_OFF_FAULTS(int NPIN, int& NP, common::Array1<float, common::MAXPT>& X);

void ORDER_POINTS(common::View1<std::int32_t>& IPERM, int NP, float& XMIN, float& YMIN,
                  float& XMAX, float& YMAX, float XSH, float YSH, int NSEC, float COSA,
                  float SINA);

}  // namespace surface
