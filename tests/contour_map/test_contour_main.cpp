// Start-up of the contour-map program: rotation record, counting pass, storage split.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "common/areas.hpp"
#include "common/detmath.hpp"
#include "support/temp_dir.hpp"
#include "common/failure.hpp"
#include "contour_map/contour_main.hpp"

namespace {

using namespace common;
namespace fs = std::filesystem;

class StartUp : public test_support::AreasInTempDir {
 protected:
  void data(const std::string& text) {
    std::ofstream("d.dat", std::ios::binary) << text;
    UNITS.DAT.open("d.dat");
  }
};

TEST_F(StartUp, RotationIsTakenInSinglePrecision) {
  std::ofstream("VELDA.PAR") << "30.0 1 1\n";
  UNITS.PAR.open("VELDA.PAR");
  contour_map::READ_ROTATION();
  float rad = 30.0f * 0.0174533f;
  EXPECT_EQ(ROTATION.COSA, common::det_cos(rad));
  EXPECT_EQ(ROTATION.SINA, common::det_sin(rad));
  EXPECT_EQ(MAPOPT.IORG, 1);
  EXPECT_EQ(MAPOPT.IGRID, 1);
}

TEST_F(StartUp, CountingPassStoresRawPointsAndTerminator) {
  data("My map title\n1 10 20 5\n2 11.5 21 6\n0 9 8 7\n0\n");
  contour_map::COUNTING_PASS();
  EXPECT_EQ(TEXTS.TITLE.trimmed(), "My");  // an unquoted title ends at its first blank
  EXPECT_EQ(POINTSET.NP, 2);
  EXPECT_EQ(POINTSET.X(2), 11.5f);
  EXPECT_EQ(RAWXY.YO(2), 21.0f);
  EXPECT_EQ(POINTSET.Z(3), 7.0f);  // the terminating record lands in slot NP + 1
  EXPECT_EQ(RAWXY.XO(3), 9.0f);
  EXPECT_EQ(UNITS.DAT.record(), 4);  // the record after the terminator is not read
}

TEST_F(StartUp, TerminatorEndings) {
  struct Case {
    const char* text;
    long records_read;
  };
  // With a slash, or with three further values, the points end cleanly; the identifier
  // alone takes the next records' values as its own.
  for (Case c : {Case{"'T'\n1 1 1 1\n0 /\n3\n", 3}, Case{"'T'\n1 1 1 1\n0 0 0 0\n3\n", 3},
                 Case{"'T'\n1 1 1 1\n0\n3\n0\n1\n", 6}}) {
    SCOPED_TRACE(c.text);
    reset_areas();
    data(c.text);
    contour_map::COUNTING_PASS();
    EXPECT_EQ(POINTSET.NP, 1);
    EXPECT_EQ(UNITS.DAT.record(), c.records_read);
  }
}

TEST_F(StartUp, RefusesTheFortyThousandthPoint) {
  std::string text = "'T'\n";
  for (int k = 1; k <= 40000; ++k) text += std::to_string(k) + " 1 2 3\n";
  text += "0 0 0 0\n";
  data(text);
  try {
    contour_map::COUNTING_PASS();
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number(), ERR_CAPACITY);
    EXPECT_EQ(f.record(), 40001);
  }
}

TEST_F(StartUp, AcceptsTheMostPoints) {
  std::string text = "'T'\n";
  for (int k = 1; k <= 39999; ++k) text += std::to_string(k) + " 1 2 3\n";
  text += "0 0 0 0\n";
  data(text);
  contour_map::COUNTING_PASS();
  EXPECT_EQ(POINTSET.NP, 39999);
}

TEST_F(StartUp, WorkSplit) {
  contour_map::WorkSplit w = contour_map::SPLIT_WORK(10);
  w.IDP(11) = 7;  // the terminator's identifier is the first word of IPERM
  EXPECT_EQ(w.IPERM(1), 7);
  w.S(1, 1) = 2.5f;
  EXPECT_EQ(WORK.F(21), 2.5f);
  w.S(3, 2) = 1.5f;
  EXPECT_EQ(WORK.F(21 + MAXG + 2), 1.5f);
  EXPECT_TRUE(contour_map::STORAGE_CHECK(39999));
}

}  // namespace
