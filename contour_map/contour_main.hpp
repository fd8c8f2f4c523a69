// The contour-map program's main program.
#pragma once

#include "common/capacities.hpp"
#include "common/fixed_array.hpp"
#include "contour_map/startup.hpp"

namespace contour_map {

void POINTS_HOOK(common::Array1<float, common::MAXPT>& X, int& NP);
void CONTOUR_MAIN();

}  // namespace contour_map
