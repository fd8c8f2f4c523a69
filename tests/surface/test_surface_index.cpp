// The surface through the point index against the plain scan of every point: the same
// bits wherever the query lies, whatever the points, faults and radius, with the
// kernels of a run of terms taken four at a time and two at a time.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <tuple>
#include <vector>

#include "common/areas.hpp"
#include "common/detmath.hpp"
#include "surface/surface_eval.hpp"
#include "surface_fixture.hpp"

namespace {

using common::PINDEX;
using common::POINTSET;
using common::RADIUS;
using surface_test::add_fault;
using surface_test::set_points;
using surface_test::set_radius;
using surface_test::XY;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The surface by the plain scan, before its rounding to single precision: every point
// in turn, box test, fault path, kernel.
double literal_sum(float PX, float PY) {
  const common::PointSet& p = POINTSET;
  const double RS = RADIUS.RS, RS2 = RADIUS.RS2;
  double sum = p.ZMEAN;
  for (int i = 1; i <= p.NP; ++i) {
    const double dx = static_cast<double>(PX) - p.X(i);
    if (std::fabs(dx) > RS) continue;
    const double dy = static_cast<double>(PY) - p.Y(i);
    if (std::fabs(dy) > RS) continue;
    double t = 0.0;
    if (common::FAULTSET.NF != 0) surface::FAULT_PATH(PX, PY, p.X(i), p.Y(i), t);
    const double d2 = dx * dx + dy * dy;
    if (d2 > t) t = d2;
    if (t > RS2) continue;
    if (t == 0.0) {
      sum += p.DA(i);
    } else {
      const double u = t / RS2;
      sum += p.DA(i) * ((1.0 - u) + u * common::det_log(u));
    }
  }
  return sum;
}

float literal_at(float PX, float PY) { return static_cast<float>(literal_sum(PX, PY)); }

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

class SurfaceIndex : public surface_test::Areas, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    surface_test::Areas::SetUp();
    common::det_log_limit_lanes(GetParam());
  }
  void TearDown() override {
    common::det_log_limit_lanes(4);
    surface_test::Areas::TearDown();
  }

  // SURFACE_AT (through the index when there is one) and the full scan give the bits
  // of the plain scan at P, and so does the double sum before the rounding.
  static void agree(double x, double y) {
    const float PX = static_cast<float>(x), PY = static_cast<float>(y);
    const double want_sum = literal_sum(PX, PY);
    ASSERT_EQ(bits(surface::SURFACE_SUM_AT(PX, PY)), bits(want_sum))
        << "sum at " << x << ", " << y;
    const float want = literal_at(PX, PY);
    float indexed = 0.0f, scanned = 0.0f;
    surface::SURFACE_AT(PX, PY, indexed);
    surface::SURFACE_AT_SCAN(PX, PY, scanned);
    ASSERT_EQ(bits(indexed), bits(want)) << "at " << x << ", " << y << ": " << indexed
                                         << " instead of " << want;
    ASSERT_EQ(bits(scanned), bits(want)) << "scan at " << x << ", " << y;
  }

  // Uniform points over [0, w]^2 with coefficients of either sign.
  static void random_points(int n, double w, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> pos(0.0, w), coef(-5.0, 5.0);
    std::vector<XY> pts;
    for (int i = 0; i < n; ++i) pts.push_back({pos(gen), pos(gen)});
    set_points(pts);
    for (int i = 1; i <= n; ++i) POINTSET.DA(i) = coef(gen);
    POINTSET.ZMEAN = 3.25f;
  }

  // Queries at random places over [lo, hi]^2 and at every point.
  static void agree_around(double lo, double hi, int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> pos(lo, hi);
    for (int q = 0; q < n; ++q) ASSERT_NO_FATAL_FAILURE(agree(pos(gen), pos(gen)));
    for (int i = 1; i <= POINTSET.NP; ++i) {
      ASSERT_NO_FATAL_FAILURE(agree(POINTSET.X(i), POINTSET.Y(i)));
    }
  }
};

