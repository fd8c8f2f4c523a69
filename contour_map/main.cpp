/*
 * Entry point: passes the program name and CONTOUR_MAIN to run_program and returns its result as
 * the exit status.
 */
#include "common/program.hpp"
#include "contour_map/contour_main.hpp"

const char common::PROGRAM_NAME[] = "CONTOUR_MAP";

int main() { return common::run_program(common::PROGRAM_NAME, contour_map::CONTOUR_MAIN); }
