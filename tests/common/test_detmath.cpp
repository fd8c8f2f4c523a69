// The elementary functions built from basic operations: special values, known values,
// and agreement with the x87 extended-precision functions to within one unit in the last
// place.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "common/detmath.hpp"

namespace {

using common::det_acos;
using common::det_cos;
using common::det_log;
using common::det_log_batch;
using common::det_sin;

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double DMIN = std::numeric_limits<double>::denorm_min();

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Error of got in units of the last place of the double nearest to ref.
double ulp_error(double got, long double ref) {
  const double r = static_cast<double>(ref);
  const double a = std::fabs(r);
  const double ulp = a == 0.0 ? DMIN : std::nextafter(a, INF) - a;
  return static_cast<double>(std::fabs(static_cast<long double>(got) - ref) / ulp);
}

// Uniform bits give reproducible arguments whatever the standard library's distributions do.
double uniform(std::mt19937_64& rng, double lo, double hi) {
  const double u = static_cast<double>(rng() >> 11) * 0x1p-53;
  return lo + (hi - lo) * u;
}

TEST(DetMathTest, SpecialValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Exact results.
  EXPECT_TRUE(same_bits(det_log(1.0), 0.0));
  EXPECT_TRUE(same_bits(det_sin(0.0), 0.0));
  EXPECT_TRUE(same_bits(det_sin(-0.0), -0.0));
  EXPECT_TRUE(same_bits(det_cos(0.0), 1.0));
  EXPECT_TRUE(same_bits(det_cos(-0.0), 1.0));
  EXPECT_TRUE(same_bits(det_acos(1.0), 0.0));
  EXPECT_TRUE(same_bits(det_log(1.0f), 0.0f));
  EXPECT_TRUE(same_bits(det_sin(0.0f), 0.0f));
  EXPECT_TRUE(same_bits(det_cos(0.0f), 1.0f));
  EXPECT_TRUE(same_bits(det_acos(1.0f), 0.0f));
  // Logarithm: zero, negative, infinity, NaN, subnormals.
  EXPECT_EQ(det_log(0.0), -INF);
  EXPECT_EQ(det_log(-0.0), -INF);
  EXPECT_TRUE(std::isnan(det_log(-1.0)));
  EXPECT_TRUE(std::isnan(det_log(-DMIN)));
  EXPECT_TRUE(std::isnan(det_log(-INF)));
  EXPECT_EQ(det_log(INF), INF);
  EXPECT_TRUE(std::isnan(det_log(nan)));
  EXPECT_EQ(det_log(DMIN), -1074.0 * 0.69314718055994530942);
  EXPECT_LT(ulp_error(det_log(0x1.8p-1060), std::log(0x1.8p-1060L)), 1.0);
  // Sine and cosine: infinity and NaN give NaN; tiny and subnormal arguments.
  for (double x : {INF, -INF, nan}) {
    EXPECT_TRUE(std::isnan(det_sin(x))) << x;
    EXPECT_TRUE(std::isnan(det_cos(x))) << x;
  }
  EXPECT_EQ(det_sin(DMIN), DMIN);
  EXPECT_EQ(det_sin(-1e-300), -1e-300);
  EXPECT_EQ(det_cos(DMIN), 1.0);
  EXPECT_EQ(det_cos(1e-9), 1.0);
  // Arc cosine: outside [-1, 1] and NaN give NaN.
  for (double x : {std::nextafter(1.0, 2.0), -1.5, INF, -INF, nan}) {
    EXPECT_TRUE(std::isnan(det_acos(x))) << x;
  }
  EXPECT_TRUE(std::isnan(det_acos(1.5f)));
  EXPECT_EQ(det_acos(-1.0), 3.14159265358979311600);
  EXPECT_EQ(det_acos(0.0), 1.57079632679489655800);
  EXPECT_EQ(det_acos(-0.0), 1.57079632679489655800);
  EXPECT_EQ(det_acos(DMIN), 1.57079632679489655800);
}

TEST(DetMathTest, KnownValues) {
  // Correctly rounded values.
  const struct {
    double (*f)(double);
    double x;
    double expected;
  } cases[] = {
      {det_log, 2.0, 0x1.62e42fefa39efp-1},
      {det_log, 0.5, -0x1.62e42fefa39efp-1},
      {det_log, 10.0, 2.302585092994046},
      {det_log, 1e300, 690.77552789821368},
      {det_log, 0x1p-1022, -708.39641853226408},
      {det_sin, 0x1.921fb54442d18p+1, 1.2246467991473532e-16},  // pi
      {det_sin, 0x1.921fb54442d18p+0, 1.0},                     // pi/2
      {det_sin, 0.5, 0.47942553860420301},
      {det_sin, 1e22, -0.8522008497671888},
      {det_cos, 0x1.921fb54442d18p+1, -1.0},
      {det_cos, 0x1.921fb54442d18p+0, 6.123233995736766e-17},
      {det_cos, 1.0, 0.54030230586813977},
      {det_cos, 1e22, 0.52321478539513899},
      {det_acos, 0.5, 0x1.0c152382d7366p+0},  // pi/3
      {det_acos, -0.5, 0x1.0c152382d7366p+1},
      {det_acos, 0.1, 1.4706289056333368},
  };
  for (const auto& c : cases) EXPECT_EQ(c.f(c.x), c.expected) << c.x;
  // Single arguments: the rounded double result.
  EXPECT_EQ(det_sin(1.5707964f), 1.0f);
  EXPECT_EQ(det_cos(1.5707964f), -4.37113883e-08f);
  EXPECT_EQ(det_acos(0.5f), 1.04719758f);
}

TEST(DetMathTest, LogIsMonotonicAroundOne) {
  double x = 1.0;
  for (int i = 0; i < 3000; ++i) x = std::nextafter(x, 0.0);
  double prev = det_log(x);
  for (int i = 0; i < 6000; ++i) {
    x = std::nextafter(x, 2.0);
    const double v = det_log(x);
    ASSERT_GT(v, prev) << x;
    ASSERT_EQ(v < 0.0, x < 1.0) << x;
    prev = v;
  }
}

TEST(DetMathTest, WithinOneUlpOfExtendedPrecision) {
  std::mt19937_64 rng(20261217);
  const int N = 100000;
  double worst = 0.0;
  double worst_log = 0.0;
  for (int i = 0; i < N; ++i) {
    // Logarithm over the whole positive range and on (0, 1], where the programs take it.
    double x = std::exp2(uniform(rng, -1074.0, 1024.0));
    worst_log = std::max(worst_log, ulp_error(det_log(x), std::log(static_cast<long double>(x))));
    x = uniform(rng, 0.0, 1.0);
    if (x > 0.0) {
      worst_log =
          std::max(worst_log, ulp_error(det_log(x), std::log(static_cast<long double>(x))));
    }
    // Sine and cosine over a few turns and at huge arguments.
    for (double y : {uniform(rng, -10.0, 10.0), std::exp2(uniform(rng, 0.0, 1023.0)) *
                                                   (rng() & 1 ? 1.0 : -1.0)}) {
      const long double ly = y;
      worst = std::max(worst, ulp_error(det_sin(y), std::sin(ly)));
      worst = std::max(worst, ulp_error(det_cos(y), std::cos(ly)));
    }
    x = uniform(rng, -1.0, 1.0);
    worst = std::max(worst, ulp_error(det_acos(x), std::acos(static_cast<long double>(x))));
    ASSERT_LT(worst, 1.0) << "at sample " << i;
  }
  // The logarithm's leading terms are summed with a tail: it is nearly correctly rounded.
  EXPECT_LT(worst_log, 0.7);
}

TEST(DetMathTest, SingleResultsAreCorrectlyRounded) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 100000; ++i) {
    const float a = static_cast<float>(uniform(rng, -1.0, 1.0));
    ASSERT_EQ(det_acos(a), static_cast<float>(std::acos(static_cast<long double>(a)))) << a;
    // The map rotation angle in radians may be any single value.
    const float x = static_cast<float>(i % 2 ? uniform(rng, -7.0, 7.0)
                                             : std::exp2(uniform(rng, 0.0, 127.9)));
    ASSERT_EQ(det_sin(x), static_cast<float>(std::sin(static_cast<long double>(x)))) << x;
    ASSERT_EQ(det_cos(x), static_cast<float>(std::cos(static_cast<long double>(x)))) << x;
  }
}

