// The surface at a point and the fault-lengthened distance of two points.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "common/areas.hpp"
#include "surface/surface_eval.hpp"
#include "surface_fixture.hpp"

namespace {

using common::FAULTPEN;
using common::POINTSET;
using surface_test::add_fault;
using surface_test::set_points;
using surface_test::set_radius;
using surface_test::XY;

class FaultPath : public surface_test::Areas {};

struct Fault {
  std::vector<XY> v;
  float weight;
  int ifa, ifb;
};

struct PathCase {
  const char* name;
  std::vector<Fault> faults;
  double t_out;  // NaN: T comes back unchanged
  double t_in = 0.0;
  XY q = {10, 0};  // P is (0, 0)
};

// Unless a case says otherwise, P = (0, 0) and Q = (10, 0): D = 10, D2 = 100.
TEST_F(FaultPath, Table) {
  const double same = std::nan("");
  // clang-format off
  const PathCase cases[] = {
      {"no faults", {}, same},
      {"P = Q on a fault", {{{{0, -5}, {0, 5}}, 0.1f, 1, 1}}, same, 0.0, {0, 0}},
      {"weight 0 switches a fault off", {{{{5, -5}, {5, 5}}, 0.0f, 1, 1}}, same},
      {"a single vertex is no fault", {{{{5, 0}}, 0.1f, 1, 1}}, same},
      // Open ends: each detour weighted by the other's excess over D.
      {"crossed once, both ends open", {{{{5, -5}, {5, 5}}, 0.1f, 0, 0}},
       100.0 + (200.0 - 100.0) * 0.1},
      {"first end closed: the way around the last end", {{{{5, -3}, {5, 4}}, 0.1f, 1, 0}},
       100.0 + (164.0 - 100.0) * 0.1},
      {"closed at both ends", {{{{5, -3}, {5, 4}}, 0.1f, 1, 1}}, 100.0 + (1e20 - 100.0) * 0.1},
      {"crossed twice", {{{{3, -1}, {5, 1}, {7, -1}}, 0.1f, 1, 1}}, same},
      {"along the fault", {{{{2, 0}, {8, 0}}, 0.1f, 1, 1}}, same},
      {"nearly parallel, crossing inside PQ", {{{{0, -1e-15}, {10, 1e-15}}, 0.1f, 1, 1}}, same},
      // Through the first vertex: a crossing, and with that end lying on PQ the way
      // around it is D itself, so the penalty is 0 and T becomes D2.
      {"through the first vertex", {{{{5, 0}, {5, 5}}, 0.1f, 0, 0}}, 100.0},
      // Through an interior vertex: the vertex moves off PQ (up, to the left seen from
      // it towards Q), so a fault passing through counts once ...
      {"passing through an interior vertex", {{{{5, -5}, {5, 0}, {5, 5}}, 0.1f, 0, 0}},
       100.0 + (200.0 - 100.0) * 0.1},
      // ... and one that only touches PQ there counts zero or two times.
      {"touching at an interior vertex from above",
       {{{{3, 5}, {5, 0}, {7, 5}}, 0.1f, 1, 1}}, same},
      {"touching at an interior vertex from below",
       {{{{3, -5}, {5, 0}, {7, -5}}, 0.1f, 1, 1}}, same},
      // Through the last vertex: it moves up the same way and the last segment decides.
      {"last vertex on PQ, fault above", {{{{5, 5}, {5, 0}}, 0.1f, 1, 1}}, same},
      {"last vertex on PQ, fault below", {{{{5, -5}, {5, 0}}, 0.1f, 0, 0}}, 100.0},
      {"a larger T stays", {{{{5, -3}, {5, 4}}, 0.1f, 1, 0}}, same, 1000.0},
      {"two faults add their penalties, a switched-off one between them",
       {{{{5, -3}, {5, 4}}, 0.1f, 1, 0}, {{{6, -5}, {6, 5}}, 0.0f, 1, 1},
        {{{7, -3}, {7, 4}}, 0.05f, 0, 1}},
       100.0 + (164.0 - 100.0) * 0.1 +
           (std::pow(std::sqrt(58.0) + std::sqrt(18.0), 2) - 100.0) * 0.05},
  };
  // clang-format on
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    common::reset_areas();
    for (const Fault& f : c.faults) add_fault(f.v, f.weight, f.ifa, f.ifb);
    double T = c.t_in;
    surface::FAULT_PATH(0.0, 0.0, c.q.x, c.q.y, T);
    if (std::isnan(c.t_out)) {
      EXPECT_EQ(T, c.t_in);
    } else {
      EXPECT_NEAR(T, c.t_out, 1e-5 * c.t_out);
      // D2 and the penalties are single precision, and so is their sum.
      EXPECT_EQ(T, static_cast<double>(static_cast<float>(T)));
    }
  }
}

