// The one failure type: a failed open, read or write, a refused input or an
// impossible state. Only the main programs catch it.
#pragma once

#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

namespace common {

// Error numbers, one per kind; each is the exit status of a run that ends with it.
enum ErrorNumber : int {
  ERR_OPEN = 10,          // a file cannot be opened
  ERR_READ = 11,          // a read failed in the system
  ERR_EOF = 12,           // end of file during a read
  ERR_VALUE = 13,         // malformed value
  ERR_WRITE = 14,         // a write failed
  ERR_EMPTY_NAME = 15,    // empty file name
  ERR_SAME_FILE = 16,     // an output file is an input or another output of the run
  ERR_CAPACITY = 20,      // input beyond a capacity
  ERR_INT_RANGE = 21,     // a value does not fit an integer
  ERR_NO_POINTS = 22,     // the data file has no points
  ERR_NO_CELL = 23,       // a point fell into no coarse cell
  ERR_SINGULAR = 24,      // zero or non-finite pivot in the solve
  ERR_NO_GRID = 25,       // the point-value program needs the grid switch on
  ERR_NOT_FINITE = 26,    // a coordinate, value or radius is not finite (or not above 0)
  ERR_LAYOUT = 27,        // the sheet layout has no usable grid or too many sheets
  ERR_DELETE = 28,        // the scratch file could not be deleted
  ERR_INTERNAL = 99,      // anything else (out of memory, a fault of the program)
};

// Standard text of each error number.
const char* error_text(int number);

class Failure : public std::runtime_error {
 public:
  Failure(int number, std::string detail, std::string file = {}, long record = 0);
  int number() const { return number_; }
  const std::string& detail() const { return detail_; }
  const std::string& file() const { return file_; }
  long record() const { return record_; }

 private:
  int number_;
  std::string detail_;
  std::string file_;
  long record_;
};

// `text` with every byte that is not printable ASCII written as an escape: a control
// character (NUL, CR, LF, TAB, DEL, ...) as \t, \r, \n or \xHH, a byte from 0x80 on
// (as of a byte-order mark, or any byte beyond ASCII) as \xHH. It prints as part of one
// whole line, and shows bytes that a terminal would hide or garble.
std::string escape_unprintable(std::string_view text);

// The one line that reports a failure on standard error (without the line end).
std::string failure_line(const char* program, const Failure& f);

// A number as the messages show it: up to seven significant digits.
std::string number_text(double v);

// Truncating conversion of a real to an integer (toward zero). Refuses a value
// that is not finite or does not fit in 32 bits instead of invoking undefined
// behaviour. `what` names the value in the message.
int INT(double v, const char* what = "value");

// Refuses (ERR_NOT_FINITE) a value that is not finite: `what` names it in the message,
// `file` and `record` say where it came from when they are known.
[[noreturn]] void refuse_not_finite(double value, const std::string& what,
                                    const std::string& file = {}, long record = 0);

// Refuses a value that is not finite (infinite or not a number) before it is used or
// written.
inline void require_finite(double value, const char* what) {
  if (!std::isfinite(value)) refuse_not_finite(value, what);
}

}  // namespace common
