// The frame of a main program: runs its body, turns a failure into one line on
// standard error and its number as exit status, and closes every file at the end
// (the scratch file "FN2" is deleted in every case).
#pragma once

namespace common {

int run_program(const char* name, void (*body)());

}  // namespace common