TEST_P(SurfaceIndex, RandomPointsAndQueries) {
  struct Case {
    int np;
    float rs;
  };
  // From a few points in one bucket to many buckets of a few points each, and more
  // points than one word of marked words covers.
  for (Case c : {Case{2, 30.0f}, Case{17, 5.0f}, Case{400, 60.0f}, Case{3000, 25.0f},
                 Case{3000, 400.0f}, Case{5000, 40.0f}}) {
    SCOPED_TRACE(testing::Message() << c.np << " points, RS " << c.rs);
    common::reset_areas();
    random_points(c.np, 1000.0, 7u + c.np);
    set_radius(c.rs);
    surface::INDEX_POINTS();
    ASSERT_TRUE(surface::POINTS_INDEXED());
    ASSERT_NO_FATAL_FAILURE(agree_around(-100.0, 1100.0, 1500, 3u));
  }
}

TEST_P(SurfaceIndex, LatticeOnBucketBoundariesAndAtTheRadius) {
  // Points and queries on the integers with RS = 15: buckets 5 wide start at the
  // points' minimum, so both lie on bucket boundaries, and many pairs lie exactly RS
  // apart in x or y, or exactly at the radius (9, 12).
  std::mt19937 gen(11u);
  std::uniform_int_distribution<int> pos(0, 60);
  std::uniform_real_distribution<double> coef(-5.0, 5.0);
  std::vector<XY> pts = {{0, 0}};
  for (int i = 0; i < 700; ++i) pts.push_back({double(pos(gen)), double(pos(gen))});
  set_points(pts);
  for (int i = 1; i <= POINTSET.NP; ++i) POINTSET.DA(i) = coef(gen);
  set_radius(15.0f);
  surface::INDEX_POINTS();
  ASSERT_TRUE(surface::POINTS_INDEXED());
  ASSERT_EQ(PINDEX.H, 5.0);
  for (int y = -17; y <= 77; ++y) {
    for (int x = -17; x <= 77; ++x) ASSERT_NO_FATAL_FAILURE(agree(x, y));
  }
}

TEST_P(SurfaceIndex, PointsBesideBucketBoundariesAtTheEdgeOfTheBox) {
  // Points on, just below and just above the bucket boundaries (multiples of 5 with
  // RS = 15), and queries exactly RS away from each in x or y, or at the radius.
  const double e = std::ldexp(1.0, -10), f = std::ldexp(1.0, -17);
  std::vector<XY> pts = {{0, 0}, {60, 60}};
  for (int k = 1; k <= 11; ++k) {
    for (double off : {-e, -f, 0.0, f, e}) {
      pts.push_back({5.0 * k + off, 30});
      pts.push_back({30, 5.0 * k + off});
    }
  }
  set_points(pts);
  for (int i = 1; i <= POINTSET.NP; ++i) POINTSET.DA(i) = 1.0 + i;
  set_radius(15.0f);
  surface::INDEX_POINTS();
  ASSERT_EQ(PINDEX.H, 5.0);
  const XY steps[] = {{15, 0}, {-15, 0}, {0, 15}, {0, -15}, {9, 12},
                      {-9, -12}, {12, -9}, {-12, 9}};
  const double inside = 1.0 - std::ldexp(1.0, -8);
  for (int j = 1; j <= POINTSET.NP; ++j) {
    const XY q = pts[j - 1];
    for (XY d : steps) {
      // Just inside the radius: a term that is not 0.
      ASSERT_NO_FATAL_FAILURE(agree(q.x + inside * d.x, q.y + inside * d.y));
      // Exactly at the radius the term is 0, which an infinite coefficient shows.
      POINTSET.DA(j) = kInf;
      float pz = 0.0f;
      surface::SURFACE_AT(float(q.x + d.x), float(q.y + d.y), pz);
      ASSERT_TRUE(std::isnan(pz)) << "point " << j << " seen from " << d.x << ", " << d.y;
      ASSERT_NO_FATAL_FAILURE(agree(q.x + d.x, q.y + d.y));
      POINTSET.DA(j) = 1.0 + j;
    }
  }
}

