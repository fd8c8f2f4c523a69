// The index of the boundary edges: every answer of the boundary geometry through the
// index equals the walk over every edge, bit for bit, on lattice outlines whose vertices
// lie on the bounds of the strips and cells, on random outlines at many scales, and on
// long edges that overflow the lists; the index is used only while it matches the lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "boundary_fixture.hpp"
#include "common/areas.hpp"
#include "drawing/boundary_geometry.hpp"
#include "drawing/parity_tree.hpp"

namespace {

using common::BINDEX;
using common::BOUNDSET;
using drawing_test::Line;
using drawing_test::set_boundary;

bool same_bits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

class BoundaryIndex : public ::testing::Test {
 protected:
  void SetUp() override { common::reset_areas(); }
  void TearDown() override { common::reset_areas(); }

  // The indexed answers at a point and for a segment against the walks'.
  static void expect_point(float x, float y) {
    int a = -7, b = -7;
    drawing::INSIDE_BOUNDARY(x, y, a);
    drawing::INSIDE_BOUNDARY_SCAN(x, y, b);
    ASSERT_EQ(a, b) << "point " << x << ", " << y;
  }
  static void expect_segment(float x1, float y1, float x2, float y2) {
    const common::BoundSet& bs = BOUNDSET;
    int a = -7, b = -7;
    drawing::SEGMENT_CROSSES_BOUNDARY(x1, y1, x2, y2, a);
    drawing::SEGMENT_CROSSES_BOUNDARY_SCAN(x1, y1, x2, y2, b);
    ASSERT_EQ(a, b) << "segment " << x1 << ", " << y1 << " to " << x2 << ", " << y2;
    float hx = 1, hy = 1, sx = 2, sy = 2;
    drawing::SEGMENT_FIRST_HIT(x1, y1, x2, y2, hx, hy, bs.XB.at(1), bs.YB.at(1), bs.NBP.at(1),
                               bs.NB);
    drawing::SEGMENT_FIRST_HIT_SCAN(x1, y1, x2, y2, sx, sy, bs.XB.at(1), bs.YB.at(1),
                                    bs.NBP.at(1), bs.NB);
    ASSERT_TRUE(same_bits(hx, sx) && same_bits(hy, sy))
        << "first hit " << x1 << ", " << y1 << " to " << x2 << ", " << y2;
    common::PLOTMASK.XPREV = x1;
    common::PLOTMASK.YPREV = y1;
    drawing::BOUNDARY_CROSSING(x2, y2, hx, hy);
    drawing::BOUNDARY_CROSSING_SCAN(x2, y2, sx, sy);
    ASSERT_TRUE(same_bits(hx, sx) && same_bits(hy, sy))
        << "crossing " << x1 << ", " << y1 << " to " << x2 << ", " << y2;
  }
};

// Lines on the integer lattice of 0 .. 64 whose every edge that spans any x spans exactly
// 1, with 256 edges in all, so that many vertices and queries lie on the bounds of the
// strips, rows and cells, and on the bounds of a window on the lattice. A closed outline (a top chain, a bottom chain, vertical
// closing edges, vertical and zero-length edges put in at random), an open walk inside
// it, a line of one vertex and one of none.
std::vector<Line> lattice_lines(unsigned seed) {
  std::mt19937 gen(seed);
  auto pick = [&gen](int lo, int hi) { return lo + static_cast<int>(gen() % (hi - lo + 1)); };
  Line outline;
  auto put = [&](float x, float y) {
    outline.push_back({x, y});
    // Now and then a vertical edge or a repeated vertex.
    if (gen() % 5 == 0) {
      outline.push_back({x, gen() % 2 ? y : static_cast<float>(pick(0, 64))});
    }
  };
  const int top_at = pick(0, 64), bottom_at = pick(0, 64);
  outline.push_back({0.0f, static_cast<float>(pick(33, 64))});
  for (int x = 1; x <= 64; ++x)
    put(static_cast<float>(x), static_cast<float>(x == top_at ? 64 : pick(33, 64)));
  for (int x = 64; x >= 0; --x)
    put(static_cast<float>(x), static_cast<float>(x == bottom_at ? 0 : pick(0, 31)));
  outline.push_back(outline.front());
  const int outline_edges = static_cast<int>(outline.size()) - 1;
  // The open walk takes the edges left to make 256.
  Line walk{{32.0f, 32.0f}};
  while (static_cast<int>(walk.size()) - 1 < 256 - outline_edges) {
    const auto [x, y] = walk.back();
    int dx = static_cast<int>(gen() % 3) - 1;
    if (x + dx < 1 || x + dx > 63) dx = -dx;
    const float ny = gen() % 4 == 0 ? y : static_cast<float>(pick(1, 63));
    walk.push_back({x + static_cast<float>(dx), ny});
  }
  return {outline, {{20.0f, 20.0f}}, {}, walk};
}

TEST_F(BoundaryIndex, LatticeOutlinesOnTheBoundsOfStripsAndCells) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    set_boundary(lattice_lines(seed));
    // The whole plane, then a window on the lattice (queries outside it are walked).
    if (seed % 2) {
      drawing::INDEX_BOUNDARY();
    } else {
      drawing::INDEX_BOUNDARY(10.0, 40.0, 12.0, 36.0);
    }
    ASSERT_TRUE(drawing::BOUNDARY_INDEXED());
    ASSERT_EQ(BINDEX.NE, 256);
    // Points on the lattice, halfway between its lines, just beside its lines, and
    // beyond the box on every side.
    for (int i = -4; i <= 136; ++i) {
      const float x = 0.5f * static_cast<float>(i);
      for (int j = -4; j <= 136; ++j) {
        const float y = 0.5f * static_cast<float>(j);
        ASSERT_NO_FATAL_FAILURE(expect_point(x, y));
      }
      const float inf = std::numeric_limits<float>::infinity();
      ASSERT_NO_FATAL_FAILURE(expect_point(std::nextafter(x, -inf), 0.5f * (i % 64)));
      ASSERT_NO_FATAL_FAILURE(expect_point(std::nextafter(x, inf), 0.5f * (i % 64)));
    }
    // Segments between lattice points: short ones, ones along the lattice lines (along
    // vertical and horizontal edges), points, and long ones across the box.
    std::mt19937 gen(seed + 100u);
    auto lat = [&gen](int lo, int hi) {
      return static_cast<float>(lo + static_cast<int>(gen() % (hi - lo + 1)));
    };
    for (int n = 0; n < 3000; ++n) {
      const float x1 = lat(-2, 66), y1 = lat(-2, 66);
      float x2 = x1, y2 = y1;
      switch (n % 5) {
        case 0: x2 = x1 + lat(-3, 3), y2 = y1 + lat(-3, 3); break;
        case 1: x2 = x1 + lat(-8, 8); break;
        case 2: y2 = y1 + lat(-8, 8); break;
        case 3: break;
        default: x2 = lat(-2, 66), y2 = lat(-2, 66); break;
      }
      ASSERT_NO_FATAL_FAILURE(expect_segment(x1, y1, x2, y2));
    }
  }
}

