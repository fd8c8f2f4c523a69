// Texts of 80 characters, blank-padded: file names, sheet names and the title.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/capacities.hpp"

namespace common {

class Text {
 public:
  Text() { c_.fill(' '); }
  Text(std::string_view s) { set(s); }  // NOLINT: a text is made from a string freely
  void set(std::string_view s) {
    c_.fill(' ');
    for (std::size_t k = 0; k < s.size() && k < c_.size(); ++k) c_[k] = s[k];
  }
  // All 80 characters, padding included.
  std::string_view view() const { return std::string_view(c_.data(), c_.size()); }
  // Without the trailing blanks.
  std::string trimmed() const {
    std::size_t n = c_.size();
    while (n > 0 && c_[n - 1] == ' ') --n;
    return std::string(c_.data(), n);
  }
  bool operator==(const Text& o) const { return c_ == o.c_; }

 private:
  std::array<char, TEXTLEN> c_;
};

}  // namespace common
