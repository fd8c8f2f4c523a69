// The ordered parity tree: its count equals the parity rule summed over every edge, to
// the unit, on crowded stars at many scales, nearly touching spikes, combs, lattice lines
// (vertical, horizontal and zero-length edges, points on edges, on vertices and on the
// vertical lines through them), crossing lines, open lines and values too large to be
// judged by height; and the boundary routines answer through it as the walks do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "boundary_fixture.hpp"
#include "common/areas.hpp"
#include "drawing/boundary_geometry.hpp"
#include "drawing/end_index.hpp"
#include "drawing/parity_tree.hpp"

namespace {

using drawing_test::Line;

// Lines stored one after another; K numbers every edge by its first vertex.
struct Edges {
  std::vector<float> X, Y;
  std::vector<int> K;
  void add(const Line& line) {
    const int first = static_cast<int>(X.size());
    for (const auto& [x, y] : line) {
      X.push_back(x);
      Y.push_back(y);
    }
    for (int k = first; k + 1 < static_cast<int>(X.size()); ++k) K.push_back(k);
  }
};

int walk_count(const Edges& e, float x, float y) {
  int count = 0;
  for (int k : e.K) count += drawing::parity_edge(x, y, e.X[k], e.Y[k], e.X[k + 1], e.Y[k + 1]);
  return count;
}

// Points that find a rounding fault: every vertex and the vertical line through it a few
// ulps above and below; on each edge, points whose y is the parity formula's own height
// at their x, and its neighbours; then random points over the lines' box.
std::vector<std::pair<float, float>> probes(const Edges& e, unsigned seed) {
  std::vector<std::pair<float, float>> p;
  const float inf = std::numeric_limits<float>::infinity();
  auto around = [&](float x, float y) {
    float lo = y, hi = y;
    p.push_back({x, y});
    for (int i = 0; i < 3; ++i) {
      lo = std::nextafter(lo, -inf);
      hi = std::nextafter(hi, inf);
      p.push_back({x, lo});
      p.push_back({x, hi});
    }
    p.push_back({std::nextafter(x, -inf), y});
    p.push_back({std::nextafter(x, inf), y});
  };
  float xlo = inf, xhi = -inf, ylo = inf, yhi = -inf;
  for (std::size_t v = 0; v < e.X.size(); ++v) {
    around(e.X[v], e.Y[v]);
    xlo = std::min(xlo, e.X[v]);
    xhi = std::max(xhi, e.X[v]);
    ylo = std::min(ylo, e.Y[v]);
    yhi = std::max(yhi, e.Y[v]);
  }
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int k : e.K) {
    const float x1 = e.X[k], y1 = e.Y[k], x2 = e.X[k + 1], y2 = e.Y[k + 1];
    if (!(x1 != x2)) continue;
    for (double t : {0.5, 1.0 / 3.0, u(gen)}) {
      const float x = static_cast<float>(x1 + t * (static_cast<double>(x2) - x1));
      around(x, y1 + (x - x1) * ((y2 - y1) / (x2 - x1)));
    }
  }
  for (int i = 0; i < 2000; ++i) {
    p.push_back({static_cast<float>(xlo + u(gen) * (static_cast<double>(xhi) - xlo)),
                 static_cast<float>(ylo + u(gen) * (static_cast<double>(yhi) - ylo))});
  }
  return p;
}

void expect_tree_counts(const Edges& e, unsigned seed) {
  drawing::PARITY_TREE_CLEAR();
  for (int k : e.K) ASSERT_TRUE(drawing::PARITY_TREE_ADD(k));
  ASSERT_TRUE(drawing::PARITY_TREE_BUILD(e.X.data(), e.Y.data()));
  for (const auto& [x, y] : probes(e, seed)) {
    ASSERT_EQ(drawing::PARITY_TREE_COUNT(x, y, e.X.data(), e.Y.data()), walk_count(e, x, y))
        << "point " << x << ", " << y;
  }
}

// N vertices alternating between radius r and R round (c, c), closed.
Line star(int N, double c, double r, double R) {
  Line v;
  for (int k = 0; k < N; ++k) {
    const double a = 2.0 * std::numbers::pi * k / N, s = k % 2 ? R : r;
    v.push_back({static_cast<float>(c + s * std::cos(a)), static_cast<float>(c + s * std::sin(a))});
  }
  v.push_back(v.front());
  return v;
}