// Outlines of long edges: a comb whose teeth cross the whole box (ending on its sides
// or inside it), and a star of long spikes round a tiny centre; their edges span many
// strips and rows, where they are counted or listed. Whole plane and windows.
TEST_F(BoundaryIndex, CombsAndStarsOfLongEdges) {
  for (unsigned seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> u(-1.5f, 11.5f);
    Line line;
    const int n = 50 + static_cast<int>(gen() % 400);
    if (seed % 2) {
      const float x0 = seed % 4 == 1 ? -1.0f : 0.0f, x1 = seed % 4 == 1 ? 11.0f : 9.5f;
      for (int k = 0; k < n / 4; ++k) {
        const float a = -1.0f + 12.0f * static_cast<float>(k) / static_cast<float>(n / 4);
        const float w = 6.0f / static_cast<float>(n);
        line.push_back({x0, a});
        line.push_back({x1, a});
        line.push_back({x1, a + w});
        line.push_back({x0, a + w});
      }
      line.push_back({x0 - 0.5f, 11.0f});
      line.push_back({x0 - 0.5f, -1.0f});
    } else {
      for (int k = 0; k < n; ++k) {
        const double a = 6.283185307179586 * k / n;
        const double r = k % 2 ? 6.0 : 0.01;
        line.push_back({static_cast<float>(5.0 + r * std::cos(a)),
                        static_cast<float>(5.0 + r * std::sin(a))});
      }
    }
    line.push_back(line.front());
    set_boundary({line});
    if (seed % 3 == 0) {
      drawing::INDEX_BOUNDARY(0.0, 10.0, 0.0, 10.0);
    } else if (seed % 3 == 1) {
      drawing::INDEX_BOUNDARY();
    } else {
      drawing::INDEX_BOUNDARY(2.0, 7.0, -5.0, 4.0);
    }
    ASSERT_TRUE(drawing::BOUNDARY_INDEXED());
    for (int k = 0; k < 3000; ++k) {
      const float x = u(gen), y = u(gen);
      ASSERT_NO_FATAL_FAILURE(expect_point(x, y));
      // Points on the vertices' lines and on the edges' ends.
      const auto& v = line[gen() % line.size()];
      ASSERT_NO_FATAL_FAILURE(expect_point(v.first, y));
      ASSERT_NO_FATAL_FAILURE(expect_point(x, v.second));
      if (k % 3 == 0) {
        ASSERT_NO_FATAL_FAILURE(expect_segment(x, y, x + 0.2f * (u(gen) - 5.0f) / 6.5f,
                                               y + 0.2f * (u(gen) - 5.0f) / 6.5f));
      }
    }
  }
}