TEST_P(SurfaceIndex, PointExactlyAtTheRadiusIsVisited) {
  // A point at exactly the radius adds K(1) = 0 times its coefficient: 0 turns a mean
  // of -0 into +0, and an infinite coefficient makes the sum NaN. Leaving the point
  // out, as a bucket search that is not generous enough would, shows in both.
  POINTSET.ZMEAN = -0.0f;
  set_radius(10.0f);
  const XY P = {37, 21};
  const XY edges[] = {{47, 21}, {27, 21}, {37, 31}, {37, 11}, {43, 29}, {29, 15}};
  for (XY e : edges) {
    SCOPED_TRACE(testing::Message() << e.x << ", " << e.y);
    std::vector<XY> pts(200, XY{200, 200});
    pts.push_back({0, 0});
    pts.insert(pts.begin() + 70, e);
    set_points(pts);
    for (int i = 1; i <= POINTSET.NP; ++i) POINTSET.DA(i) = 1.0;
    surface::INDEX_POINTS();
    float pz = 0.0f;
    surface::SURFACE_AT(float(P.x), float(P.y), pz);
    EXPECT_EQ(bits(pz), bits(0.0f));
    POINTSET.DA(71) = kInf;
    surface::SURFACE_AT(float(P.x), float(P.y), pz);
    EXPECT_TRUE(std::isnan(pz));
    ASSERT_NO_FATAL_FAILURE(agree(P.x, P.y));
  }
}

TEST_P(SurfaceIndex, TermsAreAddedInPointOrder) {
  // Three terms that cancel only in one order: 1e20 K + K - 1e20 K is 0 in point order,
  // K in the order of the buckets (row 5 first, then row 6 column 5, then column 6).
  std::vector<XY> pts = {{30, 27}, {33, 30}, {27, 30}, {0, 0}};
  for (int i = 0; i < 100; ++i) pts.push_back({60, 60});
  set_points(pts);
  POINTSET.DA(1) = 1e20;
  POINTSET.DA(2) = 1.0;
  POINTSET.DA(3) = -1e20;
  set_radius(15.0f);
  surface::INDEX_POINTS();
  ASSERT_EQ(PINDEX.H, 5.0);
  float pz = 1.0f;
  surface::SURFACE_AT(30.0f, 30.0f, pz);
  EXPECT_EQ(pz, 0.0f);
  ASSERT_NO_FATAL_FAILURE(agree(30, 30));
}

TEST_P(SurfaceIndex, Faults) {
  // A radius small against the map (the points of a few buckets are looked at) and one
  // that reaches over most of it (every point is).
  for (auto [np, rs, queries] : {std::tuple{1500, 120.0f, 800}, std::tuple{300, 900.0f, 100}}) {
    SCOPED_TRACE(testing::Message() << "RS " << rs);
    common::reset_areas();
    random_points(np, 1000.0, 5u);
    set_radius(rs);
    add_fault({{500, 100}, {500, 500}, {500, 900}}, 0.1f, 1, 1);
    add_fault({{100, 300}, {350, 320}, {420, 600}}, 0.05f);
    add_fault({{600, 650}, {950, 640}}, 0.1f, 0, 1);
    add_fault({{700, 100}, {720, 400}}, 0.0f);
    surface::INDEX_POINTS();
    ASSERT_NO_FATAL_FAILURE(agree_around(-50.0, 1050.0, queries, 9u));
    // On the faults themselves.
    for (int k = 1; k <= common::FAULTSET.NVC(common::FAULTSET.NF); ++k) {
      ASSERT_NO_FATAL_FAILURE(agree(common::FAULTSET.XF(k), common::FAULTSET.YF(k)));
    }
  }
}

