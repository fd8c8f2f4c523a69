#include "common/program.hpp"
#include "point_values/point_values_main.hpp"

int main() { return common::run_program("POINT_VALUES", point_values::POINT_VALUES_MAIN); }
