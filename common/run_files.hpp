// The files of a run: every file it reads and every file it writes, each under its
// role, so that an output that is the same file as an input or as another output is
// refused (ERR_SAME_FILE) before anything is written to it.
//
// The main programs register what they know at start-up (the fixed names, and the
// names that a look-ahead through the parameter file finds) and check at once; a
// routine that learns a name later registers it and checks again before its first
// write, e.g. the sheet loop once it has read the sheet names:
//   common::REGISTER_SHEET_SCRIPTS(common::TEXTS.SHEETNAME, NSHT);
#pragma once

#include <string>
#include <string_view>

#include "common/capacities.hpp"
#include "common/fixed_array.hpp"
#include "common/text.hpp"

namespace common {

enum FileUse : int { FILE_INPUT = 1, FILE_OUTPUT = 2 };

// Registers the file `name` (trailing blanks ignored) under `role`, the words that name
// it in a message ("the data file", "sheet script 3"). Registering a role again replaces
// its file. An empty name registers nothing: it is refused where the file is opened.
void REGISTER_FILE(std::string_view role, std::string_view name, int use);

// The absolute path that `name` leads to: "." and ".." taken out and every symbolic link
// followed, a dangling one included, to its final target (a relative target counts from
// the link's folder), whether or not that target exists. After 40 links, as the system
// allows, the name is taken as a loop and stands for itself: opening it fails.
std::string RESOLVED_PATH(std::string_view name);

// Are `a` and `b` one file? Files that both exist are one when they have the same device
// and inode; otherwise when their resolved paths agree. A character device (the null
// device, a terminal) keeps nothing that could be lost and is never one with another.
bool SAME_FILE(std::string_view a, std::string_view b);

// Refuses (ERR_SAME_FILE) the first output that is the same file as an input or as
// another output, by SAME_FILE.
void CHECK_FILES();

// Registers sheet scripts 1 to NSHT (outputs) under the names NAMES(1 .. NSHT), then
// checks every file of the run. Two sheets with one script are refused.
void REGISTER_SHEET_SCRIPTS(const Array1<Text, MAXSHT>& NAMES, int NSHT);

}  // namespace common
