#include "common/records.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "common/capacities.hpp"
#include "common/failure.hpp"

namespace common {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool ends_value(char c) { return is_blank(c) || c == ',' || c == '/'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// An optional sign, digits with an optional decimal point, an optional exponent
// introduced by E or D in either case with an optional sign. A valid number is left
// in the form strtof and strtod read (a D exponent becomes E).
bool real_syntax(std::string& t) {
  std::size_t k = 0;
  if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
  std::size_t digits = 0;
  while (k < t.size() && is_digit(t[k])) { ++k; ++digits; }
  if (k < t.size() && t[k] == '.') {
    ++k;
    while (k < t.size() && is_digit(t[k])) { ++k; ++digits; }
  }
  if (digits == 0) return false;
  if (k < t.size() && (t[k] == 'E' || t[k] == 'e' || t[k] == 'D' || t[k] == 'd')) {
    std::size_t e = k++;
    if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
    std::size_t ed = 0;
    while (k < t.size() && is_digit(t[k])) { ++k; ++ed; }
    if (ed == 0 || k != t.size()) return false;
    t[e] = 'E';
  }
  return k == t.size();
}

bool int_syntax(std::string_view t) {
  std::size_t k = 0;
  if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
  if (k == t.size()) return false;
  for (; k < t.size(); ++k)
    if (!is_digit(t[k])) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- reading

bool ListRead::fill() {
  if (!f_.next_record(line_)) return false;
  pos_ = 0;
  return true;
}

bool ListRead::skip_blanks() {
  while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
  return pos_ < line_.size();
}

// Takes the separator that follows a value: blanks, then at most one comma. The end
// of a record counts as a blank, so while only blanks are left the separator stays
// due and a comma that starts the next record still belongs to it.
void ListRead::after_value() {
  if (!skip_blanks()) return;
  if (line_[pos_] == ',') ++pos_;
  need_sep_ = false;
}

// The value is shown whole up to 80 characters; a longer one by its start, so that the
// message stays one readable line.
void ListRead::malformed(const std::string& what, std::string_view tok) {
  constexpr std::size_t shown = 80;
  std::string t(tok.substr(0, shown));
  if (tok.size() > shown) t += "...";
  throw Failure(ERR_VALUE, "\"" + t + "\" where " + what + " is due", f_.name(), f_.record());
}

// A quoted text may run over records, but holds no more than one record may.
void ListRead::long_text() {
  throw Failure(ERR_VALUE, "a quoted text longer than " + std::to_string(MAXREC) + " characters",
                f_.name(), f_.record());
}

// At the first record, no record was there: the file is empty (as a missing input file
// is, once its opening has created it).
void ListRead::eof() {
  throw Failure(ERR_EOF, f_.record() == 0 ? "the file is empty" : "", f_.name(),
                f_.record() + 1);
}

ListRead::Tok ListRead::next(std::string& value, bool& quoted) {
  if (repeat_ > 0) {
    --repeat_;
    value = rep_value_;
    quoted = rep_quoted_;
    return rep_empty_ ? Tok::EMPTY : Tok::VALUE;
  }
  if (slash_) return Tok::SLASH;
  if (!started_) {
    if (!fill()) eof();
    started_ = true;
  }
  for (;;) {
    if (need_sep_) after_value();
    if (!skip_blanks()) {
      if (!fill()) eof();
      continue;
    }
    break;
  }
  char c = line_[pos_];
  if (c == ',') {
    ++pos_;
    return Tok::EMPTY;
  }
  if (c == '/') {
    slash_ = true;
    return Tok::SLASH;
  }
  // A repeat count: digits followed by an asterisk.
  long count = 1;
  std::size_t k = pos_;
  while (k < line_.size() && is_digit(line_[k])) ++k;
  if (k > pos_ && k < line_.size() && line_[k] == '*') {
    std::string_view digits(line_.data() + pos_, k - pos_);
    errno = 0;
    long r = std::strtol(std::string(digits).c_str(), nullptr, 10);
    if (r <= 0 || errno == ERANGE || r > 100000000L) malformed("a repeat count", digits);
    count = r;
    pos_ = k + 1;
  }
  need_sep_ = true;
  value.clear();
  quoted = false;
  Tok tok = Tok::VALUE;
  if (pos_ >= line_.size() || ends_value(line_[pos_])) {
    tok = Tok::EMPTY;  // r* alone: r empty values
  } else if (line_[pos_] == '\'' || line_[pos_] == '"') {
    char delim = line_[pos_++];
    quoted = true;
    for (;;) {
      if (pos_ >= line_.size()) {  // the text goes on in the next record
        if (value.size() > static_cast<std::size_t>(MAXREC)) long_text();
        if (!fill()) eof();
        continue;
      }
      char ch = line_[pos_];
      if (ch == delim) {
        if (pos_ + 1 < line_.size() && line_[pos_ + 1] == delim) {
          value += delim;
          pos_ += 2;
          continue;
        }
        ++pos_;
        break;
      }
      value += ch;
      ++pos_;
    }
    if (value.size() > static_cast<std::size_t>(MAXREC)) long_text();
  } else {
    std::size_t start = pos_;
    while (pos_ < line_.size() && !ends_value(line_[pos_])) ++pos_;
    value.assign(line_, start, pos_ - start);
  }
  if (count > 1) {
    repeat_ = count - 1;
    rep_empty_ = tok == Tok::EMPTY;
    rep_quoted_ = quoted;
    rep_value_ = value;
  }
  return tok;
}

ListRead& ListRead::operator()(int& v) {
  bool quoted = false;
  if (next(scratch_, quoted) != Tok::VALUE) return *this;
  if (quoted || !int_syntax(scratch_)) malformed("an integer", scratch_);
  errno = 0;
  long long r = std::strtoll(scratch_.c_str(), nullptr, 10);
  if (errno == ERANGE || r > 2147483647LL || r < -2147483648LL) {
    malformed("a 32-bit integer", scratch_);
  }
  v = static_cast<int>(r);
  return *this;
}

ListRead& ListRead::operator()(float& v) {
  bool quoted = false;
  if (next(scratch_, quoted) != Tok::VALUE) return *this;
  if (quoted || !real_syntax(scratch_)) malformed("a real", scratch_);
  float r = std::strtof(scratch_.c_str(), nullptr);
  if (!std::isfinite(r)) malformed("a real in single-precision range", scratch_);
  v = r;
  return *this;
}

ListRead& ListRead::operator()(double& v) {
  bool quoted = false;
  if (next(scratch_, quoted) != Tok::VALUE) return *this;
  if (quoted || !real_syntax(scratch_)) malformed("a double", scratch_);
  double r = std::strtod(scratch_.c_str(), nullptr);
  if (!std::isfinite(r)) {
    // The largest double is written rounded up in its sixteenth digit
    // (1.797693134862316E+308): read back, such a value is the largest double again.
    long double l = std::strtold(scratch_.c_str(), nullptr);
    if (!(std::fabs(l) <= 1.797693134862316E+308L)) malformed("a double in range", scratch_);
    r = std::copysign(std::numeric_limits<double>::max(), static_cast<double>(l));
  }
  v = r;
  return *this;
}

ListRead& ListRead::operator()(Text& v) {
  bool quoted = false;
  if (next(scratch_, quoted) != Tok::VALUE) return *this;
  v.set(scratch_);
  return *this;
}

void ListRead::end() {
  if (!started_) {
    if (!fill()) eof();  // a read with no items skips one record
    started_ = true;
  }
}

// ---------------------------------------------------------------- writing

namespace {

// The exponent written after the 'e' that ends at END.
int exponent_after(const char* e, const char* end) {
  int ex = 0;
  std::from_chars(e + 1 + (e[1] == '+'), end, ex);
  return ex;
}

// Plain notation when the magnitude, rounded to `sig` significant digits, lies in
// [0.1, 10^maxexp): `sig` digits with the point always shown, right-justified in
// `plainw` columns and followed by `trail` blanks. Otherwise, zero included, one digit,
// the point, `sig` digits, E, the exponent's sign and `expdig` digits, right-justified
// in `width` columns. The digits are those of printf's "%.*E" and "%#*.*f", which
// std::to_chars gives exactly as printf rounds them (correctly, halves to even), at a
// fraction of the cost.
std::string format_float(double v, int sig, int maxexp, int plainw, int trail, int width,
                         int expdig) {
  char buf[128];  // room for every value: at most 16 digits before the point, 15 after
  std::string out;
  if (!std::isfinite(v)) {
    std::snprintf(buf, sizeof buf, "%*s", width, std::isnan(v) ? "NaN" : v < 0 ? "-Infinity" : "Infinity");
    return buf;
  }
  // The exponent of v rounded to sig digits.
  char* end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, sig - 1).ptr;
  int ex = exponent_after(std::find(buf, end, 'e'), end);
  if (v != 0.0 && ex >= -1 && ex < maxexp) {
    const int decimals = sig - 1 - ex;
    end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals).ptr;
    if (decimals == 0) *end++ = '.';
    const int n = static_cast<int>(end - buf);
    if (n < plainw) out.assign(static_cast<std::size_t>(plainw - n), ' ');
    out.append(buf, static_cast<std::size_t>(n));
    out.append(static_cast<std::size_t>(trail), ' ');
    return out;
  }
  end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, sig).ptr;
  const char* e = std::find(buf, end, 'e');
  ex = exponent_after(e, end);
  std::string s(buf, static_cast<std::size_t>(e - buf));
  char x[16];
  std::snprintf(x, sizeof x, "E%c%0*d", ex < 0 ? '-' : '+', expdig, ex < 0 ? -ex : ex);
  s += x;
  if (static_cast<int>(s.size()) < width) out.assign(static_cast<std::size_t>(width) - s.size(), ' ');
  out += s;
  return out;
}

}  // namespace

