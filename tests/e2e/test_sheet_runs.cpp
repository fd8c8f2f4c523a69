// The sheet phase end to end: small maps whose scripts are compared byte for byte with
// scripts checked by hand (frame and ticks, sheet order and origins, posted points,
// boundary and fault clipping, contours with both margin cases, colours), and the
// refusals of unusable layouts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/map_files.hpp"
#include "e2e/run_dir.hpp"

namespace {

using e2e::MapData;
using e2e::MapPar;
using e2e::RunDir;

struct MapCase {
  const char* name;  // folder of the expected files
  MapPar par;
  MapData data;
  std::vector<std::string> scripts;
};

std::vector<MapCase> map_cases() {
  std::vector<MapCase> cases;
  {
    // Corners at 0: ticks at 10 .. 100 along x (labelled at 50 and 100), 10 .. 40 along y.
    MapCase c{"frame_corner_0", {}, {}, {"s1.scr"}};
    c.par.scale_subden = "0.2 1.0";
    c.par.extent = "100 40";
    c.par.htx = "0.5";
    c.par.tick = "10.0";
    c.par.nlab = "5";
    cases.push_back(c);
  }
  {
    // Corners at -20 (x; its own tick) and -25 (y; the first tick 5 from the corner).
    MapCase c{"frame_corner_m20_m25", {}, {}, {"s1.scr"}};
    c.par.scale_subden = "0.2 1.0";
    c.par.extent = "100 50";
    c.par.origin = "-20 -25";
    c.par.htx = "0.5";
    c.par.tick = "10.0";
    c.par.nlab = "5";
    cases.push_back(c);
  }
  {
    // y from 1 to 9: no multiple of 10 on the left and right sides.
    MapCase c{"frame_side_without_ticks", {}, {}, {"s1.scr"}};
    c.par.scale_subden = "0.5 1.0";
    c.par.extent = "30 8";
    c.par.origin = "0 1";
    c.par.tick = "10.0";
    c.par.nlab = "1";
    c.par.ndec = "1";
    cases.push_back(c);
  }
  {
    // Every tick labelled, 2 drawing units apart: the labels that have no room are held back.
    MapCase c{"frame_label_spacing", {}, {}, {"s1.scr"}};
    c.par.scale_subden = "0.2 1.0";
    c.par.extent = "100 10";
    c.par.tick = "10.0";
    c.par.nlab = "1";
    cases.push_back(c);
  }
  {
    // No tick interval: a plain frame; no label count: ticks without labels.
    MapCase c{"frame_without_ticks", {}, {}, {"s1.scr"}};
    c.par.tick = "0.0";
    cases.push_back(c);
    MapCase d{"frame_without_labels", {}, {}, {"s1.scr"}};
    d.par.tick = "5.0";
    d.par.nlab = "0";
    cases.push_back(d);
  }
  {
    // Four sheets of 10 x 10: scripts bottom left, bottom right, top left, top right; the
    // point at (10, 10) lies on a corner of every sheet.
    MapCase c{"four_sheets", {}, {}, {"s1.scr", "s2.scr", "s3.scr", "s4.scr"}};
    c.par.extent = "20 20";
    c.par.sheets = "2 2";
    c.par.names = "'s1.scr' 's2.scr'\n's3.scr' 's4.scr'";
    c.par.points = "1\n0.5\n0";
    c.data.points = "1 0 0 1\n2 5 5 1\n3 15 5 2\n4 5 15 3\n5 15 15 4\n6 10 10 5\n7 20 20 6\n";
    cases.push_back(c);
  }
  {
    // Points on the edges: x = -0.0005 and 10.0005 are posted, y = -0.002 is not.
    MapCase c{"points_on_edges", {}, {}, {"s1.scr"}};
    c.par.points = "1\n1.0\n1";
    c.data.points = "1 -0.0005 5 1\n22 5 -0.002 2\n333 10.0005 5 3\n4 5 9.998 4\n";
    cases.push_back(c);
  }
  {
    // The clipping table of the boundary lines on a sheet of 10 x 10 (no grid, no flags).
    MapCase c{"boundary_clipping", {}, {}, {"s1.scr"}};
    c.data.bounds =
        "9\n"
        "0 0\n5 5\n15 7\n9999 9999\n"         // inside to outside, one crossing
        "0 0\n-5 2\n15 6\n9999 9999\n"        // through the sheet
        "0 0\n0 2\n0 8\n9999 9999\n"          // on the border x = 0: not drawn
        "0 0\n-5 5\n5 0\n5 4\n9999 9999\n"    // in to the bottom border from (0, 2.5), then inside
        "0 0\n15 5\n5 5\n9999 9999\n"         // outside to inside, one crossing
        "1 0\n2 8\n8 8\n8 2\n9999 9999\n"     // closed, inside
        "0 0\n7 0\n-3 5\n9999 9999\n"        // from the bottom border out at (0, 3.5)
        "0 0\n-1 12\n6 -2\n9999 9999\n"       // through the corner (0, 10), out at (5, 0)
        "0 0\n12 6\n8 14\n9999 9999\n"        // touching the corner (10, 10) only
        "1\n";
    cases.push_back(c);
    MapCase d{"boundary_not_drawn", {}, {}, {"s1.scr"}};
    d.data.bounds = "1\n0 0\n5 5\n15 7\n9999 9999\n0\n";
    cases.push_back(d);
  }
  {
    // Faults clipped to the sheet: one touching its corner only, one of 12.5 units in 13
    // steps, one leaving the sheet and coming back (its middle segment skipped).
    MapCase c{"fault_clipping", {}, {}, {"s1.scr"}};
    c.data.points = "1 0 0 10\n2 10 0 20\n3 1 9 30\n4 10 10 40\n";  // none on a fault
    c.data.faults =
        "3\n"
        "0.1\n0 0\n2\n-5 5 5 15\n"
        "0.1\n1 0\n2\n1 0 8.5 10\n"
        "0.1\n0 1\n4\n2 2 12 2 12 8 8 8\n";
    cases.push_back(c);
  }
  {
    // Without the grid there are no cell flags: the fault is clipped to the sheet but not
    // masked to the boundary line that cuts the sheet's corner.
    MapCase c{"fault_unmasked_without_grid", {}, {}, {"s1.scr"}};
    c.data.faults = "1\n0.1\n0 0\n2\n9 1 9 10\n";
    c.data.bounds = "1\n1 0\n-1 -1\n11 -1\n11 7\n7 11\n-1 11\n9999 9999\n1\n";
    cases.push_back(c);
  }
  {
    // Contours of a small fit on a grid of 4 x 4 cells, with the margin of two nodes and
    // bicubic values (0), and without a margin, values from the surface (1).
    for (const char* imarg : {"0", "1"}) {
      MapCase c{imarg[0] == '0' ? "contours_margin_0" : "contours_margin_1", {}, {}, {"s1.scr"}};
      c.par.angle_iorg_igrid = "0.0 1 1";
      c.par.radius = "skipped\n0\n-20.0";
      c.par.scale_subden = "1.0 2.0";
      c.par.imarg = imarg;
      c.par.levels = "15 35 5";
      cases.push_back(c);
    }
  }
  {
    // Everything on one sheet with colours on: contours masked to a boundary line that
    // cuts the sheet's corner, a fault breaking them, posted points and ticks.
    MapCase c{"colours_boundary_fault", {}, {}, {"s1.scr", "PLOT.DAT"}};
    c.par.angle_iorg_igrid = "0.0 1 1";
    c.par.radius = "skipped\n0\n-20.0";
    c.par.scale_subden = "1.0 2.0";
    c.par.levels = "15 35 5";
    c.par.colours = "1\n7 0\n1 0\n3 0\n5 0\n10.0\n2 30\n4 0\n6 80";
    c.par.tick = "5.0";
    c.par.nlab = "2";
    c.par.points = "1\n0.3\n1";
    c.data.faults = "1\n0.1\n0 0\n2\n6 -1 4 11\n";
    c.data.bounds = "1\n1 0\n-1 -1\n11 -1\n11 7\n7 11\n-1 11\n9999 9999\n1\n";
    cases.push_back(c);
  }
  return cases;
}

TEST(SheetRun, SmallMapsDrawnAsChecked) {
  for (const MapCase& c : map_cases()) {
    SCOPED_TRACE(c.name);
    RunDir d;
    e2e::write_map(d, c.par, c.data);
    auto r = d.run(CONTOUR_MAP_EXE);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string& s : c.scripts) e2e::expect_file(d, c.name, s);
  }
}