// Random lines: 1 to 4 of 2 to 300 vertices, open or closed, round a random centre at a
// random scale and offset (as a sheet's shift leaves them), each vertex a step of random
// length from the one before, now and then along an axis or repeated.
std::vector<Line> random_lines(std::mt19937& gen, double& lo, double& hi) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const double scale = std::pow(10.0, -3.0 + 7.0 * u(gen));
  const double offset = (u(gen) - 0.5) * 1.0e5 * (u(gen) < 0.5 ? 1.0 : 0.0);
  lo = offset - 1.2 * scale;
  hi = offset + 1.2 * scale;
  std::vector<Line> lines(1 + gen() % 4);
  for (Line& line : lines) {
    const int n = 2 + static_cast<int>(gen() % 299);
    const double step = scale * (0.001 + 0.3 * u(gen));
    double x = offset + scale * (u(gen) - 0.5), y = offset + scale * (u(gen) - 0.5);
    for (int k = 0; k < n; ++k) {
      line.push_back({static_cast<float>(x), static_cast<float>(y)});
      const int kind = static_cast<int>(gen() % 8);
      if (kind == 0) continue;  // repeated vertex
      const double dx = step * (u(gen) - 0.5), dy = step * (u(gen) - 0.5);
      if (kind != 1) x = std::clamp(x + dx, offset - scale, offset + scale);
      if (kind != 2) y = std::clamp(y + dy, offset - scale, offset + scale);
    }
    if (gen() % 2) line.push_back(line.front());  // closed
  }
  return lines;
}

TEST_F(BoundaryIndex, RandomOutlinesAtManyScales) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 gen(seed);
    double lo = 0, hi = 0;
    const std::vector<Line> lines = random_lines(gen, lo, hi);
    set_boundary(lines);
    drawing::INDEX_BOUNDARY();
    ASSERT_TRUE(drawing::BOUNDARY_INDEXED());
    std::vector<std::pair<float, float>> vertices;
    for (const Line& l : lines) vertices.insert(vertices.end(), l.begin(), l.end());
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // A point anywhere about the box, a vertex, or a point on an edge.
    auto point = [&](float& x, float& y) {
      const std::size_t k = gen() % vertices.size();
      switch (gen() % 3) {
        case 0:
          x = static_cast<float>(lo + (hi - lo) * u(gen));
          y = static_cast<float>(lo + (hi - lo) * u(gen));
          break;
        case 1:
          x = vertices[k].first, y = vertices[k].second;
          break;
        default: {
          const std::size_t m = k + 1 < vertices.size() ? k + 1 : k;
          const float t = static_cast<float>(u(gen));
          x = vertices[k].first + t * (vertices[m].first - vertices[k].first);
          y = vertices[k].second + t * (vertices[m].second - vertices[k].second);
        }
      }
    };
    for (int n = 0; n < 2000; ++n) {
      float x1, y1, x2, y2;
      point(x1, y1);
      ASSERT_NO_FATAL_FAILURE(expect_point(x1, y1));
      if (n % 4 == 0) {
        point(x2, y2);  // anywhere: often long
      } else {
        const double r = (hi - lo) * std::pow(10.0, -4.0 * u(gen));
        x2 = static_cast<float>(x1 + r * (u(gen) - 0.5));
        y2 = static_cast<float>(y1 + r * (u(gen) - 0.5));
      }
      ASSERT_NO_FATAL_FAILURE(expect_segment(x1, y1, x2, y2));
    }
  }
}

