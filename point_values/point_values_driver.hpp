// The point-value driver: the fit as the contour-map driver prepares it, then the
// surface at every query point of "datain.dat" into "plot.dat".
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"
#include "common/text.hpp"

namespace point_values {

void POINT_VALUES_DRIVER(int& NP, common::GridView<float>& S, common::View1<std::int32_t>& IDP,
                         common::View1<std::int32_t>& IPERM, int& MAXG, int& N4,
                         common::Text& TITLE);
// Reads the query points, evaluates them and writes "plot.dat".
void QUERY_POINTS(float XSH, float YSH);

}  // namespace point_values
