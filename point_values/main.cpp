/*
 * Runs the point-value program through the shared runner and exits with the status it returns.
 */
#include "common/program.hpp"
#include "point_values/point_values_main.hpp"

const char common::PROGRAM_NAME[] = "POINT_VALUES";

int main() { return common::run_program(common::PROGRAM_NAME, point_values::POINT_VALUES_MAIN); }