std::string format_int(int v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%12d", v);
  return buf;
}

std::string format_real(float v) { return format_float(v, 7, 7, 11, 4, 15, 2); }

std::string format_double(double v) { return format_float(v, 15, 15, 19, 5, 24, 3); }

void ListWrite::put_number(const std::string& field) {
  if (recs_.empty() ||
      (!recs_.back().empty() && recs_.back().size() + field.size() > 80)) {
    recs_.emplace_back();
  }
  recs_.back() += field;
  last_text_ = false;
}

ListWrite& ListWrite::operator()(int v) {
  put_number(format_int(v));
  return *this;
}

ListWrite& ListWrite::operator()(float v) {
  put_number(format_real(v));
  return *this;
}

ListWrite& ListWrite::operator()(double v) {
  put_number(format_double(v));
  return *this;
}

ListWrite& ListWrite::operator()(std::string_view text) {
  if (!recs_.empty() && !recs_.back().empty()) {
    std::size_t width = text.size() + (last_text_ ? 0 : 1);
    if (recs_.back().size() + width <= 80) {
      if (!last_text_) recs_.back() += ' ';
      recs_.back() += text;
      last_text_ = true;
      return *this;
    }
  }
  if (recs_.empty() || !recs_.back().empty()) recs_.emplace_back();
  // Starts a record: one blank, then the text, continued on further records that
  // each begin with one blank when it does not fit.
  do {
    std::size_t n = text.size() < 79 ? text.size() : 79;
    recs_.back() += ' ';
    recs_.back() += text.substr(0, n);
    text.remove_prefix(n);
    if (!text.empty()) recs_.emplace_back();
  } while (!text.empty());
  last_text_ = true;
  return *this;
}

void ListWrite::end() {
  if (recs_.empty()) recs_.emplace_back();
  for (const std::string& r : recs_) f_.write_record(r);
}

}  // namespace common
