// Posted points over several sheets, end to end: every point inside the map's frame is
// posted on each sheet whose frame holds it, whatever the size of the coordinates and the
// number of sheets. The sheets' origins and the shifts of the points into each sheet are
// rounded in single precision; with large coordinates that rounding is far above the
// posting margin of 0.001, and points on a frame's edge must still be posted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/map_files.hpp"
#include "e2e/run_dir.hpp"

namespace {

using e2e::MapData;
using e2e::MapPar;
using e2e::RunDir;

struct Pt {
  float x, y;
};

std::string num(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.9g", v);
  return b;
}

// The records of a file without their CR LF.
std::vector<std::string> records(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t e = bytes.find("\r\n", pos);
    if (e == std::string::npos) e = bytes.size();
    out.push_back(bytes.substr(pos, e - pos));
    pos = e + 2;
  }
  return out;
}

// The centres of the decagons on the layer "POINT" of a script (no identifiers written,
// plot offset 0): each decagon is one line starting at (centre x + RSYM, centre y).
std::vector<Pt> decagon_centres(const std::string& script, float rsym) {
  std::vector<Pt> out;
  const std::vector<std::string> r = records(script);
  bool points = false;
  for (std::size_t i = 0; i < r.size(); ++i) {
    if (r[i] == "LAYER" && i + 2 < r.size() && r[i + 1] == "S") {
      points = r[i + 2] == "POINT ";
      i += 2;
      continue;
    }
    if (points && r[i].rfind("LINE ", 0) == 0) {
      float a = 0, b = 0;
      EXPECT_EQ(std::sscanf(r[i].c_str() + 5, "%f,%f", &a, &b), 2) << r[i];
      out.push_back({a - rsym, b});
    }
  }
  return out;
}

// The sheet's frame along one axis, from the map origin 0: the sheet I of N spans
// (I - 1) x WS to I x WS, the last one on to the map's end WT.
bool frame_holds(float v, float ws, float wt, int i, int n) {
  const double lo = static_cast<double>(i - 1) * ws;
  double hi = static_cast<double>(i) * ws;
  if (i == n) hi = std::max(hi, static_cast<double>(wt));
  return v >= lo && v <= hi;
}

