// Maps with detailed boundaries end to end: the program, whose boundary queries go
// through the index of the boundary edges, writes the same bytes as the same program
// with every query walking every edge (CONTOUR_MAP_WALKS).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "e2e/map_files.hpp"
#include "e2e/run_dir.hpp"

namespace {

using e2e::RunDir;

// Both programs run on the same files; every named output must be the same.
template <class Setup>
void expect_same_as_walks(Setup setup, const std::vector<std::string>& outputs) {
  RunDir indexed, walks;
  setup(indexed);
  setup(walks);
  const auto ri = indexed.run(CONTOUR_MAP_EXE);
  const auto rw = walks.run(CONTOUR_MAP_WALKS_EXE);
  ASSERT_EQ(ri.status, 0) << ri.err;
  ASSERT_EQ(rw.status, 0) << rw.err;
  for (const std::string& name : outputs) {
    ASSERT_TRUE(indexed.exists(name)) << name;
    const std::string a = indexed.read(name), b = walks.read(name);
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    EXPECT_TRUE(a == b) << name << " differs from byte " << at << " on (" << a.size()
                        << " and " << b.size() << " bytes)";
  }
}

TEST(BoundaryRun, ExampleAsByTheWalks) {
  expect_same_as_walks([](const RunDir& d) { d.copy_examples(); },
                       {"sheet1.scr", "sheet2.scr", "PLOT.DAT", "example.sav"});
}

// A closed line of n vertices round (cx, cy): a circle of radius r with waves along it
// and every vertex moved off it by up to a third of their spacing.
std::string wiggly_ring(std::mt19937& gen, int n, double cx, double cy, double r) {
  std::uniform_real_distribution<double> jitter(-1.0, 1.0);
  const double spacing = 2.0 * 3.141592653589793 * r / n;
  std::string s;
  char buf[64];
  for (int k = 0; k < n; ++k) {
    const double a = 2.0 * 3.141592653589793 * k / n;
    const double rr = r * (1.0 + 0.1 * std::sin(5.0 * a) + 0.04 * std::sin(23.0 * a));
    std::snprintf(buf, sizeof buf, "%.4f %.4f\n", cx + rr * std::cos(a) + spacing / 3 * jitter(gen),
                  cy + rr * std::sin(a) + spacing / 3 * jitter(gen));
    s += buf;
  }
  return s;
}

TEST(BoundaryRun, DetailedLinesOnFourSheetsAsByTheWalks) {
  std::mt19937 gen(2027);
  e2e::MapPar par;
  par.angle_iorg_igrid = "0.0 1 1";
  par.scale_subden = "0.5 2.0";
  par.radius = "skipped\n0\n-40.0";
  par.extent = "100 100";
  par.sheets = "2 2";
  par.names = "'s1.scr' 's2.scr' 's3.scr' 's4.scr'";
  par.nsect = "60";
  par.levels = "0 200 10";
  par.tick = "10.0";
  par.points = "1\n0.8\n1";
  e2e::MapData data;
  data.points.clear();
  std::uniform_real_distribution<double> pos(0.0, 100.0);
  for (int k = 1; k <= 40; ++k) {
    const double x = pos(gen), y = pos(gen);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%d %.3f %.3f %.3f\n", k, x, y,
                  x + y + 15.0 * std::sin(x / 9.0) * std::cos(y / 13.0));
    data.points += buf;
  }
  data.faults = "1\n0.1\n0 0\n3\n30 -5 45 50 60 105\n";
  // An outline of 3,000 vertices round the points, a hole of 500, an open line of 200
  // across both, and a smoothed closed line.
  data.bounds = "4\n1 0\n" + wiggly_ring(gen, 3000, 50, 50, 46) + "9999 9999\n";
  data.bounds += "1 0\n" + wiggly_ring(gen, 500, 65, 35, 10) + "9999 9999\n";
  data.bounds += "0 0\n";
  for (int k = 0; k < 200; ++k) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f %.3f\n", -5.0 + 0.55 * k, 20.0 + 30.0 * std::sin(k / 15.0));
    data.bounds += buf;
  }
  data.bounds += "9999 9999\n1 1\n20 70\n35 72\n38 88\n22 90\n9999 9999\n1\n";
  expect_same_as_walks([&](const RunDir& d) { e2e::write_map(d, par, data); },
                       {"s1.scr", "s2.scr", "s3.scr", "s4.scr", "PLOT.DAT"});
}