TEST_F(BoundaryIndex, LongEdgesOverflowingTheLists) {
  // 9,000 edges of a star, each all but a diameter of its circle: their boxes would
  // cover far more cells than the list holds at one cell per edge, so the cells grow.
  Line star;
  const int n = 9000;
  for (int k = 0; k <= n; ++k) {
    const double a = 0.999 * 3.141592653589793 * k;
    star.push_back({static_cast<float>(100.0 * std::cos(a)), static_cast<float>(100.0 * std::sin(a))});
  }
  set_boundary({star, {{-50, -3}, {50, 4}}});
  drawing::INDEX_BOUNDARY();
  ASSERT_TRUE(drawing::BOUNDARY_INDEXED());
  EXPECT_LT(static_cast<long>(BINDEX.NCX) * BINDEX.NCY, n);
  EXPECT_LE(BINDEX.GFIRST(BINDEX.NCX * BINDEX.NCY), common::MAXBE);
  EXPECT_LE(BINDEX.SFIRST(BINDEX.NS), common::MAXBE);
  std::mt19937 gen(5);
  std::uniform_real_distribution<float> u(-110.0f, 110.0f), d(-5.0f, 5.0f);
  for (int k = 0; k < 600; ++k) {
    const float x = u(gen), y = u(gen);
    ASSERT_NO_FATAL_FAILURE(expect_point(x, y));
    ASSERT_NO_FATAL_FAILURE(expect_segment(x, y, x + d(gen), y + d(gen)));
  }
}

TEST_F(BoundaryIndex, OtherPolylinesAndFewerLinesAreWalked) {
  set_boundary({{{8, -5}, {8, 5}}, {{2, -5}, {2, 5}}});
  drawing::INDEX_BOUNDARY();
  ASSERT_TRUE(drawing::BOUNDARY_INDEXED());
  const common::BoundSet& b = BOUNDSET;
  float xh = 0, yh = 0;
  // Only the second line (as a polyline of its own): met at x = 2.
  drawing::SEGMENT_FIRST_HIT(0, 0, 10, 0, xh, yh, b.XB.at(3), b.YB.at(3), b.NBP.at(2), 1);
  EXPECT_EQ(xh, 2.0f);
  // The boundary arrays with one line fewer: only the first line, met at x = 8.
  set_boundary({{{2, -5}, {2, 5}}, {{8, -5}, {8, 5}}});
  drawing::INDEX_BOUNDARY();
  drawing::SEGMENT_FIRST_HIT(10, 0, 0, 0, xh, yh, b.XB.at(1), b.YB.at(1), b.NBP.at(1), 1);
  EXPECT_EQ(xh, 2.0f);
  drawing::SEGMENT_FIRST_HIT(10, 0, 0, 0, xh, yh, b.XB.at(1), b.YB.at(1), b.NBP.at(1), 2);
  EXPECT_EQ(xh, 2.0f);
  // Polylines stored elsewhere.
  const float XL[] = {5, 5, 6}, YL[] = {-1, 1, 1};
  const int NPL[] = {3};
  drawing::SEGMENT_FIRST_HIT(0, 0, 10, 0, xh, yh, XL, YL, NPL, 1);
  EXPECT_EQ(xh, 5.0f);
}