TEST_F(FaultPath, PenaltiesAreKeptInFaultOrder) {
  add_fault({{5, -3}, {5, 4}}, 0.1f, 1, 0);  // around the last end: 6.4
  add_fault({{2, 8}, {3, 9}}, 0.1f, 1, 1);   // not between P and Q
  add_fault({{7, -3}, {7, 4}}, 0.1f, 1, 1);  // closed: 1e19
  double T = 0.0;
  surface::FAULT_PATH(0.0, 0.0, 10.0, 0.0, T);
  EXPECT_NEAR(FAULTPEN.FPEN(1), 6.4f, 1e-5f);
  EXPECT_FLOAT_EQ(FAULTPEN.FPEN(2), static_cast<float>((1e20 - 100.0) * 0.1f));
}

class SurfaceAt : public surface_test::Areas {
 protected:
  static float at(double x, double y) {
    float pz;
    surface::SURFACE_AT(static_cast<float>(x), static_cast<float>(y), pz);
    return pz;
  }
};

TEST_F(SurfaceAt, MeanWhereNoPointReaches) {
  POINTSET.ZMEAN = 12.5f;
  set_radius(3.0f);
  EXPECT_EQ(at(1, 1), 12.5f);  // no points
  set_points({{10, 0}, {0, 3.5}});
  POINTSET.DA(1) = 7.0;
  POINTSET.DA(2) = 7.0;
  EXPECT_EQ(at(0, 0), 12.5f);  // both outside the box
}

TEST_F(SurfaceAt, KernelOfTheDistance) {
  set_points({{0, 0}, {1, 0}, {40, 40}});
  POINTSET.DA(1) = 0.375;
  POINTSET.DA(2) = -2.0;
  POINTSET.DA(3) = 5.0;
  set_radius(2.0f);
  // At a data point with no other point in reach: exactly its coefficient.
  EXPECT_EQ(at(40, 40), 5.0f);
  // At point 1: DA(1) K(0) + DA(2) K(1/4), K(u) = 1 - u + u ln u.
  const double u = 0.25;
  EXPECT_FLOAT_EQ(at(0, 0), static_cast<float>(0.375 - 2.0 * ((1 - u) + u * std::log(u))));
}

TEST_F(SurfaceAt, EdgeOfTheSupport) {
  // A coefficient that is infinite shows whether its point was taken (K = 0 gives
  // NaN) or left out (the mean). The point stands alone, and among twenty points far
  // away, which are passed over in groups.
  POINTSET.ZMEAN = 1.0f;
  set_radius(3.0f);  // RS2 = 9
  const double inf = std::numeric_limits<double>::infinity();
  for (int others : {0, 20}) {
    SCOPED_TRACE(others);
    auto probe = [&](XY q) {
      std::vector<XY> pts(others, XY{500, 500});
      pts.insert(pts.begin() + others / 2, q);
      set_points(pts);
      for (int i = 1; i <= POINTSET.NP; ++i) POINTSET.DA(i) = inf;
      return at(0, 0);
    };
    EXPECT_TRUE(std::isnan(probe({3, 0})));  // |dx| = RS passes, t = RS2 adds K(1) = 0
    EXPECT_TRUE(std::isnan(probe({-3, 0})));
    EXPECT_EQ(probe({3.0001, 0}), 1.0f);  // beyond the box
    EXPECT_EQ(probe({2.5, 2.5}), 1.0f);   // inside the box, beyond the support
  }
}

TEST_F(SurfaceAt, SumsInDoublePrecision) {
  // Ten terms of 1e-8 on a mean of 1: lost one by one in single precision, together
  // they move the result to the next single-precision value above 1.
  POINTSET.ZMEAN = 1.0f;
  set_radius(1.0f);
  std::vector<XY> pts(10, XY{2, 2});
  set_points(pts);
  for (int i = 1; i <= 10; ++i) POINTSET.DA(i) = 1e-8;
  EXPECT_EQ(at(2, 2), std::nextafter(1.0f, 2.0f));
}

TEST_F(SurfaceAt, ClosedFaultCutsAPointOff) {
  set_points({{0.5, 0}});
  POINTSET.DA(1) = 4.0;
  set_radius(5.0f);
  EXPECT_GT(at(-0.5, 0), 1.0f);
  add_fault({{0, -10}, {0, 10}}, 0.1f, 1, 1);
  EXPECT_EQ(at(-0.5, 0), 0.0f);
  EXPECT_EQ(at(0.5, 0), 4.0f);  // on the same side
}

}  // namespace