TEST(SheetRun, UnusableLayoutsAreRefusedBeforeAnySheet) {
  struct Case {
    const char* what;
    MapPar par;
    MapData data;
  };
  std::vector<Case> cases;
  MapPar grid;
  grid.angle_iorg_igrid = "0.0 1 1";
  grid.radius = "skipped\n0\n-5.0";
  {
    Case c{"no sections", grid, {}};
    c.par.nsect = "0";
    cases.push_back(c);
  }
  {
    Case c{"a cell larger than the map", grid, {}};
    c.par.nsect = "-50";
    cases.push_back(c);
  }
  {
    Case c{"55 sheets", {}, {}};
    c.par.sheets = "11 5";
    cases.push_back(c);
  }
  {
    // At the smallest scale the grid steps (0.25 data units) are 0 in drawing units, with
    // a boundary vertex at the grid's origin.
    Case c{"grid step of 0", grid, {}};
    c.par.scale_subden = "1e-45 1.0";
    c.par.nsect = "40";
    c.data.bounds = "1\n1 0\n0 0\n11 0\n11 11\n0 11\n0 0\n9999 9999\n1\n";
    cases.push_back(c);
  }
  {
    // A cell size whose section count over the whole map overflows single precision.
    Case c{"cell count beyond single precision", grid, {}};
    c.par.scale_subden = "1e30 1.0";
    c.par.extent = "6e8 10";
    c.par.sheets = "2 1";
    c.par.names = "'s1.scr' 's2.scr'";
    c.par.nsect = "-5";
    c.par.tick = "0.0";
    cases.push_back(c);
  }
  {
    // All points on one vertical line: the map extent along x is 0.
    Case c{"no extent", {}, {}};
    c.par.extent = "0 10";
    c.par.angle_iorg_igrid = "0.0 0 0";
    c.data.points = "1 3 0 1\n2 3 5 2\n3 3 10 3\n";
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunDir d;
    e2e::write_map(d, c.par, c.data);
    auto r = d.run(CONTOUR_MAP_EXE);
    EXPECT_EQ(r.status, 27) << r.err;
    EXPECT_NE(r.err.find("error 27"), std::string::npos) << r.err;
    EXPECT_FALSE(d.exists("s1.scr"));
    EXPECT_FALSE(d.exists("FN2"));
  }
}

