// The blocked elimination of "FN2" against the same elimination done one pivot row
// after the other on the whole matrix in memory: the coefficients and the rewritten
// records must be the same to the last bit, whatever the blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/areas.hpp"
#include "common/failure.hpp"
#include "surface/band_solve.hpp"
#include "surface_fixture.hpp"

namespace {

using common::BUFFERS;
using common::POINTSET;
using common::UNITS;
using surface_test::failure_number;

// A symmetric system stored as band rows: band[g][c - 1] = a(g, g + c - 1) (0-based g).
struct BandSystem {
  int N = 0, NBAND = 0;
  std::vector<std::vector<double>> band;
  std::vector<double> rhs;
};

// Random sparse band with exact zeros inside it and rows of different reach, made
// diagonally dominant so that no pivot vanishes.
BandSystem random_system(int N, int NBAND, double density, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> val(-0.5, 0.5), unit(0.0, 1.0);
  BandSystem s;
  s.N = N;
  s.NBAND = NBAND;
  s.band.assign(N, std::vector<double>(NBAND, 0.0));
  s.rhs.resize(N);
  std::vector<double> rowsum(N, 0.0);
  for (int g = 0; g < N; ++g) {
    const int reach = 2 + static_cast<int>(unit(gen) * (NBAND - 1));  // 2 .. NBAND
    for (int c = 2; c <= reach && g + c - 1 < N; ++c) {
      if (unit(gen) >= density) continue;
      const double v = val(gen);
      s.band[g][c - 1] = v;
      rowsum[g] += std::fabs(v);
      rowsum[g + c - 1] += std::fabs(v);
    }
    s.rhs[g] = 10.0 * val(gen);
  }
  for (int g = 0; g < N; ++g) s.band[g][0] = 1.0 + rowsum[g] + unit(gen);
  return s;
}

// Writes the system to "FN2" in the band layout: values 1..NBAND, then the right-hand
// side, in records somewhat longer than that.
void write_fn2(const BandSystem& s) {
  UNITS.FN2.open("FN2", s.NBAND + 4);
  for (int g = 0; g < s.N; ++g) {
    std::vector<double> rec = s.band[g];
    rec.push_back(s.rhs[g]);
    UNITS.FN2.write(g + 1, rec.data(), s.NBAND + 1, 1);
  }
}

// The elimination one pivot row after the other, each over its targets in order, with
// the zero tests of the pivot row, then back substitution. `s` is left eliminated.
std::vector<double> eliminate_in_memory(BandSystem& s) {
  auto& a = s.band;
  for (int k = 0; k < s.N; ++k) {
    for (int c = 2; c <= s.NBAND; ++c) {
      const int r = k + c - 1;
      if (r >= s.N) break;
      if (a[k][c - 1] == 0.0) continue;
      const double f = a[k][c - 1] / a[k][0];
      for (int m = c; m <= s.NBAND; ++m) {
        if (a[k][m - 1] != 0.0) a[r][m - c] = a[r][m - c] - f * a[k][m - 1];
      }
      s.rhs[r] = s.rhs[r] - f * s.rhs[k];
    }
  }
  std::vector<double> x(s.N);
  for (int g = s.N - 1; g >= 0; --g) {
    double sum = s.rhs[g];
    for (int j = g + 1; j <= g + s.NBAND - 1 && j < s.N; ++j) {
      if (a[g][j - g] != 0.0) sum = sum - a[g][j - g] * x[j];
    }
    x[g] = sum / a[g][0];
  }
  return x;
}

// Largest |A x - b| of the symmetric system.
double residual(const BandSystem& s, const std::vector<double>& x) {
  double worst = 0.0;
  for (int i = 0; i < s.N; ++i) {
    double r = -s.rhs[i];
    for (int j = 0; j < s.N; ++j) {
      const int lo = i < j ? i : j, d = i < j ? j - i : i - j;
      if (d < s.NBAND) r += s.band[lo][d] * x[j];
    }
    worst = std::fmax(worst, std::fabs(r));
  }
  return worst;
}

void band_solve(int N, int NROWS, int NBAND) {
  surface::BAND_SOLVE(N, NROWS, POINTSET.DA, NBAND, BUFFERS.AW, BUFFERS.BW);
}

class BandSolve : public surface_test::InTempDir {};

struct SolveCase {
  const char* name;
  int N, NBAND, NROWS;
  double density;
};

TEST_F(BandSolve, BlocksGiveTheBitsOfTheEliminationInMemory) {
  const SolveCase cases[] = {
      {"one block (N <= HALF)", 12, 5, 40, 0.7},
      {"N a multiple of HALF, last block full", 24, 5, 12, 0.7},
      {"odd NROWS leaves a buffer row unused", 23, 4, 9, 0.8},
      {"band wider than a half-buffer, LOOK = 4", 40, 11, 7, 0.6},
      {"band as wide as the system", 9, 9, 4, 1.0},
      {"dense band, several tiles per block", 500, 80, 180, 1.0},
      {"sparse band, LOOK = 2", 500, 80, 100, 0.15},
      {"short band", 300, 3, 20, 1.0},
  };
  unsigned seed = 7;
  for (const SolveCase& c : cases) {
    SCOPED_TRACE(c.name);
    BandSystem s = random_system(c.N, c.NBAND, c.density, ++seed);
    const BandSystem original = s;
    write_fn2(s);
    band_solve(c.N, c.NROWS, c.NBAND);
    const std::vector<double> x = eliminate_in_memory(s);
    for (int g = 1; g <= c.N; ++g) ASSERT_EQ(POINTSET.DA(g), x[g - 1]) << "row " << g;
    EXPECT_LT(residual(original, x), 1e-10);
    // The records hold the eliminated rows and right-hand sides.
    std::vector<double> rec(c.NBAND + 1);
    for (int g = 1; g <= c.N; ++g) {
      UNITS.FN2.read(g, rec.data(), c.NBAND + 1, 1);
      for (int q = 0; q < c.NBAND; ++q) ASSERT_EQ(rec[q], s.band[g - 1][q]) << g << " " << q;
      ASSERT_EQ(rec[c.NBAND], s.rhs[g - 1]) << "row " << g;
    }
    UNITS.FN2.close(false);
  }
}

TEST_F(BandSolve, DiagonalSystemsAndASingleRow) {
  // Band 2 with every off-diagonal zero, over several blocks: each coefficient is its
  // right-hand side over its diagonal.
  BandSystem s;
  s.N = 7;
  s.NBAND = 2;
  for (int g = 0; g < 7; ++g) {
    s.band.push_back({g % 2 ? 1.0 : 4.0, 0.0});
    s.rhs.push_back(g - 2.5);
  }
  write_fn2(s);
  band_solve(7, 4, 2);
  for (int g = 1; g <= 7; ++g) EXPECT_EQ(POINTSET.DA(g), s.rhs[g - 1] / s.band[g - 1][0]);
  UNITS.FN2.close(false);

  // One row: no elimination, DA(N) = B / A(1, 1) with no sum.
  BandSystem one;
  one.N = 1;
  one.NBAND = 2;
  one.band = {{2.0, 0.0}};
  one.rhs = {3.0};
  write_fn2(one);
  band_solve(1, 546000, 2);
  EXPECT_EQ(POINTSET.DA(1), 1.5);
}

TEST_F(BandSolve, ZeroOrNonFinitePivotFails) {
  struct Case {
    const char* name;
    std::vector<std::vector<double>> band;
    int NROWS;
    const char* row;  // the row named in the message
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {"zero diagonal from the start", {{1.0, 0.0}, {0.0, 0.0}, {1.0, 0.0}}, 40, "row 2"},
      // Rows 1 and 2 equal (two points at one place): the second pivot becomes 0.
      {"zero after elimination", {{1.0, 1.0}, {1.0, 0.2}, {1.0, 0.0}}, 40, "row 2"},
      {"zero after elimination in a later block",
       {{1.0, 0.0}, {1.0, 1.0}, {1.0, 0.0}, {1.0, 0.0}},
       4,
       "row 3"},
      {"not a number in the band", {{1.0, nan}, {1.0, 0.0}}, 40, "row 1"},
      {"not a number on the last diagonal", {{1.0, 0.0}, {nan, 0.0}}, 40, "row 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BandSystem s;
    s.N = static_cast<int>(c.band.size());
    s.NBAND = 2;
    s.band = c.band;
    s.rhs.assign(s.N, 1.0);
    write_fn2(s);
    std::string what;
    EXPECT_EQ(failure_number([&] { band_solve(s.N, c.NROWS, 2); }, &what), common::ERR_SINGULAR);
    EXPECT_NE(what.find(c.row), std::string::npos) << what;
    UNITS.FN2.close(false);
  }
}

}  // namespace
