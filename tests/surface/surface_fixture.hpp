// Fixtures of the surface-model tests: shared areas back at zero, a fresh working
// directory for "FN2", and short ways to set up points and faults.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/areas.hpp"
#include "common/failure.hpp"
#include "support/temp_dir.hpp"

namespace surface_test {

namespace fs = std::filesystem;

// Shared areas at zero before and after each test.
class Areas : public ::testing::Test {
 protected:
  void SetUp() override { common::reset_areas(); }
  void TearDown() override { common::reset_areas(); }
};

// In addition, each test runs in a fresh temporary directory, removed afterwards.
using InTempDir = test_support::AreasInTempDir;

struct XY {
  double x, y;
};

// Appends a fault (its vertices in the working frame and as read) with its weight and
// closed ends; returns its number.
inline int add_fault(const std::vector<XY>& v, float weight = 0.1f, int ifa = 0, int ifb = 0) {
  common::FaultSet& f = common::FAULTSET;
  const int k = ++f.NF;
  int n = f.NVC(k - 1);
  for (const XY& p : v) {
    ++n;
    f.XF(n) = static_cast<float>(p.x);
    f.YF(n) = static_cast<float>(p.y);
    common::RAWXY.XFO(n) = f.XF(n);
    common::RAWXY.YFO(n) = f.YF(n);
  }
  f.NVC(k) = n;
  f.IFA(k) = ifa;
  f.IFB(k) = ifb;
  common::FWA.FW(k) = weight;
  return k;
}

// Sets the points (working frame and as read) with their values.
inline void set_points(const std::vector<XY>& pts, const std::vector<float>& z = {}) {
  common::PointSet& p = common::POINTSET;
  p.NP = static_cast<int>(pts.size());
  for (int i = 1; i <= p.NP; ++i) {
    p.X(i) = static_cast<float>(pts[i - 1].x);
    p.Y(i) = static_cast<float>(pts[i - 1].y);
    p.Z(i) = z.empty() ? 0.0f : z[i - 1];
    common::RAWXY.XO(i) = p.X(i);
    common::RAWXY.YO(i) = p.Y(i);
  }
}

inline void set_radius(float rs) {
  common::RADIUS.RS = rs;
  common::RADIUS.RS2 = rs * rs;
}

// The error number of the failure that `f` throws, 0 when it throws none.
inline int failure_number(const std::function<void()>& f, std::string* what = nullptr) {
  try {
    f();
  } catch (const common::Failure& e) {
    if (what != nullptr) *what = e.what();
    return e.number();
  }
  return 0;
}

}  // namespace surface_test
