// Input files for the end-to-end runs.
#pragma once

#include <string>

namespace e2e {

// Parameter records 14 onwards: one sheet of 20 sections named "sheet1.scr", colours
// off, the offset, title height, levels, ticks (every `tick` data units; 0: none) and
// labels, no posted points.
inline std::string par_sheet_records(const std::string& tick = "10.0") {
  return "1 1\n"
         "20\n"
         "'sheet1.scr'\n"
         "0\n"
         "10 10\n"
         "2.5 5.0 1\n"
         "0 100 10\n"
         "2.0\n"
         "2.5\n"
         "0\n" +
         tick +
         "\n"
         "5\n"
         "0\n";
}

// Parameter records 4 onwards for a map with the grid switch off (no fit): scale,
// margin option, save switch and name, the radius block, extent, origin, sheets and
// the drawing records.
inline std::string par_tail_no_grid() {
  return "1.0 4.0\n"
         "0\n"
         "2\n"
         "'fit.sav'\n"
         "0\n"
         "1.0\n"
         "0 0\n"
         "0 0\n" +
         par_sheet_records();
}

// A small data file: title, four points, no faults, no boundary lines.
inline std::string small_data(const std::string& title = "'Small map'") {
  return title + "\n"
         "1 0 0 10\n"
         "2 10 0 20\n"
         "3 0 10 30\n"
         "4 10 10 40\n"
         "0 0 0 0\n"
         "0\n"
         "0\n";
}

// The save file of a fit of small_data() with a radius of 5: no point lies within the
// radius of another, so every coefficient is the point's centred value.
inline const char* const SMALL_FIT_SAVE =
    "  0.0000000E+00\n"
    "   25.00000    \n"
    "   5.000000    \n"
    "  -15.0000000000000       -5.00000000000000        5.00000000000000     \n"
    "   15.0000000000000     \n";

}  // namespace e2e
