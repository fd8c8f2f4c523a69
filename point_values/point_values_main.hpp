// The point-value program: start-up, duplicate-point check and pause.
#pragma once

#include "common/capacities.hpp"
#include "common/fixed_array.hpp"

namespace point_values {

// Reports every pair of points at the same position on the console and in
// "WRONG.DAT", then pauses once when anything was reported.
void CHECK_DUPLICATES(common::Array1<float, common::MAXPT>& X, int& NP);
// Writes the prompt and waits for one line of standard input (not at its end).
void PAUSE();
void POINT_VALUES_MAIN();

}  // namespace point_values