TEST_F(BoundaryIndex, BuiltOnlyForFiniteEdgesAndUsedWhileTheLinesMatch) {
  EXPECT_FALSE(drawing::BOUNDARY_INDEXED());
  set_boundary({drawing_test::closed_square(0, 10)});
  drawing::INDEX_BOUNDARY();
  EXPECT_TRUE(drawing::BOUNDARY_INDEXED());
  // Queries that are not finite get the walks' answers.
  const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
  for (float v : {inf, -inf, nan}) {
    ASSERT_NO_FATAL_FAILURE(expect_point(v, 5));
    ASSERT_NO_FATAL_FAILURE(expect_point(5, v));
    ASSERT_NO_FATAL_FAILURE(expect_segment(5, 5, v, 5));
    ASSERT_NO_FATAL_FAILURE(expect_segment(5, v, 5, 5));
  }
  drawing::DROP_BOUNDARY_INDEX();
  EXPECT_FALSE(drawing::BOUNDARY_INDEXED());
  drawing::INDEX_BOUNDARY();
  common::reset_areas();
  EXPECT_FALSE(drawing::BOUNDARY_INDEXED());
  // No lines, lines without edges, a vertex of an edge that is not finite: no index,
  // and the walks answer.
  for (const std::vector<Line>& lines :
       {std::vector<Line>{}, std::vector<Line>{{{1, 1}}, {}},
        std::vector<Line>{{{0, 0}, {10, 0}, {nan, 10}, {0, 0}}},
        std::vector<Line>{{{0, 0}, {10, 0}, {10, inf}, {0, 0}}}}) {
    set_boundary(lines);
    drawing::INDEX_BOUNDARY();
    EXPECT_FALSE(drawing::BOUNDARY_INDEXED());
    ASSERT_NO_FATAL_FAILURE(expect_point(5, 5));
    ASSERT_NO_FATAL_FAILURE(expect_segment(5, -5, 5, 15));
  }
  // A vertex that is not finite outside every edge does not stop the index.
  set_boundary({drawing_test::closed_square(0, 10), {{nan, inf}}});
  drawing::INDEX_BOUNDARY();
  EXPECT_TRUE(drawing::BOUNDARY_INDEXED());
  ASSERT_NO_FATAL_FAILURE(expect_point(5, 5));
}

TEST_F(BoundaryIndex, ChangedLinesWithoutANewIndex) {
  // Shifting the lines and querying without INDEX_BOUNDARY is a fault of the caller:
  // debug builds stop with a message, the others fall back to the walks.
  set_boundary({drawing_test::closed_square(0, 10), drawing_test::closed_square(3, 7)});
  drawing::INDEX_BOUNDARY();
  auto shift_and_query = [] {
    for (int k = 1; k <= 10; ++k) BOUNDSET.XB(k) += 20.0f;
    int in = 0;
    drawing::INSIDE_BOUNDARY(25, 5, in);
  };
  if constexpr (common::kIndexChecks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(shift_and_query(), "changed since the build");
  } else {
    shift_and_query();
    EXPECT_FALSE(drawing::BOUNDARY_INDEXED());
    ASSERT_NO_FATAL_FAILURE(expect_point(25, 5));
    ASSERT_NO_FATAL_FAILURE(expect_point(21, 1));
    ASSERT_NO_FATAL_FAILURE(expect_segment(15, 5, 35, 5));
  }
}