// Draws the points (the map spanning their box from 0, 100 drawing units wide along its
// larger side) on NX x NY sheets, and checks that each sheet posts at least every point
// its frame holds, and nothing far from its frame.
void expect_posted(const std::vector<Pt>& pts, int nx, int ny) {
  float wxt = 0, wyt = 0;
  for (const Pt& p : pts) wxt = std::max(wxt, p.x), wyt = std::max(wyt, p.y);
  const float scale = static_cast<float>(100.0 / std::max(wxt, wyt));
  const float wxs = wxt / static_cast<float>(nx), wys = wyt / static_cast<float>(ny);
  const float rsym = 0.1f;
  // Drawing-unit distance within which a decagon belongs to a point: a fifth of the
  // smallest spacing between points of the table.
  const double near = 0.2 * std::min(100.0 / std::max(nx, ny), 10.0);

  RunDir d;
  MapPar par;
  par.scale_subden = num(scale) + " 1.0";
  par.extent = "0 0";
  par.sheets = std::to_string(nx) + " " + std::to_string(ny);
  par.names.clear();
  for (int k = 1; k <= nx * ny; ++k)
    par.names += "'s" + std::to_string(k) + ".scr'" + (k % 6 == 0 ? "\n" : " ");
  par.offset = "0 0";
  par.tick = "0.0";
  par.points = "1\n" + num(rsym) + "\n0";
  MapData data;
  data.points.clear();
  for (std::size_t k = 0; k < pts.size(); ++k)
    data.points += std::to_string(k + 1) + " " + num(pts[k].x) + " " + num(pts[k].y) + " 1\n";
  e2e::write_map(d, par, data);
  auto r = d.run(CONTOUR_MAP_EXE);
  ASSERT_EQ(r.status, 0) << r.err;

  for (int row = 1; row <= ny; ++row) {
    for (int col = 1; col <= nx; ++col) {
      const int sheet = (row - 1) * nx + col;
      SCOPED_TRACE("sheet " + std::to_string(sheet));
      const double x0 = static_cast<double>(col - 1) * wxs, y0 = static_cast<double>(row - 1) * wys;
      const std::vector<Pt> centres =
          decagon_centres(d.read("s" + std::to_string(sheet) + ".scr"), rsym);
      // Where point k is drawn on this sheet, in drawing units.
      auto dist = [&](const Pt& c, std::size_t k) {
        return std::hypot(c.x - scale * (pts[k].x - x0), c.y - scale * (pts[k].y - y0));
      };
      for (const Pt& c : centres) {
        bool of_a_point = false;
        for (std::size_t k = 0; k < pts.size() && !of_a_point; ++k) of_a_point = dist(c, k) < near;
        EXPECT_TRUE(of_a_point) << "a decagon at " << c.x << ", " << c.y << " of no point";
      }
      // Each point the frame holds has a decagon of its own.
      std::vector<bool> used(centres.size(), false);
      for (std::size_t k = 0; k < pts.size(); ++k) {
        if (!frame_holds(pts[k].x, wxs, wxt, col, nx) || !frame_holds(pts[k].y, wys, wyt, row, ny))
          continue;
        std::size_t best = centres.size();
        for (std::size_t i = 0; i < centres.size(); ++i)
          if (!used[i] && dist(centres[i], k) < near &&
              (best == centres.size() || dist(centres[i], k) < dist(centres[best], k)))
            best = i;
        EXPECT_LT(best, centres.size()) << "point " << k + 1 << " at " << num(pts[k].x) << ", "
                                        << num(pts[k].y) << " is not posted";
        if (best < centres.size()) used[best] = true;
      }
    }
  }
}

// The points of the map 0 .. E x 0 .. E on the edges of N sheets along one axis: at each
// edge the multiple of the sheet extent in single precision and the decimal multiple
// E x c / N, each rounded to single precision, at three places along the other axis.
std::vector<Pt> edge_points(double e, int n, bool along_y) {
  const float ws = static_cast<float>(e) / static_cast<float>(n);
  std::vector<Pt> pts;
  for (int c = 0; c <= n; ++c) {
    for (float v : {static_cast<float>(c * static_cast<double>(ws)), static_cast<float>(e * c / n)}) {
      if (c == n) v = static_cast<float>(e);
      for (double w : {0.0, 0.5 * e, e}) {
        const float u = static_cast<float>(w);
        pts.push_back(along_y ? Pt{u, v} : Pt{v, u});
      }
    }
  }
  return pts;
}

struct Axis {
  bool along_y;
  int magnitude;  // the map's extent is 10 to this power
};

void PrintTo(const Axis& a, std::ostream* os) {
  *os << "along " << (a.along_y ? "y" : "x") << ", extent 1e" << a.magnitude;
}

class PostedOnEdges : public ::testing::TestWithParam<Axis> {};

// Every count of sheets; under the sanitizers, where one run takes over a second, a few
// counts that failed before (3, 7 and 54) and one sheet.
std::vector<int> sheet_counts() {
#if defined(__SANITIZE_ADDRESS__)
  return {1, 3, 7, 54};
#else
  std::vector<int> out;
  for (int n = 1; n <= 54; ++n) out.push_back(n);
  return out;
#endif
}

TEST_P(PostedOnEdges, EveryPointOnEverySheetWhoseFrameHoldsIt) {
  const Axis a = GetParam();
  const double e = std::pow(10.0, a.magnitude);
  for (int n : sheet_counts()) {
    SCOPED_TRACE(std::to_string(n) + " sheets");
    if (a.along_y) {
      expect_posted(edge_points(e, n, true), 1, n);
    } else {
      expect_posted(edge_points(e, n, false), n, 1);
    }
    if (HasFailure()) return;
  }
}