// Arguments for the batch logarithm: the kernel's range (0, 1] at random and densely near
// 1, the whole positive range, each side of det_log's rare cases (|f| < 2^-20 round every
// power of two, the normal range's lower end), and the special values.
std::vector<double> log_arguments() {
  std::vector<double> v;
  std::mt19937_64 rng(20261218);
  for (int i = 0; i < 1500000; ++i) {
    v.push_back(static_cast<double>((rng() >> 11) + 1) * 0x1p-53);  // (0, 1]
    v.push_back(std::exp2(uniform(rng, -1074.0, 1024.0)));
  }
  for (double to : {0.0, 2.0}) {
    double x = 1.0;
    for (int i = 0; i < 100000; ++i) v.push_back(x = std::nextafter(x, to));
  }
  for (int i = 0; i < 200000; ++i) v.push_back(1.0 + uniform(rng, -0x1p-18, 0x1p-18));
  for (int e = -1074; e <= 1023; ++e) {
    const double p = std::ldexp(1.0, e);
    v.push_back(p);
    if (e < -1022) continue;
    // Within a few units of p (1 +- 2^-20) and p (1 +- 2^-19): where the rare branch ends.
    for (double edge : {1.0 - 0x1p-20, 1.0 + 0x1p-20, 1.0 - 0x1p-19, 1.0 + 0x1p-19,
                        1.0 + 0x1p-21, 0x1.6a09e667f3bcdp+0 /* sqrt 2 */}) {
      double x = p * edge;
      for (int k = 0; k < 4; ++k) x = std::nextafter(x, 0.0);
      for (int k = 0; k < 9 && std::isfinite(x); ++k, x = std::nextafter(x, INF)) v.push_back(x);
    }
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double nanp = std::bit_cast<double>(std::uint64_t{0x7ff8000000012345});
  for (double x : {0.0, -0.0, -1.0, -DMIN, INF, -INF, nan, -nan, nanp, DMIN, 0x1p-1022,
                   std::nextafter(0x1p-1022, 0.0), std::nextafter(0x1p-1022, 1.0),
                   std::numeric_limits<double>::max(), 0.5, 2.0}) {
    v.push_back(x);
  }
  // Rare and common arguments mixed in every lane.
  std::shuffle(v.begin(), v.end(), rng);
  return v;
}

TEST(DetMathTest, BatchLogHasTheBitsOfTheScalarLog) {
  const std::vector<double> x = log_arguments();
  std::vector<double> expected(x.size());
  for (size_t i = 0; i < x.size(); ++i) expected[i] = det_log(x[i]);
  const int n = static_cast<int>(x.size());
  std::vector<int> widths = {2};
  if (common::det_log_four_lanes()) widths.push_back(4);
  for (int lanes : widths) {
    // From the start and from one element in (the lanes and the tail shift), and in place.
    for (int first : {0, 1, 3}) {
      std::vector<double> y(x.size(), -7.0);
      det_log_batch(x.data() + first, y.data() + first, n - first, lanes);
      for (int i = first; i < n; ++i) {
        ASSERT_TRUE(same_bits(y[i], expected[i]))
            << "lanes " << lanes << " at " << std::hexfloat << x[i] << ": " << y[i]
            << " against " << expected[i];
      }
      EXPECT_EQ(y[0], first == 0 ? expected[0] : -7.0);
    }
    std::vector<double> z = x;
    det_log_batch(z.data(), z.data(), n, lanes);
    for (int i = 0; i < n; ++i) ASSERT_TRUE(same_bits(z[i], expected[i])) << "in place, " << i;
  }
  // Short batches: only the single path.
  double one[3] = {0.25, 0.75, 1e-300}, out[3] = {};
  det_log_batch(one, out, 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(same_bits(out[i], det_log(one[i])));
  det_log_batch(one, out, 0);
}

}  // namespace
