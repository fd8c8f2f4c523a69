#include "common/program.hpp"
#include "contour_map/contour_main.hpp"

int main() { return common::run_program("CONTOUR_MAP", contour_map::CONTOUR_MAIN); }