std::vector<Axis> axes() {
  std::vector<Axis> out;
  for (bool y : {false, true})
    for (int m = 0; m <= 7; ++m) out.push_back({y, m});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Magnitudes, PostedOnEdges, ::testing::ValuesIn(axes()),
                         [](const ::testing::TestParamInfo<Axis>& i) {
                           return std::string(i.param.along_y ? "y" : "x") + "_1e" +
                                  std::to_string(i.param.magnitude);
                         });

// Five points over the map's box: the two at the far edge lie on the last sheet's edge.
TEST(PostedOnEdges, FivePointsOnTheFarEdgeOfTheLastSheet) {
  struct Case {
    float e;
    int n;
  };
  for (Case c : {Case{100000.0f, 3}, Case{64448.0f, 6}, Case{100000.0f, 7}, Case{1000000.0f, 54}}) {
    SCOPED_TRACE(num(c.e) + " on " + std::to_string(c.n) + " sheets");
    const float e = c.e;
    const std::vector<Pt> pts = {{0, 0}, {e / 4, e / 2}, {e / 2, e}, {e, 0}, {e, e}};
    expect_posted(pts, c.n, 1);
    std::vector<Pt> turned;
    for (const Pt& p : pts) turned.push_back({p.y, p.x});
    expect_posted(turned, 1, c.n);
  }
}

// Sheets along both axes: a point on a corner inside the map lies on four sheets.
TEST(PostedOnEdges, CornersOfSheetsAlongBothAxes) {
  for (int m : {0, 3, 5, 7}) {
    SCOPED_TRACE(m);
    const double e = std::pow(10.0, m);
    std::vector<Pt> pts;
    for (int i = 0; i <= 7; ++i)
      for (int j = 0; j <= 6; ++j)
        pts.push_back({static_cast<float>(e * i / 7), static_cast<float>(e * j / 6)});
    expect_posted(pts, 7, 6);
  }
}


