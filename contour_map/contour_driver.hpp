// The contour-map driver: preparation, fit and sheets.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"
#include "common/text.hpp"

namespace contour_map {

void CONTOUR_DRIVER(int& NP, common::GridView<float>& S, common::View1<std::int32_t>& IDP,
                    common::View1<std::int32_t>& IPERM, int& MAXG, int& N4, common::Text& TITLE);

}  // namespace contour_map
