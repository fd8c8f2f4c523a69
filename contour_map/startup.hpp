// Start-up steps that both main programs run: the rotation record, the counting pass,
// the work-area test and its split.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/fixed_array.hpp"

namespace contour_map {

// Regions of WORK handed to a driver.
struct WorkSplit {
  common::View1<std::int32_t> IDP;    // words 1 .. NP (and the terminator's slot after it)
  common::View1<std::int32_t> IPERM;  // words NP + 1 .. 2 NP
  common::GridView<float> S;          // from word 2 NP + 1 on, leading dimension MAXG
};

// Registers every file the run will read or write (common/run_files.hpp) and refuses an
// output that is the same file as another file of the run, and a scratch file "FN2" that
// the run will use but that exists and is not a regular file, before any file is
// created or written.
// The names in the parameter file are found by a look-ahead with a reader of its own
// (records 1 to 7, and on to the sheet names of record 16 when `sheets`), which leaves
// the run's own reading where it is; a read that fails there ends the look-ahead, and
// the run's own read meets the same failure in its turn. A parameter file that cannot
// be read twice (a pipe) is not looked into: its names are checked as they are read.
// When the parameter file cannot be read ahead, a fixed file of the run that leads to the
// scratch file "FN2" (PLOT.DAT and CHEKPF.DAT here) is refused too, whether or not the run
// will solve: opening it would create a file under the scratch file's name, which the
// refusal at the save-file switch would then leave behind.
void PLAN_RUN_FILES(bool sheets);
// Refuses (ERR_SAME_FILE) the fixed file `name`, opened before the save-file switch is
// read, when it leads to "FN2" and PLAN_RUN_FILES could not read the parameter file ahead.
void REFUSE_EARLY_SCRATCH_CLASH(std::string_view role, std::string_view name);
// Reads parameter records 1 (DATFILE) and 2 (not used), then registers the data file and
// checks every file of the run again, before the data file is opened.
void READ_DATA_FILE_NAME();
// The map rotation ANGLE (degrees) in radians, as the turn takes it.
float ANGLE_RADIANS(float ANGLE);
// Reads parameter record 3 (ANGLE, IORG, IGRID) and sets COSA, SINA.
void READ_ROTATION();
// Reads the title, then the point records up to the one whose identifier is 0 into
// X, Y, Z (and XO, YO); sets NP. Refuses more than 39,999 points.
void COUNTING_PASS();
// The work-area test; false (after "STORAGE NOT ENOUGH") when WORK is too small.
bool STORAGE_CHECK(int NP);
WorkSplit SPLIT_WORK(int NP);

}  // namespace contour_map
