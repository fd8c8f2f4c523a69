// Parameter and data files of small maps for the end-to-end runs of the sheet phase, and
// the comparison of what a run wrote with the files checked by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "e2e/run_dir.hpp"

namespace e2e {

// Every record of "VELDA.PAR" for a map; the defaults make one sheet of 10 x 10 drawing
// units without a grid, colours, ticks or posted points.
struct MapPar {
  std::string angle_iorg_igrid = "0.0 1 0";
  std::string scale_subden = "1.0 1.0";
  std::string imarg = "1";
  std::string isave = "2";
  // The radius block: with the grid off NSECR and RFAC, not used; with it on and ISAVE = 2
  // a skipped record, NSECR and RFAC.
  std::string radius = "0\n1.0";
  std::string extent = "10 10";
  std::string origin = "0 0";
  std::string sheets = "1 1";
  std::string nsect = "4";
  std::string names = "'s1.scr'";
  std::string colours = "0";
  std::string offset = "5 5";
  std::string title = "2.5 2.0 1";
  std::string levels = "0 100 10";
  std::string htx = "1.0", htt = "1.0", ndec = "0", tick = "100.0", nlab = "1";
  std::string points = "0";  // IPTS, then RSYM and ILAB when it is 1

  std::string text() const {
    std::string s = "'map.dat'\n'x'\n" + angle_iorg_igrid + "\n" + scale_subden + "\n" + imarg +
                    "\n" + isave + "\n'fit.sav'\n";
    s += radius + "\n" + extent + "\n" + origin + "\n" + sheets + "\n" + nsect + "\n" + names +
         "\n" + colours + "\n" + offset + "\n" + title + "\n" + levels + "\n" + htx + "\n" + htt +
         "\n" + ndec + "\n" + tick + "\n" + nlab + "\n" + points + "\n";
    return s;
  }
};

// The data file: title, point records, then the faults and the boundary section as given
// (each ending with its record end), then the boundary-drawing switch when there are lines.
struct MapData {
  std::string points = "1 0 0 10\n2 10 0 20\n3 0 10 30\n4 10 10 40\n";
  std::string faults = "0\n";
  std::string bounds = "0\n";

  std::string text() const {
    return "'Map title'\n" + points + "0 0 0 0\n" + faults + bounds;
  }
};

// Writes both files into the run directory.
inline void write_map(const RunDir& d, const MapPar& par, const MapData& data) {
  d.write("VELDA.PAR", par.text());
  d.write("map.dat", data.text());
}

// Compares a file the run wrote with the file of the same name checked by hand under
// tests/e2e/expected/<dir>/; with UPDATE_EXPECTED=1 in the environment it writes the
// file there instead (to be checked by hand before it is committed).
inline void expect_file(const RunDir& d, const std::string& dir, const std::string& name) {
  const std::string expected_path = std::string(EXPECTED_DIR) + "/" + dir + "/" + name;
  const std::string actual = d.read(name);
  const char* update = std::getenv("UPDATE_EXPECTED");
  if (update != nullptr && std::string(update) == "1") {
    std::filesystem::create_directories(std::string(EXPECTED_DIR) + "/" + dir);
    std::ofstream(expected_path, std::ios::binary) << actual;
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(expected_path)) << expected_path;
  EXPECT_EQ(actual, RunDir::slurp(expected_path)) << dir << "/" << name;
}

}  // namespace e2e