TEST(SheetRun, TwoSheetsWithOneScriptAreRefusedBeforeAnySheet) {
  RunDir d;
  MapPar p;
  p.sheets = "2 1";
  p.names = "'s1.scr' './s1.scr'";
  e2e::write_map(d, p, MapData{});
  auto r = d.run(CONTOUR_MAP_EXE);
  EXPECT_EQ(r.status, 16) << r.err;
  EXPECT_NE(r.err.find("sheet script 2"), std::string::npos) << r.err;
  EXPECT_FALSE(d.exists("s1.scr"));
}

// Names are compared where they lead: the script of sheet 1 is a link to the script of
// sheet 2, which does not exist yet.
TEST(SheetRun, ScriptThatLinksToAnotherScriptIsRefusedBeforeAnySheet) {
  RunDir d;
  MapPar p;
  p.sheets = "2 1";
  p.names = "'lnk.scr' 's2.scr'";
  e2e::write_map(d, p, MapData{});
  std::filesystem::create_symlink("s2.scr", d.path() / "lnk.scr");
  auto r = d.run(CONTOUR_MAP_EXE);
  EXPECT_EQ(r.status, 16) << r.err;
  EXPECT_NE(r.err.find("sheet script 2 is the same file as sheet script 1 \"lnk.scr\""),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(d.exists("s2.scr"));
  EXPECT_EQ(d.read("PLOT.DAT"), "");
}

// A drawing value that overflows (a tick length, or a point beyond a plot offset near the
// largest single) ends the run with error 26 before it is written: neither the script nor
// "PLOT.DAT" ever holds a value that is not finite.
TEST(SheetRun, DrawingThatOverflowsIsRefused) {
  struct Case {
    const char* what;
    MapPar par;
    const char* message;
  };
  std::vector<Case> cases;
  {
    // The title lies three tick lengths below the frame.
    Case c{"tick length", {}, "file \"s1.scr\": y of a text's insertion point is -infinity"};
    c.par.htx = "3e38";
    c.par.tick = "5.0";
    cases.push_back(c);
  }
  {
    // The frame's right side, 1e34 drawing units from a plot origin near the largest
    // single.
    Case c{"offset", {}, "file \"s1.scr\": x of a drawn point is +infinity"};
    c.par.scale_subden = "1e33 1.0";
    c.par.offset = "3.4028e38 5";
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunDir d;
    e2e::write_map(d, c.par, MapData{});
    auto r = d.run(CONTOUR_MAP_EXE);
    EXPECT_EQ(r.status, 26) << r.err;
    EXPECT_NE(r.err.find("error 26: value not finite: " + std::string(c.message)),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
    const std::string plot = d.read("PLOT.DAT"), script = d.read("s1.scr");
    for (const char* bad : {"nf", "NF", "an", "AN"}) {
      EXPECT_EQ(plot.find(bad), std::string::npos) << bad;
    }
    EXPECT_EQ(script.find('*'), std::string::npos);
  }
}

// A colour or trace width that would not fit its record is refused as malformed where
// the colour table is read, naming the parameter file's record.
TEST(SheetRun, PenThatDoesNotFitItsRecordIsRefused) {
  const char* kPens[] = {"1000000 0", "-100 0", "7 -5"};
  for (const char* pen : kPens) {
    SCOPED_TRACE(pen);
    RunDir d;
    MapPar p;
    p.colours = std::string("1\n1 0\n2 0\n3 0\n4 0\n50\n5 0\n") + pen + "\n7 0";
    e2e::write_map(d, p, MapData{});
    auto r = d.run(CONTOUR_MAP_EXE);
    EXPECT_EQ(r.status, 13) << r.err;
    // Records: 1 to 13 and the name record, then the table from 15; the boundary pen is
    // its eighth record.
    EXPECT_NE(r.err.find("error 13: malformed value: file \"VELDA.PAR\", record 22: "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("of the boundary pen"), std::string::npos) << r.err;
    EXPECT_EQ(d.read("s1.scr").find('*'), std::string::npos);
  }
}

TEST(SheetRun, NegativeTitleHeightIsRefused) {
  RunDir d;
  MapPar p;
  p.title = "2.5 -2.0 1";
  e2e::write_map(d, p, MapData{});
  auto r = d.run(CONTOUR_MAP_EXE);
  EXPECT_EQ(r.status, 13) << r.err;
  EXPECT_NE(r.err.find("error 13: malformed value: file \"VELDA.PAR\", record 17: title height -2 "
                       "is below 0"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(d.read("s1.scr").find("TEXT"), std::string::npos);
}

// Points that all lie beyond 1e9 along x draw the frame of their own extent: the same
// sheet as the same points near 0 (x = 2e9 + multiples of 128, exact in single
// precision), 99.968 drawing units wide at scale 0.001.
TEST(SheetRun, PointsBeyondOneBillionKeepTheirTrueExtent) {
  auto run = [](long long x0) {
    auto x = [x0](long long dx) { return std::to_string(x0 + dx); };
    RunDir d;
    MapPar p;
    p.scale_subden = "0.001 1.0";
    p.extent = "0 0";
    p.tick = "0.0";
    MapData data;
    data.points = "1 " + x(0) + " 0 1\n2 " + x(49920) + " 50000 2\n3 " + x(99968) +
                  " 100000 3\n";
    e2e::write_map(d, p, data);
    auto r = d.run(CONTOUR_MAP_EXE);
    EXPECT_EQ(r.status, 0) << r.err;
    return d.read("s1.scr");
  };
  const std::string near = run(0);
  EXPECT_NE(near.find(".104968E+03,.105000E+03"), std::string::npos);  // the upper right corner
  EXPECT_EQ(run(2000000000LL), near);
}

TEST(SheetRun, NoRowOfSheetsDrawsNothingAndReadsNoDrawingRecord) {
  RunDir d;
  // One column and no row of sheets: record 16 is one skipped record.
  d.write("VELDA.PAR", "'map.dat'\n'x'\n0.0 1 0\n1.0 1.0\n1\n2\n'fit.sav'\n0\n1.0\n10 10\n0 0\n"
                       "1 0\n4\nskipped\n");
  d.write("map.dat", MapData{}.text());
  auto r = d.run(CONTOUR_MAP_EXE);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(d.read("PLOT.DAT"), "");
}

TEST(SheetRun, ExampleDrawsItsTwoSheets) {
  RunDir d;
  d.copy_examples();
  auto r = d.run(CONTOUR_MAP_EXE);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* s : {"sheet1.scr", "sheet2.scr"}) {
    const std::string text = d.read(s);
    EXPECT_EQ(text.substr(0, 21), "REGEN\r\nBLIPMODE OFF\r\n") << s;
    for (const char* layer : {"CONTO \r\n", "FAULT \r\n", "POINT \r\n", "BOUND \r\n", "COLOR "})
      EXPECT_NE(text.find(layer), std::string::npos) << s << " " << layer;
  }
  EXPECT_NE(d.read("sheet1.scr").find("Example map"), std::string::npos);
  EXPECT_EQ(d.read("sheet2.scr").find("Example map"), std::string::npos);
}

}  // namespace
