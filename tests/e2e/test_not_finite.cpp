// Values that are not finite on their way into the fit, a support radius that is not a
// finite number above 0 and surface values beyond single precision: each run is refused
// with error 26 and one line, and writes no save file and no "plot.dat".
#include <gtest/gtest.h>

#include <string>

#include "e2e/run_dir.hpp"

namespace {

using e2e::RunDir;

struct Case {
  const char* name;
  bool point_values;     // run POINT_VALUES (else CONTOUR_MAP)
  const char* rotation;  // parameter record 3
  const char* scale;     // parameter record 4
  const char* block;     // ISAVE, the save file's name and the radius block
  const char* data;
  const char* message;   // part of the error line
};

const char* kPoints = "'T'\n1 0 0 10\n2 4 0 20\n3 0 4 30\n4 4 4 40\n0 0 0 0\n0\n0\n";
const char* kByMagnitude = "0\n'fit.sav'\n0\n-6.0\n";

TEST(NotFiniteRun, RefusedBeforeAnythingIsWritten) {
  const Case cases[] = {
      {"turned point", false, "0.5 0 1", "1.0 4.0", kByMagnitude,
       "'T'\n1 0 0 1\n2 -3.4028e38 -1e38 2\n0 0 0 0\n0\n0\n",
       "x of point record 2 turned by the map rotation is -infinity"},
      {"shifted point", false, "0.0 0 1", "1.0 4.0", kByMagnitude,
       "'T'\n1 -3e38 0 1\n2 3e38 0 2\n0 0 0 0\n0\n0\n",
       "x of point record 2 in the working frame is +infinity"},
      {"centred value", false, "0.0 0 1", "1.0 4.0", kByMagnitude,
       "'T'\n1 0 0 3.4e38\n2 4 0 3.4e38\n3 0 4 -3.4e38\n0 0 0 0\n0\n0\n",
       "value of point record 3 less the mean of the values is -infinity"},
      {"turned fault vertex", false, "45.0 0 1", "1.0 4.0", kByMagnitude,
       "'T'\n1 0 0 1\n2 4 0 2\n0 0 0 0\n1\n0.1\n0 0\n2\n0 0 3.4e38 3.4e38\n0\n",
       "x of fault vertex 2 turned by the map rotation is +infinity"},
      {"scaled boundary vertex", false, "0.0 0 1", "1e30 4.0", kByMagnitude,
       "'T'\n1 0 0 1\n2 4 0 2\n0 0 0 0\n0\n1\n0 0\n0 0\n1e10 0\n9999 9999\n0\n",
       "x of boundary vertex 2 in drawing units is +infinity"},
      {"second factor", false, "0.0 0 1", "1.0 4.0", "0\n'fit.sav'\n-1\n0.5\n-1e20\n", kPoints,
       "support radius is not a finite number above 0: RS2 = inf"},
      {"factor", false, "0.0 0 1", "1.0 4.0", "0\n'fit.sav'\n0\n1e20\n", kPoints,
       "RS2 = inf"},
      {"factor on one point", false, "0.0 0 1", "1.0 4.0", "0\n'fit.sav'\n0\n2.0\n",
       "'T'\n1 5 5 1\n0 0 0 0\n0\n0\n", "RS2 = 0, RS = 0"},
      {"automatic, factor 0", false, "0.0 0 1", "1.0 4.0", "0\n'fit.sav'\n2\n0.0\n", kPoints,
       "RS2 = 0"},
      {"automatic, huge factor", false, "0.0 0 1", "1.0 4.0", "0\n'fit.sav'\n2\n1e30\n", kPoints,
       "RS2 = inf"},
      {"point values, turned query point", true, "0.5 0 1", "1.0 4.0", "2\n'fit.sav'\nskip\n0\n-6.0\n",
       kPoints, "query point 1 in the working frame is -infinity"},
      // Two values of 3.4e38 half a unit apart: the surface between them overshoots.
      {"point values, surface value", true, "0.0 0 1", "1.0 4.0", "2\n'fit.sav'\nskip\n0\n-1.0\n",
       "'T'\n1 0 0 3.4e38\n2 0.5 0 3.4e38\n3 10 10 0\n0 0 0 0\n0\n0\n",
       "the surface value at query point 1 is +infinity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunDir d;
    d.write("VELDA.PAR", std::string("'pts.dat'\n'x'\n") + c.rotation + "\n" + c.scale +
                             "\n0\n" + c.block + "0 0\n0 0\n");
    d.write("pts.dat", c.data);
    d.write("datain.dat", c.point_values && std::string(c.rotation) == "0.5 0 1"
                              ? "1\n-3.4028e38 -1e38\n"
                              : "1\n0.25 0\n");
    auto r = d.run(c.point_values ? POINT_VALUES_EXE : CONTOUR_MAP_EXE);
    EXPECT_EQ(r.status, 26) << r.err;
    EXPECT_NE(r.err.find("error 26: value not finite"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
    EXPECT_FALSE(d.exists("fit.sav"));
    EXPECT_FALSE(d.exists("plot.dat"));
    EXPECT_FALSE(d.exists("FN2"));
  }
}

TEST(NotFiniteRun, RestoredRadiusMustBeAFiniteNumberAboveZero) {
  for (const char* radius : {"0\n0\n", "-4\n-2\n", "4\n0\n"}) {
    SCOPED_TRACE(radius);
    RunDir d;
    d.write("VELDA.PAR", "'pts.dat'\n'x'\n0.0 0 1\n1.0 4.0\n0\n1\n'fit.sav'\n\n\n0 0\n0 0\n");
    d.write("pts.dat", kPoints);
    d.write("fit.sav", std::string("0\n") + radius + "1 2 3 4\n");
    d.write("datain.dat", "1\n1 1\n");
    auto r = d.run(POINT_VALUES_EXE);
    EXPECT_EQ(r.status, 26) << r.err;
    EXPECT_NE(r.err.find("file \"fit.sav\""), std::string::npos) << r.err;
    EXPECT_FALSE(d.exists("plot.dat"));
  }
}

}  // namespace