// A comb of n teeth across 0 .. w, scaled by s.
Line comb(int n, float s) {
  Line v;
  for (int k = 0; k < n; ++k) {
    const float a = s * (2.0f * k), b = s * (2.0f * k + 1.0f);
    v.insert(v.end(), {{0.0f, a}, {s * 100.0f, a}, {s * 100.0f, b}, {0.0f, b}});
  }
  v.push_back({-s, s * 2.0f * n});
  v.push_back({-s, 0.0f});
  v.push_back(v.front());
  return v;
}

// A walk on the integer lattice of 0 .. 32: long and short, vertical, horizontal and
// zero-length edges, crossing one another.
Line lattice_walk(std::mt19937& gen, int n) {
  auto pick = [&gen](int lo, int hi) { return lo + static_cast<int>(gen() % (hi - lo + 1)); };
  Line v{{static_cast<float>(pick(0, 32)), static_cast<float>(pick(0, 32))}};
  for (int i = 0; i < n; ++i) {
    const auto [x, y] = v.back();
    switch (gen() % 5) {
      case 0: v.push_back({x, static_cast<float>(pick(0, 32))}); break;
      case 1: v.push_back({static_cast<float>(pick(0, 32)), y}); break;
      case 2: v.push_back({x, y}); break;
      default:
        v.push_back({static_cast<float>(pick(0, 32)), static_cast<float>(pick(0, 32))});
    }
  }
  return v;
}

TEST(ParityTree, StarsOfLongSpikesAtManyScales) {
  struct Case {
    int n;
    double centre, r, R;
  };
  for (const Case& c : std::vector<Case>{{2000, 5.0, 0.01, 6.0},
                                         {1000, 5e-3, 1e-5, 6e-3},
                                         {1000, 5e6, 1e4, 6e6},
                                         {1000, -3e5, 0.5, 7.0},
                                         {1000, 0.0, 0.0, 1.0},
                                         // Spikes nearly touching at their inner ends.
                                         {3000, 1.0, 1e-7, 2.0},
                                         {3000, 1000.0, 1e-4, 50.0}}) {
    SCOPED_TRACE(testing::Message() << "star " << c.n << " round " << c.centre << " r " << c.r);
    Edges e;
    e.add(star(c.n, c.centre, c.r, c.R));
    ASSERT_NO_FATAL_FAILURE(expect_tree_counts(e, 7u));
  }
}

TEST(ParityTree, CombsLatticeWalksCrossingAndOpenLines) {
  for (float s : {1e-3f, 1.0f, 1e6f}) {
    SCOPED_TRACE(s);
    Edges e;
    e.add(comb(200, s));
    ASSERT_NO_FATAL_FAILURE(expect_tree_counts(e, 11u));
  }
  std::mt19937 gen(2026u);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    Edges e;
    // Several open walks crossing each other and a star crossing them all.
    for (int l = 0; l < 4; ++l) e.add(lattice_walk(gen, 150));
    e.add(star(200, 16.0, 0.5, 16.0));
    e.add({{3.0f, 3.0f}});
    ASSERT_NO_FATAL_FAILURE(expect_tree_counts(e, 100u + round));
  }
}

TEST(ParityTree, ValuesTooLargeToJudgeByHeight) {
  const float big = 3e37f;
  Edges e;
  e.add(star(400, 0.0, 1.0, 50.0));
  // A steep edge (slope above 1e30), edges at huge heights and across huge x-ranges.
  e.add({{0.0f, -big}, {1e-7f, big}, {-big, 1.0f}, {big, 2.0f}, {-40.0f, big}, {40.0f, -big}});
  ASSERT_NO_FATAL_FAILURE(expect_tree_counts(e, 3u));
  for (float y : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_EQ(drawing::PARITY_TREE_COUNT(0.5f, y, e.X.data(), e.Y.data()), walk_count(e, 0.5f, y))
        << y;
  }
}

// The reports of the band query (tree 0, and tree 1 with the coordinates swapped) and of
// the ends' index hold every edge that the exact geometry puts there: for the band, every
// edge whose x-range holds C (half-open) and whose height at C, in long double, lies in
// the range (for two lines, at either); for the box, every edge with an end in it. Stars, combs and crossing walks,
// the values of C and of the ranges' bounds on vertices and between them.
struct Reported {
  std::vector<char> seen;
  static bool mark(void* ctx, int k) {
    static_cast<Reported*>(ctx)->seen.at(static_cast<std::size_t>(k)) = 1;
    return false;
  }
};