TEST_P(SurfaceIndex, FollowsTheShiftOfASheet) {
  // All points shifted in single precision by a sheet's origin and indexed again, then
  // shifted back and indexed again: the index follows them both ways.
  random_points(2500, 10000.0, 13u);
  set_radius(450.0f);
  surface::INDEX_POINTS();
  const float X0 = 2500.3f, Y0 = 1250.7f;
  common::PointSet& p = POINTSET;
  for (int k = 1; k <= p.NP; ++k) {
    p.X(k) -= X0;
    p.Y(k) -= Y0;
  }
  surface::INDEX_POINTS();
  ASSERT_NO_FATAL_FAILURE(agree_around(-X0 - 500.0, 5000.0, 1500, 17u));
  for (int k = 1; k <= p.NP; ++k) {
    p.X(k) += X0;
    p.Y(k) += Y0;
  }
  surface::INDEX_POINTS();
  ASSERT_NO_FATAL_FAILURE(agree_around(-500.0, 10500.0, 1500, 19u));
}

TEST_P(SurfaceIndex, DegenerateRadii) {
  struct Case {
    const char* name;
    double rs;
    bool indexed;
  };
  const Case cases[] = {
      {"0: only points at P itself", 0.0, true},
      {"the smallest float", std::numeric_limits<float>::denorm_min(), true},
      {"tiny against the spread: larger buckets", 1e-3, true},
      {"beyond the spread: one bucket", 1e6, true},
      {"1e30", 1e30, true},
      {"infinite", kInf, false},
      {"not a number", kNaN, false},
      {"negative", -5.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    common::reset_areas();
    random_points(600, 1000.0, 23u);
    for (int i = 1; i <= 40; ++i) {  // some points twice
      POINTSET.X(i + 300) = POINTSET.X(i);
      POINTSET.Y(i + 300) = POINTSET.Y(i);
    }
    RADIUS.RS = static_cast<float>(c.rs);
    RADIUS.RS2 = RADIUS.RS * RADIUS.RS;
    surface::INDEX_POINTS();
    EXPECT_EQ(surface::POINTS_INDEXED(), c.indexed);
    if (c.indexed) {
      EXPECT_LE(PINDEX.NBX * PINDEX.NBY, common::MAXBK);
    }
    ASSERT_NO_FATAL_FAILURE(agree_around(-10.0, 1010.0, 300, 29u));
  }
}

TEST_P(SurfaceIndex, HugeTinyAndNonFiniteCoordinates) {
  struct Case {
    const char* name;
    double scale, rs;
    std::vector<XY> extra;  // points added to 300 random ones over [0, scale]^2
  };
  const double big = 1e38;
  const Case cases[] = {
      {"tiny", 1e-17, 1e-18, {}},
      {"huge", 1e17, 1e16, {}},
      {"near the largest float", 1.5e38, 2e37, {{-big * 3, big}, {big * 3, -big * 3}}},
      {"ordinary with one far away", 1000.0, 50.0, {{1e30, -1e30}}},
      {"points that are not finite", 1000.0, 80.0,
       {{kNaN, 10}, {500, kNaN}, {kInf, 500}, {500, -kInf}, {kNaN, kNaN}}},
      {"points that are not finite, a radius over most of the map", 1000.0, 700.0,
       {{kNaN, 10}, {500, kNaN}, {kInf, 500}, {500, -kInf}, {kNaN, kNaN}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    common::reset_areas();
    random_points(300, c.scale, 31u);
    std::vector<XY> pts;
    for (int i = 1; i <= POINTSET.NP; ++i) pts.push_back({POINTSET.X(i), POINTSET.Y(i)});
    pts.insert(pts.begin() + 100, c.extra.begin(), c.extra.end());
    set_points(pts);
    for (int i = 1; i <= POINTSET.NP; ++i) POINTSET.DA(i) = 0.5 + 0.001 * i;
    set_radius(static_cast<float>(c.rs));
    surface::INDEX_POINTS();
    ASSERT_TRUE(surface::POINTS_INDEXED());
    ASSERT_NO_FATAL_FAILURE(agree_around(-0.1 * c.scale, 1.1 * c.scale, 300, 37u));
    for (XY q : {XY{kNaN, 0}, XY{0, kInf}, XY{-kInf, kNaN}, XY{1e38, -1e38}}) {
      ASSERT_NO_FATAL_FAILURE(agree(q.x, q.y));
    }
  }
}

TEST_P(SurfaceIndex, NoPointsOrOne) {
  POINTSET.ZMEAN = 2.0f;
  set_radius(5.0f);
  surface::INDEX_POINTS();
  EXPECT_FALSE(surface::POINTS_INDEXED());
  ASSERT_NO_FATAL_FAILURE(agree(1, 1));
  set_points({{3, 4}});
  POINTSET.DA(1) = 0.75;
  surface::INDEX_POINTS();
  EXPECT_TRUE(surface::POINTS_INDEXED());
  for (XY q : {XY{3, 4}, XY{0, 0}, XY{8, 4}, XY{3, 9.5}, XY{-2, 4}, XY{100, 100}}) {
    ASSERT_NO_FATAL_FAILURE(agree(q.x, q.y));
  }
}

TEST_P(SurfaceIndex, ChangesAfterTheIndexIsBuilt) {
  random_points(500, 1000.0, 41u);
  set_radius(70.0f);
  surface::INDEX_POINTS();
  // Coefficients, mean and faults are read at each evaluation.
  POINTSET.DA(7) = 123.0;
  POINTSET.ZMEAN = -4.0f;
  add_fault({{0, 500}, {1000, 520}}, 0.2f, 1, 1);
  EXPECT_TRUE(surface::POINTS_INDEXED());
  ASSERT_NO_FATAL_FAILURE(agree_around(0.0, 1000.0, 200, 43u));
  // Another NP or RS leaves the index unused until it is built again.
  POINTSET.NP = 400;
  EXPECT_FALSE(surface::POINTS_INDEXED());
  ASSERT_NO_FATAL_FAILURE(agree_around(0.0, 1000.0, 100, 47u));
  POINTSET.NP = 500;
  set_radius(90.0f);
  EXPECT_FALSE(surface::POINTS_INDEXED());
  ASSERT_NO_FATAL_FAILURE(agree_around(0.0, 1000.0, 100, 53u));
  surface::INDEX_POINTS();
  EXPECT_TRUE(surface::POINTS_INDEXED());
}

TEST_P(SurfaceIndex, MovedPointsWithoutANewIndex) {
  // Shifting the points and evaluating without INDEX_POINTS is a fault of the caller:
  // debug builds stop with a message, the others fall back to the full scan.
  random_points(300, 1000.0, 59u);
  set_radius(100.0f);
  surface::INDEX_POINTS();
  auto shift_and_evaluate = [] {
    for (int k = 1; k <= POINTSET.NP; ++k) POINTSET.X(k) -= 250.0f;
    float pz;
    surface::SURFACE_AT(100.0f, 100.0f, pz);
  };
  if constexpr (common::kIndexChecks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(shift_and_evaluate(), "moved since the points were indexed");
  } else {
    shift_and_evaluate();
    EXPECT_FALSE(surface::POINTS_INDEXED());
    ASSERT_NO_FATAL_FAILURE(agree_around(-300.0, 800.0, 200, 61u));
  }
}

// Four lanes where the processor has them (else two again), and the baseline two.
INSTANTIATE_TEST_SUITE_P(Lanes, SurfaceIndex, ::testing::Values(4, 2));

}  // namespace
