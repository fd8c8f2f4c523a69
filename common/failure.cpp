/*
 * Turns an error number into its fixed text and builds each Failure's message from the number,
 * that text, the file, the record and the detail. It also provides the one-line report, number
 * formatting and two refusals: a range-checked double-to-int conversion and a throw for a value
 * that is not finite.
 */
#include "common/failure.hpp"

#include <cmath>
#include <cstdio>

namespace common {

const char* error_text(int number) {
  switch (number) {
    case ERR_OPEN: return "file cannot be opened";
    case ERR_READ: return "read failed";
    case ERR_EOF: return "end of file during read";
    case ERR_VALUE: return "malformed value";
    case ERR_WRITE: return "write failed";
    case ERR_EMPTY_NAME: return "empty file name";
    case ERR_SAME_FILE: return "output file is an input file or another output";
    case ERR_CAPACITY: return "capacity exceeded";
    case ERR_INT_RANGE: return "value does not fit an integer";
    case ERR_NO_POINTS: return "no data points";
    case ERR_NO_CELL: return "point in no coarse cell";
    case ERR_SINGULAR: return "singular kernel system";
    case ERR_NO_GRID: return "grid switch is off";
    case ERR_NOT_FINITE: return "value not finite";
    case ERR_LAYOUT: return "unusable sheet layout";
    case ERR_DELETE: return "file cannot be deleted";
    // Also reached by ERR_INTERNAL and any number not listed.
    default: return "internal error";
  }
}

std::string escape_unprintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    // Printable ASCII is 0x20..0x7E; DEL (0x7F) and every byte from 0x80 fall through to the hex
    // escape, e.g. 0x7F becomes the four characters \x7F, which fit buf with its NUL.
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(ch);
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

// The message is built from the name and the detail with their unprintable bytes
// escaped, so that a NUL or a line end taken from a file never cuts or splits it, and a
// name shows every byte it holds.
static std::string compose(int number, const std::string& detail, const std::string& file,
                           long record) {
  // Example: number 13, file "a.txt", record 4, detail "x" gives: error 13: malformed value: file
  // "a.txt", record 4: x
  std::string s = "error " + std::to_string(number) + ": " + error_text(number);
  if (!file.empty()) s += ": file \"" + escape_unprintable(file) + "\"";
  // A record of 0 or less means none is known and is left out.
  if (record > 0) s += ", record " + std::to_string(record);
  if (!detail.empty()) s += ": " + escape_unprintable(detail);
  return s;
}

// The base is initialized first, so compose reads detail and file before the member initializers
// move them away.
Failure::Failure(int number, std::string detail, std::string file, long record)
    : std::runtime_error(compose(number, detail, file, record)),
      number_(number),
      detail_(std::move(detail)),
      file_(std::move(file)),
      record_(record) {}

std::string failure_line(const char* program, const Failure& f) {
  return std::string(program) + ": " + f.what();
}

std::string number_text(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.7g", v);
  return buf;
}

int INT(double v, const char* what) {
  // Every value strictly between -2147483649 and 2^31 truncates into int range, e.g. -2147483648.5
  // gives -2147483648 and 2147483647.9 gives 2147483647.
  if (!std::isfinite(v) || v >= 2147483648.0 || v <= -2147483649.0) {
    throw Failure(ERR_INT_RANGE, std::string(what) + " " + number_text(v));
  }
  return static_cast<int>(v);
}

void refuse_not_finite(double value, const std::string& what, const std::string& file,
                       long record) {
  const char* v = std::isnan(value) ? "not a number" : (value > 0 ? "+infinity" : "-infinity");
  throw Failure(ERR_NOT_FINITE, what + " is " + v, file, record);
}

}  // namespace common
