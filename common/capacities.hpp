// Build-time capacities of both programs.
#pragma once

namespace common {

constexpr int MAXPT = 40000;        // point slots: 39,999 points and the terminating record
constexpr int MAXNF = 99;           // faults
constexpr int MAXFV = 1000;         // fault vertices over all faults
constexpr int MAXNB = 5000;         // boundary lines
#ifndef FUZZ_WORK_LIMITS
constexpr int MAXBV = 9000000;      // boundary vertices over all lines (and in one line)
#else
constexpr int MAXBV = 20000;
#endif
constexpr int MAXSHT = 54;          // sheets
constexpr int MAXG = 505;           // leading dimension of the grid S and of IFLG
constexpr int MAXW = 1638000;       // words of WORK and values of each solver buffer
constexpr int MAXCROSS = 10000;     // contour crossings recorded per level
constexpr int MAXQ = 1000;          // query points of the point-value program
constexpr int TEXTLEN = 80;         // file names, sheet names and the title
constexpr int MAXBK = 65536;        // buckets of the point index of the surface evaluation

// Characters of one record read from a text file, its line end not counted. The longest
// record of a sound file is a save file's 39,999 coefficients written on one record, about
// 1,000,000 characters at 25 a value; 8 MiB leaves room for eight times that, and a
// record without an end (a device, a file of gigabytes without a line end) is refused
// once it has passed this many characters.
constexpr long MAXREC = 8L * 1024 * 1024;

// Grid sections along a sheet's longer side; a larger request is cut to this.
constexpr int MAXSECT = 500;

// Builds for the fuzz targets (-DFUZZ=ON) bound the work of one run, so that every run
// ends well within the fuzzer's time limit: fewer sections, sub-cells, traced levels and
// ticks per side, and fewer boundary vertices (above). The programs never set this.
#ifdef FUZZ_WORK_LIMITS
constexpr bool kFuzzWorkLimits = true;
#else
constexpr bool kFuzzWorkLimits = false;
#endif
constexpr int FUZZ_SECTIONS = 24;
constexpr int FUZZ_SUBCELLS = 4;
constexpr long FUZZ_LEVELS = 12;
constexpr long FUZZ_TICKS = 200;

}  // namespace common
