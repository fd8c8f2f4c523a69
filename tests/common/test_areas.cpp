// The reset of the shared areas leaves every value at zero, in the large areas too,
// whose whole pages are handed back to the system instead of being written.
#include <gtest/gtest.h>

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

}  // namespace