// The sheet loop's use: edges listed once per cell of the grid of sheets in the lines'
// first frame, those wholly above a sheet left to the terms of its column; then each
// sheet shifts the lines (every vertex by one value, rounded), builds its index from its
// cell's edges alone and shifts them back. Lattice lines far from the origin, so that
// each shift rounds, and an open walk that turns back and forth in x above the lower
// sheets; every answer in and round each window is the walk's, and the edges offered
// for a box of a window hold every edge that reaches the box.
TEST_F(BoundaryIndex, ListsOfShiftedSheets) {
  const float off = 3.0e4f, step = 0.37f;
  const int NCOL = 4, NROW = 3;
  const float wx = 7.3f, wy = 9.1f;  // a sheet, from the first at (off, off)
  const double pad = 1.5;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(seed);
    std::vector<Line> lines = lattice_lines(seed);
    for (Line& l : lines) {
      for (auto& [x, y] : l) {
        x = off + step * x;
        y = off + step * y;
      }
    }
    set_boundary(lines);
    common::BoundSet& b = BOUNDSET;
    int NV = 0;
    for (int l = 1; l <= b.NB; ++l) NV += b.NBP(l);
    double XLO[NCOL], XHI[NCOL], YLO[NROW], YHI[NROW], CX = 0.0, CY = 0.0;
    auto shift_of = [&](int n, float w) { return off + static_cast<float>(n) * w; };
    for (int c = 0; c < NCOL; ++c) {
      const double cx = shift_of(c, wx);
      XLO[c] = -pad + cx;
      XHI[c] = wx + pad + cx;
      CX = std::max(CX, std::fabs(cx));
    }
    for (int r = 0; r < NROW; ++r) {
      const double cy = shift_of(r, wy);
      YLO[r] = -pad + cy;
      YHI[r] = wy + pad + cy;
      CY = std::max(CY, std::fabs(cy));
    }
    drawing::BIN_BOUNDARY_SHEETS(NCOL, XLO, XHI, CX, NROW, YLO, YHI, CY, NCOL * NROW);
    ASSERT_EQ(common::BBINS.VALID, 1);
    ASSERT_EQ(common::BBINS.ABOVE, 1);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> u(-2.0f, 10.0f);
    int with_terms = 0;
    for (int row = 0; row < NROW; ++row) {
      for (int col = 0; col < NCOL; ++col) {
        const float cx = shift_of(col, wx), cy = shift_of(row, wy);
        for (int k = 1; k <= NV; ++k) {
          b.XB(k) -= cx;
          b.YB(k) -= cy;
        }
        drawing::INDEX_BOUNDARY(-pad, wx + pad, -pad, wy + pad, col, row);
        ASSERT_TRUE(drawing::BOUNDARY_INDEXED());
        with_terms += BINDEX.ATERMS;
        // Every edge whose box meets the window is offered.
        const int* E = nullptr;
        int N = 0;
        ASSERT_TRUE(drawing::WINDOW_EDGES(-pad, wx + pad, -pad, wy + pad, E, N));
        ASSERT_FALSE(drawing::WINDOW_EDGES(-pad, wx + pad, -pad, wy + 2 * pad, E, N));
        ASSERT_TRUE(drawing::WINDOW_EDGES(-pad, wx + pad, -pad, wy + pad, E, N));
        std::vector<char> offered(NV + 1, 0);
        for (int e = 0; e < N; ++e) offered[E[e]] = 1;
        int k0 = 0;
        for (int l = 1; l <= b.NB; ++l) {
          for (int k = k0; k + 1 < k0 + b.NBP(l); ++k) {
            const float mn = std::min(b.XB(k + 1), b.XB(k + 2));
            const float mx = std::max(b.XB(k + 1), b.XB(k + 2));
            if (mn <= wx + pad && mx >= -pad && std::max(b.YB(k + 1), b.YB(k + 2)) >= -pad &&
                std::min(b.YB(k + 1), b.YB(k + 2)) <= wy + pad) {
              ASSERT_TRUE(offered[k]) << "edge " << k;
            }
          }
          k0 += b.NBP(l);
        }
        for (int q = 0; q < 400; ++q) {
          ASSERT_NO_FATAL_FAILURE(expect_point(u(gen), u(gen)));
          ASSERT_NO_FATAL_FAILURE(expect_segment(u(gen), u(gen), u(gen), u(gen)));
        }
        for (int k = 1; k <= NV; ++k) {
          b.XB(k) += cx;
          b.YB(k) += cy;
        }
        drawing::DROP_BOUNDARY_INDEX();
      }
    }
    // The lower sheets counted edges above them by their terms.
    EXPECT_GT(with_terms, 0);
    // A build without the lists drops them: the next sheet visits every edge again.
    drawing::INDEX_BOUNDARY();
    drawing::INDEX_BOUNDARY(-pad, wx + pad, -pad, wy + pad, 0, 0);
    ASSERT_TRUE(drawing::BOUNDARY_INDEXED());
    for (int q = 0; q < 200; ++q) ASSERT_NO_FATAL_FAILURE(expect_point(u(gen), u(gen)));
  }
}

