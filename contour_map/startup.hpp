// Start-up steps that both main programs run: the rotation record, the counting pass,
// the work-area test and its split.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"

namespace contour_map {

// Regions of WORK handed to a driver.
struct WorkSplit {
  common::View1<std::int32_t> IDP;    // words 1 .. NP (and the terminator's slot after it)
  common::View1<std::int32_t> IPERM;  // words NP + 1 .. 2 NP
  common::GridView<float> S;          // from word 2 NP + 1 on, leading dimension MAXG
};

// Reads parameter record 3 (ANGLE, IORG, IGRID) and sets COSA, SINA.
void READ_ROTATION();
// Reads the title, then the point records up to the one whose identifier is 0 into
// X, Y, Z (and XO, YO); sets NP. Refuses more than 39,999 points.
void COUNTING_PASS();
// The work-area test; false (after "STORAGE NOT ENOUGH") when WORK is too small.
bool STORAGE_CHECK(int NP);
WorkSplit SPLIT_WORK(int NP);

}  // namespace contour_map
