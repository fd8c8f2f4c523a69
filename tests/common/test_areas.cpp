// The reset of the shared areas leaves every value at zero, in the large areas too,
// whose whole pages are handed back to the system instead of being written; and the
// areas mapped at start begin in their default state.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/areas.hpp"

namespace {

using namespace common;

TEST(AreasTest, ResetZeroesLargeAndSmallAreas) {
  BSCRATCH.XT(1) = 1.0f;
  BSCRATCH.XT(4500000) = 2.0f;
  BSCRATCH.SARC(MAXBV) = 3.0f;
  BOUNDSET.XB(1234567) = 4.0f;
  BOUNDSET.NB = 5;
  WORK.I(MAXW) = 6;
  BUFFERS.BW(777777) = 7.0;
  RADIUS.RS = 8.0f;
  REORDER.NSECR0 = 9;
  reset_areas();
  EXPECT_EQ(BSCRATCH.XT(1), 0.0f);
  EXPECT_EQ(BSCRATCH.XT(4500000), 0.0f);
  EXPECT_EQ(BSCRATCH.SARC(MAXBV), 0.0f);
  EXPECT_EQ(BOUNDSET.XB(1234567), 0.0f);
  EXPECT_EQ(BOUNDSET.NB, 0);
  EXPECT_EQ(WORK.I(MAXW), 0);
  EXPECT_EQ(BUFFERS.BW(777777), 0.0);
  EXPECT_EQ(RADIUS.RS, 0.0f);
  EXPECT_EQ(REORDER.NSECR0, 0);
}

// The mapped areas start as zero pages (and are reset to zero): that is their default
// state only while no member has a default other than zero.
template <class T>
bool default_is_zero() {
  const auto area = std::make_unique<T>();
  const auto* bytes = reinterpret_cast<const unsigned char*>(area.get());
  return bytes[0] == 0 && std::memcmp(bytes, bytes + 1, sizeof(T) - 1) == 0;
}

TEST(AreasTest, MappedAreasStartInTheirDefaultState) {
  EXPECT_TRUE(default_is_zero<BoundSet>());
  EXPECT_TRUE(default_is_zero<BoundScratch>());
  EXPECT_TRUE(default_is_zero<BoundIndex>());
  EXPECT_TRUE(default_is_zero<BoundBins>());
  EXPECT_TRUE(default_is_zero<Work>());
  EXPECT_TRUE(default_is_zero<SolverBuffers>());
  // And nothing has been written to them before a test touches them.
  EXPECT_EQ(BBINS.VALID, 0);
  EXPECT_EQ(BINDEX.VALID, 0);
}

}  // namespace
