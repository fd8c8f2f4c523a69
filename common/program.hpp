// The frame of a main program: gives closed standard descriptors the null device,
// makes SIGINT, SIGTERM and SIGHUP delete the scratch file and end the process with
// 128 + the signal's number, runs the body, turns a failure into one line on standard
// error and its number as exit status, and closes every file at the end (the scratch
// file "FN2" is deleted in every case; a deletion that fails is reported, ERR_DELETE).
#pragma once

namespace common {

int run_program(const char* name, void (*body)());

// The program's name for the messages, defined by each main program (constant, so that
// it is set before any code runs); where none is defined, the name it was started by.
extern const char PROGRAM_NAME[];

}  // namespace common