// A star of long spikes meeting at the centre of the map: the ends crowd, so the inside
// tests go through the ordered tree. The same bytes as the walks; and the same again when
// the address space leaves no room for the tree's own storage, which the run then does
// without.
TEST(BoundaryRun, CrowdedSpikesAsByTheWalksWithAndWithoutRoomForTheTree) {
  e2e::MapPar par;
  par.angle_iorg_igrid = "0.0 1 1";
  par.radius = "skipped\n0\n-8";
  par.nsect = "60";
  par.levels = "0 100 5";
  par.tick = "2.5";
  e2e::MapData data;
  data.points += "5 5 5 75\n";
  data.bounds = "1\n1 0\n";
  const int n = 4000;
  for (int k = 0; k < n; ++k) {
    const double a = 2.0 * 3.141592653589793 * k / n, r = k % 2 ? 6.0 : 0.01;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g %.6g\n", 5.0 + r * std::cos(a), 5.0 + r * std::sin(a));
    data.bounds += buf;
  }
  data.bounds += "9999 9999\n0\n";
  auto setup = [&](const RunDir& d) { e2e::write_map(d, par, data); };
  expect_same_as_walks(setup, {"s1.scr", "PLOT.DAT"});
#if !defined(__SANITIZE_ADDRESS__)  // the address sanitizer reserves more than any cap
  // Room for the program's fixed arrays (about 610 MiB) but not for the tree's 230 MiB.
  RunDir capped, walks;
  setup(capped);
  setup(walks);
  const std::string cmd = "cd '" + capped.path().string() + "' && ulimit -v 720000 && '" +
                          CONTOUR_MAP_EXE + "' < /dev/null > .stdout 2> .stderr";
  const int rc = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << capped.read(".stderr");
  ASSERT_EQ(walks.run(CONTOUR_MAP_WALKS_EXE).status, 0);
  EXPECT_TRUE(capped.read("s1.scr") == walks.read("s1.scr"));
  EXPECT_TRUE(capped.read("PLOT.DAT") == walks.read("PLOT.DAT"));
#endif
}

// Long edges on turned maps and several sheets, where the lists of the strips and cells
// are long and the queries go through the trees: a comb on a map turned by 45 degrees on
// 2 x 2 sheets, the same comb drawn turned by 30 degrees in the data on 2 x 1 sheets, and a
// star of long spikes on 3 x 3 sheets. The same bytes as the walks.
TEST(BoundaryRun, LongEdgesOnTurnedMapsAndSeveralSheetsAsByTheWalks) {
  struct Case {
    const char* angle;
    double turn;  // of the outline in the data, degrees
    bool comb;
    const char* sheets;
    const char* names;
  };
  for (const Case& c : {Case{"45.0 1 1", 0.0, true, "2 2", "'s1.scr' 's2.scr' 's3.scr' 's4.scr'"},
                        Case{"0.0 1 1", 30.0, true, "2 1", "'s1.scr' 's2.scr'"},
                        Case{"0.0 1 1", 0.0, false, "3 3",
                             "'s1.scr' 's2.scr' 's3.scr' 's4.scr' 's5.scr' 's6.scr' 's7.scr' "
                             "'s8.scr' 's9.scr'"}}) {
    SCOPED_TRACE(c.sheets);
    e2e::MapPar par;
    par.angle_iorg_igrid = c.angle;
    par.radius = "skipped\n0\n-8";
    par.sheets = c.sheets;
    par.names = c.names;
    par.nsect = "40";
    par.levels = "0 100 5";
    par.tick = "2.5";
    e2e::MapData data;
    data.points += "5 5 5 75\n";
    data.bounds = "1\n1 0\n";
    const double a = c.turn * 3.141592653589793 / 180.0;
    auto put = [&](double x, double y) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.6g %.6g\n", 5.0 + std::cos(a) * (x - 5.0) - std::sin(a) * (y - 5.0),
                    5.0 + std::sin(a) * (x - 5.0) + std::cos(a) * (y - 5.0));
      data.bounds += buf;
    };
    if (c.comb) {
      const int nt = 400;
      for (int k = 0; k < nt; ++k) {
        const double y = -1.0 + 12.0 * k / nt, w = 6.0 / nt;
        put(-1.0, y);
        put(11.0, y);
        put(11.0, y + w);
        put(-1.0, y + w);
      }
      put(-1.5, 11.0);
      put(-1.5, -1.0);
    } else {
      const int n = 2000;
      for (int k = 0; k < n; ++k) {
        const double t = 2.0 * 3.141592653589793 * k / n, r = k % 2 ? 6.0 : 0.01;
        put(5.0 + r * std::cos(t), 5.0 + r * std::sin(t));
      }
    }
    data.bounds += "9999 9999\n0\n";
    std::vector<std::string> outputs{"PLOT.DAT"};
    const int sheets = (c.sheets[0] - '0') * (c.sheets[2] - '0');
    for (int k = 1; k <= sheets; ++k) outputs.push_back("s" + std::to_string(k) + ".scr");
    expect_same_as_walks([&](const RunDir& d) { e2e::write_map(d, par, data); }, outputs);
  }
}

}  // namespace