void expect_band_and_box_reports(const Edges& e, unsigned seed) {
  for (int t = 0; t < 2; ++t) {
    const std::vector<float>& X = t == 0 ? e.X : e.Y;
    const std::vector<float>& Y = t == 0 ? e.Y : e.X;
    drawing::PARITY_TREE_CLEAR(t);
    for (int k : e.K) ASSERT_TRUE(drawing::PARITY_TREE_ADD(k, t));
    ASSERT_TRUE(drawing::PARITY_TREE_BUILD(X.data(), Y.data(), 1.0, t));
  }
  drawing::END_INDEX_CLEAR();
  for (int k : e.K) ASSERT_TRUE(drawing::END_INDEX_ADD(k));
  ASSERT_TRUE(drawing::END_INDEX_BUILD(e.X.data(), e.Y.data()));
  std::mt19937 gen(seed);
  const auto pts = probes(e, seed);
  std::uniform_int_distribution<std::size_t> pick(0, pts.size() - 1);
  for (int q = 0; q < 600; ++q) {
    const auto [xa, ya] = pts[pick(gen)];
    const auto [xb, yb] = pts[pick(gen)];
    const double x0 = std::min(xa, xb), y0 = std::min(ya, yb);
    // Mostly narrow boxes, as the segment tests' are.
    const double x1 = q % 3 ? x0 + (std::max(xa, xb) - x0) * 0.01 : std::max(xa, xb);
    const double y1 = q % 3 ? y0 + (std::max(ya, yb) - y0) * 0.01 : std::max(ya, yb);
    for (int t = 0; t < 2; ++t) {
      const std::vector<float>& X = t == 0 ? e.X : e.Y;
      const std::vector<float>& Y = t == 0 ? e.Y : e.X;
      const double C = t == 0 ? x0 : y0, LO = t == 0 ? y0 : x0, HI = t == 0 ? y1 : x1;
      // One line, then two: the box's other side, or a line next to C (mostly in C's
      // leaf, where one walk serves both).
      const double C2 = q % 2 ? (t == 0 ? x1 : y1) : std::nextafter(C, INFINITY);
      for (int two = 0; two < 2; ++two) {
        Reported r{std::vector<char>(X.size(), 0)};
        if (two == 0) {
          EXPECT_FALSE(
              drawing::PARITY_TREE_BAND(t, C, LO, HI, X.data(), Y.data(), Reported::mark, &r));
        } else {
          EXPECT_FALSE(drawing::PARITY_TREE_BANDS(t, C, C2, LO, HI, X.data(), Y.data(),
                                                  Reported::mark, &r));
        }
        for (int k : e.K) {
          const long double a = X[k], b = X[k + 1], ha = Y[k], hb = Y[k + 1];
          for (const double c : {C, two == 0 ? C : C2}) {
            if (!(std::min(a, b) < c && c <= std::max(a, b))) continue;
            const long double h = ha + (c - a) * (hb - ha) / (b - a);
            if (h >= LO && h <= HI) {
              ASSERT_TRUE(r.seen[k]) << "tree " << t << " edge " << k << " at " << c << " in "
                                     << LO << " .. " << HI;
            }
          }
        }
      }
    }
    Reported r{std::vector<char>(e.X.size(), 0)};
    EXPECT_FALSE(drawing::END_INDEX_BOX(x0, x1, y0, y1, Reported::mark, &r));
    for (int k : e.K) {
      for (int v = k; v <= k + 1; ++v) {
        if (e.X[v] >= x0 && e.X[v] <= x1 && e.Y[v] >= y0 && e.Y[v] <= y1) {
          ASSERT_TRUE(r.seen[k]) << "edge " << k << " end " << v;
        }
      }
    }
  }
}

