// Fixtures of the contour-tracing tests: shared areas and tracing state at zero, the
// recorded pen calls cleared, a sheet grid in the work area, and ways to fill it from a
// known function and to cut the recorded calls into polylines.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "common/areas.hpp"
#include "common/capacities.hpp"
#include "contouring/contour_grid.hpp"
#include "contouring/contour_state.hpp"
#include "contouring/pen_recorder.hpp"

namespace contouring_test {

class Contour : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    common::reset_areas();
    contouring::reset_contouring();
    CALLS.clear();
    common::SCALEA.SCALE = 1.0f;
    common::FAULTGAP.JUMPF = 100.0f;
  }

  // The sheet grid S(row, column) in the work area, leading dimension MAXG.
  common::GridView<float> S{common::WORK.F.at(1), common::MAXG,
                            static_cast<long>(common::MAXG) * common::MAXG};

  // Fills the nodes (margin included when IMARG is 0) with f(x, y) of the node's place
  // in grid steps: node (i, j) lies at (j - 1, i - 1).
  void fill(int NYG, int NXG, const std::function<double(double, double)>& f) {
    const int marg = common::SCALEA.IMARG == 0 ? 2 : 0;
    for (int i = 1 - marg; i <= NYG + marg; ++i) {
      for (int j = 1 - marg; j <= NXG + marg; ++j) {
        S(i + marg, j + marg) = static_cast<float>(f(j - 1, i - 1));
      }
    }
  }
  // The stored value of node (i, j), margin excluded.
  float& node(int i, int j) {
    const int marg = common::SCALEA.IMARG == 0 ? 2 : 0;
    return S(i + marg, j + marg);
  }

  // Runs CONTOUR_GRID with unit grid steps in drawing units.
  void contour(int NYG, int NXG, int NSUB, float ZLO, float ZHI, float CINT, float DXS = 1.0f,
               float DYS = 1.0f) {
    contouring::CONTOUR_GRID(NYG, NXG, S, common::MAXG, NSUB, NSUB, DXS, DYS, ZLO, ZHI, CINT);
  }

  // The levels selected for contours (SELECT_PEN with kind 1), in order.
  static std::vector<float> levels() {
    std::vector<float> out;
    for (const PenCall& c : CALLS) {
      if (c.select && c.code == 1) out.push_back(c.x);
    }
    return out;
  }

  struct Line {
    float level = 0;
    std::vector<PenCall> calls;  // move, draw, ..., move
  };
  // The contour lines: each begins with a move followed by a draw to the same point
  // (the frame's move is followed by a draw elsewhere) and ends with the next move.
  static std::vector<Line> lines() {
    std::vector<Line> out;
    float level = 0;
    for (std::size_t k = 0; k < CALLS.size(); ++k) {
      const PenCall& c = CALLS[k];
      if (c.select) {
        level = c.x;
        continue;
      }
      if (c.code == 3 && c.igappen == 2 && k + 1 < CALLS.size() && !CALLS[k + 1].select &&
          CALLS[k + 1].code == 2 && CALLS[k + 1].x == c.x && CALLS[k + 1].y == c.y) {
        Line l;
        l.level = level;
        l.calls.push_back(c);
        std::size_t n = k + 1;
        for (; n < CALLS.size() && !CALLS[n].select && CALLS[n].code == 2; ++n) {
          l.calls.push_back(CALLS[n]);
        }
        if (n < CALLS.size()) l.calls.push_back(CALLS[n]);
        out.push_back(l);
        k = n;
      }
    }
    return out;
  }
};

}  // namespace contouring_test
