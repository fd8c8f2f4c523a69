// Free-format records: list reads and list writes.
//
// A read takes its items one by one:  ListRead r(par); r(ANGLE)(IORG)(IGRID).end();
// (or READ(par, ANGLE, IORG, IGRID)).
// It starts on a new record, goes on to following records while it needs values,
// and end() skips what is left of its last record (a read with no items skips one
// record). A slash ends the read and leaves the remaining items unchanged; an empty
// value leaves its item unchanged; r*value repeats a value and r* stands for r
// empty values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/files.hpp"
#include "common/text.hpp"

namespace common {

class ListRead {
 public:
  explicit ListRead(TextFile& f) : f_(f) {}
  ListRead(const ListRead&) = delete;
  ListRead& operator=(const ListRead&) = delete;

  ListRead& operator()(int& v);
  ListRead& operator()(float& v);
  ListRead& operator()(double& v);
  ListRead& operator()(Text& v);
  // Ends the read: the rest of the current record is skipped.
  void end();
  // True once a slash has ended the read.
  bool slashed() const { return slash_; }

 private:
  enum class Tok { VALUE, EMPTY, SLASH };
  Tok next(std::string& value, bool& quoted);
  bool fill();  // next record into line_; false at end of file
  bool skip_blanks();
  void after_value();
  [[noreturn]] void malformed(const std::string& what, std::string_view tok);
  [[noreturn]] void eof();
  [[noreturn]] void long_text();

  TextFile& f_;
  std::string line_;
  std::size_t pos_ = 0;
  bool started_ = false;
  bool slash_ = false;
  bool need_sep_ = false;  // a value was taken and its separator not yet consumed
  long repeat_ = 0;        // copies left of a repeated value
  bool rep_empty_ = false;
  bool rep_quoted_ = false;
  std::string rep_value_;
  std::string scratch_;
};

// Convenience: one whole read of the given items.
template <class... Items>
void READ(TextFile& f, Items&... items) {
  ListRead r(f);
  (r(items), ...);
  r.end();
}

// A list write: items are laid out into records of at most 80 columns; end()
// writes them to the file, each ending with CR LF.
class ListWrite {
 public:
  explicit ListWrite(TextFile& f) : f_(f) {}
  ListWrite(const ListWrite&) = delete;
  ListWrite& operator=(const ListWrite&) = delete;

  ListWrite& operator()(int v);
  ListWrite& operator()(float v);
  ListWrite& operator()(double v);
  ListWrite& operator()(std::string_view text);
  ListWrite& operator()(const char* text) { return (*this)(std::string_view(text)); }
  ListWrite& operator()(const Text& text) { return (*this)(text.view()); }
  void end();

  // The records laid out so far (for tests).
  const std::vector<std::string>& records() const { return recs_; }

 private:
  void put_number(const std::string& field);
  TextFile& f_;
  std::vector<std::string> recs_;
  bool last_text_ = false;
};

// The 12-, 15- and 24-column fields of an integer, a real and a double.
std::string format_int(int v);
std::string format_real(float v);
std::string format_double(double v);

}  // namespace common