TEST(ParityTree, BandsAndBoxesReportEveryEdgeThere) {
  std::mt19937 gen(99u);
  std::vector<Edges> sets(4);
  sets[0].add(star(1500, 5.0, 0.01, 6.0));
  sets[1].add(comb(300, 1.0f));
  for (int l = 0; l < 4; ++l) sets[2].add(lattice_walk(gen, 120));
  sets[3].add(star(600, 1000.0, 1e-4, 50.0));
  sets[3].add({{3.0f, 3.0f}});
  for (std::size_t i = 0; i < sets.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_NO_FATAL_FAILURE(expect_band_and_box_reports(sets[i], 5u + static_cast<unsigned>(i)));
  }
}

// Through the boundary routines: crowded outlines go through the tree (with the whole
// plane or a window whose edges also lie above and below it), and every answer is the
// walk's; so are the segment tests, whose cells list hundreds of edges.
class CrowdedOutlines : public ::testing::Test {
 protected:
  void SetUp() override { common::reset_areas(); }
  void TearDown() override { common::reset_areas(); }
};

TEST_F(CrowdedOutlines, PointsAnswerThroughTheTreeAsTheWalks) {
  struct Case {
    std::vector<Line> lines;
    bool window;
  };
  const std::vector<Case> cases{
      {{star(1500, 5.0, 0.01, 6.0)}, false},
      {{star(1500, 5.0, 0.01, 6.0)}, true},
      {{comb(1000, 0.01f)}, false},
      {{comb(500, 0.1f), star(1000, 3.0, 0.001, 0.4)}, true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    drawing_test::set_boundary(cases[i].lines);
    if (cases[i].window) {
      drawing::INDEX_BOUNDARY(2.0, 7.5, 4.0, 6.5);
    } else {
      drawing::INDEX_BOUNDARY();
    }
    ASSERT_TRUE(drawing::PARITY_TREE_READY());
    Edges e;
    for (const Line& l : cases[i].lines) e.add(l);
    for (const auto& [x, y] : probes(e, 5u)) {
      int a = -7, b = -7;
      drawing::INSIDE_BOUNDARY(x, y, a);
      drawing::INSIDE_BOUNDARY_SCAN(x, y, b);
      ASSERT_EQ(a, b) << "point " << x << ", " << y;
    }
  }
}

// Segments over a star of long spikes: short and long, along the grid lines a contour
// grid would use, through the centre, and beyond the tips; whether any edge crosses, and
// the first crossing in storage order, bit for bit.
TEST_F(CrowdedOutlines, SegmentsAmongManyEdgesAnswerAsTheWalks) {
  drawing_test::set_boundary({star(3000, 5.0, 0.01, 6.0)});
  drawing::INDEX_BOUNDARY();
  const common::BoundSet& b = common::BOUNDSET;
  std::mt19937 gen(99u);
  std::uniform_real_distribution<float> u(-1.5f, 11.5f);
  std::uniform_real_distribution<float> d(-0.3f, 0.3f);
  for (int n = 0; n < 6000; ++n) {
    float x1 = u(gen), y1 = u(gen), x2, y2;
    switch (n % 4) {
      case 0: x1 = 0.1f * static_cast<float>(static_cast<int>(x1 * 10.0f)), x2 = x1, y2 = y1 + d(gen); break;
      case 1: y1 = 0.1f * static_cast<float>(static_cast<int>(y1 * 10.0f)), x2 = x1 + d(gen), y2 = y1; break;
      case 2: x2 = 10.0f - x1, y2 = 10.0f - y1; break;
      default: x2 = x1 + d(gen), y2 = y1 + d(gen); break;
    }
    int a = -7, c = -7;
    drawing::SEGMENT_CROSSES_BOUNDARY(x1, y1, x2, y2, a);
    drawing::SEGMENT_CROSSES_BOUNDARY_SCAN(x1, y1, x2, y2, c);
    ASSERT_EQ(a, c) << "segment " << x1 << ", " << y1 << " to " << x2 << ", " << y2;
    float hx = 1, hy = 1, sx = 2, sy = 2;
    drawing::SEGMENT_FIRST_HIT(x1, y1, x2, y2, hx, hy, b.XB.at(1), b.YB.at(1), b.NBP.at(1), b.NB);
    drawing::SEGMENT_FIRST_HIT_SCAN(x1, y1, x2, y2, sx, sy, b.XB.at(1), b.YB.at(1), b.NBP.at(1),
                                    b.NB);
    ASSERT_TRUE(hx == sx && hy == sy) << "first hit " << x1 << ", " << y1 << " to " << x2 << ", " << y2;
  }
}

}  // namespace
