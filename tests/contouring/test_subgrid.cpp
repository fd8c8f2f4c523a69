// Values between grid nodes: the Catmull-Rom patch (nodes, straight lines, the window
// at the border with and without the margin, the floor) and the surface itself with
// IMARG = 1, whose per-sheet cache changes no output.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "contouring/contour_fixture.hpp"
#include "contouring/subgrid_value.hpp"
#include "surface/surface_eval.hpp"

namespace contouring_test {
namespace {

using common::SCALEA;
using contouring::PATCH;
using contouring::SUBCACHE;
using contouring::TRSTATE;
namespace ct = contouring;

class Subgrid : public Contour {
 protected:
  // Sets the tracing state for the grid (no level is traced) and the level CLEV.
  void prepare(int NYG, int NXG, int NSUB, float clev, float DXS = 1.0f) {
    contour(NYG, NXG, NSUB, 0, 0, 0, DXS, DXS);
    TRSTATE.CLEV = clev;
    PATCH.ICACHE = PATCH.JCACHE = -1;
  }
  float value(int IX, int IY) {
    float v;
    ct::SUBGRID_VALUE(IX, IY, v, S, common::MAXG);
    return v;
  }
};

TEST_F(Subgrid, PatchValuesAtNodesAndAlongStraightRows) {
  SCALEA.IMARG = 0;
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> any(-50.0f, 50.0f);
  fill(5, 5, [&](double, double) { return any(gen); });
  // Along row 2 the values 0, 1, 2, 3 at columns 1 to 4: a straight line.
  for (int j = 1; j <= 4; ++j) node(2, j) = static_cast<float>(j - 1);
  node(3, 3) = 12.5f;
  prepare(5, 5, 4, 0.0f);
  // NSUBX = 4, IX = 6: cell J = 2, FX = 0.5, on the row (FY = 0).
  EXPECT_EQ(value(6, 4), 1.5f);
  EXPECT_EQ(PATCH.JCACHE, 2);
  EXPECT_EQ(PATCH.ICACHE, 2);
  TRSTATE.CLEV = 10.0f;
  EXPECT_EQ(value(8, 8), 2.5f);  // the node (3, 3) less the level
  // The right column: cell J = NXG with FX = 0, its window reaching into the margin.
  EXPECT_EQ(value(16, 8), node(3, 5) - 10.0f);
  EXPECT_EQ(PATCH.JCACHE, 5);
}

TEST_F(Subgrid, ValuesNeverComeCloserToZeroThanTheFloor) {
  SCALEA.IMARG = 2;
  fill(3, 3, [](double, double) { return 0.0; });
  node(2, 2) = 10.0f;
  prepare(3, 3, 1, 10.00005f);
  EXPECT_EQ(value(1, 1), 0.0001f);  // -0.00005 becomes +0.0001
  TRSTATE.CLEV = 0.0001f;
  EXPECT_EQ(value(0, 0), -0.0001f);  // -0.0001 itself stays
  TRSTATE.CLEV = 0.0f;
  EXPECT_EQ(value(0, 0), 0.0001f);   // and 0 becomes +0.0001
}

TEST_F(Subgrid, WithoutTheMarginBorderCellsRepeatTheirBorderNodes) {
  SCALEA.IMARG = 2;
  const float row[3] = {0.0f, 1.0f, 4.0f};
  fill(3, 3, [&](double x, double) { return row[static_cast<int>(x)]; });
  prepare(3, 3, 2, 0.0f);
  // Cell 1 takes the nodes 0, 0, 1, 4; cell 2 takes 0, 1, 4, 4; both at FX = 0.5.
  EXPECT_EQ(value(1, 1), 0.5625f * 1.0f - 0.0625f * 4.0f);
  EXPECT_EQ(value(3, 3), -0.0625f * 0.0f + 0.5625f * 1.0f + 0.5f * 4.0f);
}

// Points of a surface with a support radius of 6 data units.
void some_surface() {
  common::PointSet& p = common::POINTSET;
  std::mt19937 gen(11);
  std::uniform_real_distribution<float> pos(-2.0f, 42.0f), coef(-20.0f, 20.0f);
  p.NP = 60;
  for (int k = 1; k <= p.NP; ++k) {
    p.X(k) = pos(gen);
    p.Y(k) = pos(gen);
    p.DA(k) = coef(gen);
  }
  p.ZMEAN = 3.0f;
  common::RADIUS.RS = 6.0f;
  common::RADIUS.RS2 = 36.0f;
}

TEST_F(Subgrid, WithIMARG1ValuesAreTheSurfaceAtTheSubNode) {
  SCALEA.IMARG = 1;
  SCALEA.SCALE = 0.5f;
  some_surface();
  fill(5, 5, [](double, double) { return 999.0; });  // stored values are not read
  prepare(5, 5, 4, 1.5f, 2.0f);                       // DX = 4 data units
  ct::START_SUBNODE_CACHE();
  float z;
  surface::SURFACE_AT(3.0f, 5.0f, z);  // sub-node (3, 5): cell (2, 1), FX 0.75, FY 0.25
  EXPECT_EQ(value(3, 5), z - 1.5f);
  surface::SURFACE_AT(8.0f, 4.0f, z);  // a node
  EXPECT_EQ(value(8, 4), z - 1.5f);
  // A second request at another level comes from the cache.
  const long evals = SUBCACHE.NEVAL;
  TRSTATE.CLEV = -2.0f;
  EXPECT_EQ(value(8, 4), z + 2.0f);
  EXPECT_EQ(SUBCACHE.NEVAL, evals);

  // A lattice beyond the cache's room is computed every time.
  TRSTATE.NXSUB = TRSTATE.NYSUB = 5000;
  ct::START_SUBNODE_CACHE();
  EXPECT_EQ(SUBCACHE.NUSED, 0);
}

TEST_F(Subgrid, TheSubNodeCacheChangesNoPenCall) {
  SCALEA.IMARG = 1;
  SCALEA.SCALE = 0.25f;
  some_surface();
  const int NYG = 11, NXG = 13;
  // The grid as the driver fills it: the surface at the nodes (DX = DY = 4).
  for (int i = 1; i <= NYG; ++i) {
    for (int j = 1; j <= NXG; ++j) surface::SURFACE_AT((j - 1) * 4.0f, (i - 1) * 4.0f, node(i, j));
  }
  std::vector<float> grid(common::WORK.F.at(1), common::WORK.F.at(1) + common::MAXG * NXG);
  std::vector<PenCall> runs[2];
  long evals[2];
  for (int cached = 0; cached <= 1; ++cached) {
    CALLS.clear();
    std::copy(grid.begin(), grid.end(), common::WORK.F.at(1));
    SUBCACHE.DISABLED = cached == 0;
    SUBCACHE.NEVAL = 0;
    // Three sub-cells per cell along x and two along y.
    ct::CONTOUR_GRID(NYG, NXG, S, common::MAXG, 3, 2, 1.0f, 1.0f, -40.0f, 40.0f, 5.0f);
    runs[cached] = CALLS;
    evals[cached] = SUBCACHE.NEVAL;
  }
  ASSERT_EQ(runs[0].size(), runs[1].size());
  ASSERT_GT(lines().size(), 10u);
  for (std::size_t k = 0; k < runs[0].size(); ++k) {
    EXPECT_EQ(runs[0][k].select, runs[1][k].select) << k;
    EXPECT_EQ(runs[0][k].code, runs[1][k].code) << k;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(runs[0][k].x), std::bit_cast<std::uint32_t>(runs[1][k].x)) << k;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(runs[0][k].y), std::bit_cast<std::uint32_t>(runs[1][k].y)) << k;
  }
  // Each sub-node is evaluated at most once per sheet with the cache.
  EXPECT_LE(evals[1], (12L * 3 + 1) * (10L * 2 + 1));
  EXPECT_LT(evals[1], evals[0]);
}

// The cache is mapped at start as zero pages: that is its default state only while no
// member has a default other than zero.
TEST(SubnodeCacheArea, DefaultStateIsAllZeroBytes) {
  const auto c = std::make_unique<ct::SubnodeCache>();
  const auto* bytes = reinterpret_cast<const unsigned char*>(c.get());
  EXPECT_TRUE(bytes[0] == 0 && std::memcmp(bytes, bytes + 1, sizeof *c - 1) == 0);
}

}  // namespace
}  // namespace contouring_test