// Long edges that crowd every bucket of the strips and cells on turned and shifted
// sheets: a comb turned by 30 and 45 degrees and a star of long spikes, far from the
// origin, listed for a grid of 3 x 2 sheets, each sheet shifting the lines and building
// its index from its cell's edges. The queries whose lists are long go through the trees
// (both are built on some sheet); every answer, at points, along the sides of a grid of
// small cells as the boundary cell flags test them, and for short and long segments, is
// the walk's.
TEST_F(BoundaryIndex, LongEdgesOnTurnedAndShiftedSheetsThroughTheTrees) {
  const float off = 2.0e3f;
  const int NCOL = 3, NROW = 2;
  const float wx = 4.0f, wy = 5.0f;
  const double pad = 0.8;
  for (int shape = 0; shape < 3; ++shape) {
    SCOPED_TRACE(shape);
    Line line;
    if (shape < 2) {
      const double a = (shape == 0 ? 30.0 : 45.0) * 3.141592653589793 / 180.0;
      auto put = [&](double x, double y) {
        line.push_back({static_cast<float>(off + 6.0 + std::cos(a) * (x - 6.0) - std::sin(a) * (y - 5.0)),
                        static_cast<float>(off + 5.0 + std::sin(a) * (x - 6.0) + std::cos(a) * (y - 5.0))});
      };
      const int nt = 150;
      for (int k = 0; k < nt; ++k) {
        const double y = -1.0 + 12.0 * k / nt, w = 6.0 / nt;
        put(-1.0, y);
        put(13.0, y);
        put(13.0, y + w);
        put(-1.0, y + w);
      }
      put(-1.5, 11.0);
      put(-1.5, -1.0);
    } else {
      for (int k = 0; k < 800; ++k) {
        const double a = 6.283185307179586 * k / 800, r = k % 2 ? 7.0 : 0.01;
        line.push_back({static_cast<float>(off + 6.0 + r * std::cos(a)),
                        static_cast<float>(off + 5.0 + r * std::sin(a))});
      }
    }
    line.push_back(line.front());
    set_boundary({line});
    common::BoundSet& b = BOUNDSET;
    const int NV = b.NBP(1);
    double XLO[NCOL], XHI[NCOL], YLO[NROW], YHI[NROW], CX = 0.0, CY = 0.0;
    auto shift_of = [&](int n, float w) { return off + static_cast<float>(n) * w; };
    for (int c = 0; c < NCOL; ++c) {
      XLO[c] = -pad + shift_of(c, wx);
      XHI[c] = wx + pad + shift_of(c, wx);
      CX = std::max(CX, std::fabs(static_cast<double>(shift_of(c, wx))));
    }
    for (int r = 0; r < NROW; ++r) {
      YLO[r] = -pad + shift_of(r, wy);
      YHI[r] = wy + pad + shift_of(r, wy);
      CY = std::max(CY, std::fabs(static_cast<double>(shift_of(r, wy))));
    }
    drawing::BIN_BOUNDARY_SHEETS(NCOL, XLO, XHI, CX, NROW, YLO, YHI, CY, NCOL * NROW);
    ASSERT_EQ(common::BBINS.VALID, 1);
    std::mt19937 gen(7u + static_cast<unsigned>(shape));
    std::uniform_real_distribution<float> u(-0.5f, 5.5f);
    bool parity_tree = false, cross_trees = false;
    for (int row = 0; row < NROW; ++row) {
      for (int col = 0; col < NCOL; ++col) {
        const float cx = shift_of(col, wx), cy = shift_of(row, wy);
        for (int k = 1; k <= NV; ++k) {
          b.XB(k) -= cx;
          b.YB(k) -= cy;
        }
        drawing::INDEX_BOUNDARY(-pad, wx + pad, -pad, wy + pad, col, row);
        ASSERT_TRUE(drawing::BOUNDARY_INDEXED());
        // The sides of a grid of cells of 0.25 over part of the sheet.
        const int c0 = static_cast<int>(gen() % 8), r0 = static_cast<int>(gen() % 8);
        for (int i = r0; i < r0 + 12; ++i) {
          for (int j = c0; j < c0 + 12; ++j) {
            const float x0 = static_cast<float>(j) * 0.25f, y0 = static_cast<float>(i) * 0.25f;
            const float x1 = x0 + 0.25f, y1 = y0 + 0.25f;
            ASSERT_NO_FATAL_FAILURE(expect_point(x0, y0));
            ASSERT_NO_FATAL_FAILURE(expect_segment(x0, y0, x1, y0));
            ASSERT_NO_FATAL_FAILURE(expect_segment(x1, y0, x1, y1));
          }
        }
        for (int q = 0; q < 150; ++q) {
          const float x = u(gen), y = u(gen);
          ASSERT_NO_FATAL_FAILURE(expect_point(x, y));
          ASSERT_NO_FATAL_FAILURE(expect_segment(x, y, x + 0.03f * (u(gen) - 2.5f), y + 0.03f * (u(gen) - 2.5f)));
          if (q % 10 == 0) {
            ASSERT_NO_FATAL_FAILURE(expect_segment(x, y, u(gen), u(gen)));
          }
        }
        parity_tree = parity_tree || drawing::PARITY_TREE_READY(0);
        cross_trees = cross_trees || drawing::PARITY_TREE_READY(1);
        for (int k = 1; k <= NV; ++k) {
          b.XB(k) += cx;
          b.YB(k) += cy;
        }
        drawing::DROP_BOUNDARY_INDEX();
      }
    }
    EXPECT_TRUE(parity_tree);
    EXPECT_TRUE(cross_trees);
  }
}

}  // namespace
