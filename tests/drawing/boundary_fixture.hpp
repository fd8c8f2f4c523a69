// Boundary lines for the drawing tests: stores lines into common::BOUNDSET.
#pragma once

#include <utility>
#include <vector>

#include "common/areas.hpp"

namespace drawing_test {

using Line = std::vector<std::pair<float, float>>;

inline void set_boundary(const std::vector<Line>& lines) {
  common::BoundSet& b = common::BOUNDSET;
  int k = 0;
  b.NB = static_cast<int>(lines.size());
  for (std::size_t l = 0; l < lines.size(); ++l) {
    b.NBP(static_cast<int>(l) + 1) = static_cast<int>(lines[l].size());
    for (const auto& [x, y] : lines[l]) {
      ++k;
      b.XB(k) = x;
      b.YB(k) = y;
    }
  }
}

// The square from (0, 0) to (side, side), stored closed, anticlockwise from the origin.
inline Line closed_square(float lo, float hi) {
  return {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}, {lo, lo}};
}

}  // namespace drawing_test