// Turned maps. The points are placed by their exact places in the turned frame (the turn
// by the angle in degrees, done in double): a 3 x 3 lattice over 2 x 2 sheets whose middle
// row and column lie on the lines that the sheets share, and four points a little off
// those lines, each inside one sheet. The data file gives each point's raw coordinates,
// turned back in double and written with nine digits.
namespace turned {

struct Place {
  double x, y;  // exact place in the turned frame
};

// The map's origin in the turned frame and the extent, as the run is told them.
enum class Frame {
  OriginZero,     // IORG = 1 at raw (0, 0), the extent from the points; lattice from (0, 0)
  DataMinimum,    // IORG = 0, the extent from the points; lattice from an offset corner
  OriginAndSize,  // IORG = 1 at the lattice's corner, the extent given
};

struct Case {
  double angle;  // degrees
  int magnitude;  // the coordinates are about 10 to this power
  Frame frame;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.angle << " degrees, 1e" << c.magnitude << ", frame " << static_cast<int>(c.frame);
}

// Raw coordinates of a place in the turned frame: the map's turn x' = x cos + y sin,
// y' = y cos - x sin undone.
Place raw_of(const Place& t, double angle) {
  const double a = angle * std::acos(-1.0) / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  return {t.x * c - t.y * s, t.x * s + t.y * c};
}

class PostedOnTurnedEdges : public ::testing::TestWithParam<Case> {};

TEST_P(PostedOnTurnedEdges, OnEverySheetSharingTheEdgeAndInsidePointsOnOne) {
  const Case c = GetParam();
  const double m = std::pow(10.0, c.magnitude);
  const double w = m / 2;  // a sheet's extent, exact in single precision
  const Place corner = c.frame == Frame::OriginZero ? Place{0, 0} : Place{0.3 * m, 0.7 * m};
  // Off the shared lines by a few times what the turn in single precision can move a
  // point or a line at this size (a few millionths of it at 270 degrees, where the single
  // degree factor is furthest off), and by far less than a sheet.
  const double off = 0.01 + 2e-5 * m;
  std::vector<Place> at;  // relative to the corner
  for (int j = 0; j <= 2; ++j)
    for (int i = 0; i <= 2; ++i) at.push_back({i * w, j * w});
  at.push_back({w - off, w / 4});
  at.push_back({w + off, 3 * w / 4});
  at.push_back({w / 4, w - off});
  at.push_back({3 * w / 4, w + off});

  const float rsym = 0.1f;
  const double scale = 100.0 / (2 * w);
  RunDir d;
  MapPar par;
  par.angle_iorg_igrid = num(c.angle) + (c.frame == Frame::DataMinimum ? " 0 0" : " 1 0");
  par.scale_subden = num(scale) + " 1.0";
  par.extent = c.frame == Frame::OriginAndSize ? num(2 * w) + " " + num(2 * w) : "0 0";
  const Place org = raw_of(corner, c.angle);
  par.origin = c.frame == Frame::OriginAndSize ? num(org.x) + " " + num(org.y) : "0 0";
  par.sheets = "2 2";
  par.names = "'s1.scr' 's2.scr' 's3.scr' 's4.scr'";
  par.offset = "0 0";
  par.tick = "0.0";
  par.points = "1\n" + num(rsym) + "\n0";
  MapData data;
  data.points.clear();
  for (std::size_t k = 0; k < at.size(); ++k) {
    const Place r = raw_of({corner.x + at[k].x, corner.y + at[k].y}, c.angle);
    data.points += std::to_string(k + 1) + " " + num(r.x) + " " + num(r.y) + " 1\n";
  }
  e2e::write_map(d, par, data);
  auto run = d.run(CONTOUR_MAP_EXE);
  ASSERT_EQ(run.status, 0) << run.err;

  for (int row = 1; row <= 2; ++row) {
    for (int col = 1; col <= 2; ++col) {
      const int sheet = (row - 1) * 2 + col;
      SCOPED_TRACE("sheet " + std::to_string(sheet));
      const double x0 = (col - 1) * w, y0 = (row - 1) * w;
      // The points this sheet's frame holds, where they are drawn on it.
      std::vector<Place> want;
      for (const Place& p : at)
        if (p.x >= x0 && p.x <= x0 + w && p.y >= y0 && p.y <= y0 + w)
          want.push_back({scale * (p.x - x0), scale * (p.y - y0)});
      std::vector<Pt> got = decagon_centres(d.read("s" + std::to_string(sheet) + ".scr"), rsym);
      EXPECT_EQ(got.size(), want.size());
      // Each wanted point has a decagon within a hundredth of a sheet (2 x 2 sheets of 50
      // drawing units; the points lie an eighth of a sheet or more apart, the inside points
      // away from the lattice along the line).
      for (const Place& p : want) {
        const bool drawn = std::any_of(got.begin(), got.end(), [&](const Pt& g) {
          return std::hypot(g.x - p.x, g.y - p.y) < 0.5;
        });
        EXPECT_TRUE(drawn) << "no decagon at " << p.x << ", " << p.y;
      }
    }
  }
}

std::vector<Case> cases() {
  std::vector<Case> out;
  for (Frame f : {Frame::OriginZero, Frame::DataMinimum, Frame::OriginAndSize})
    for (double a : {0.0, 30.0, 90.0, 180.0, 270.0})
      for (int m = 2; m <= 7; ++m) out.push_back({a, m, f});
  return out;
}

std::string case_name(const ::testing::TestParamInfo<Case>& i) {
  const char* frame = i.param.frame == Frame::OriginZero    ? "origin_zero"
                      : i.param.frame == Frame::DataMinimum ? "data_minimum"
                                                            : "origin_and_size";
  return std::string(frame) + "_" + std::to_string(static_cast<int>(i.param.angle)) + "deg_1e" +
         std::to_string(i.param.magnitude);
}

INSTANTIATE_TEST_SUITE_P(AnglesAndMagnitudes, PostedOnTurnedEdges, ::testing::ValuesIn(cases()),
                         case_name);

}  // namespace turned

}  // namespace
