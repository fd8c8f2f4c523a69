// The boundary-line reader: reading, turning, closing and resampling of the lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "common/areas.hpp"
#include "common/failure.hpp"
#include "common/records.hpp"
#include "support/temp_dir.hpp"
#include "surface/boundaries.hpp"

namespace {

namespace fs = std::filesystem;
using common::BOUNDSET;
using common::BSCRATCH;

struct Pt {
  float x, y;
};

// One boundary line of the data file.
struct Line {
  int iclose = 0;
  int ismooth = 0;
  std::vector<Pt> v;
};

std::string num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

// The boundary-line section for `lines`, then the record "77" that follows it.
std::string section(const std::vector<Line>& lines) {
  std::string s = std::to_string(lines.size()) + "\n";
  for (const Line& l : lines) {
    s += std::to_string(l.iclose) + " " + std::to_string(l.ismooth) + "\n";
    for (const Pt& p : l.v) s += num(p.x) + " " + num(p.y) + "\n";
    s += "9999 9999\n";
  }
  return s + "77\n";
}

class BoundaryLines : public test_support::AreasInTempDir {
 protected:
  void SetUp() override {
    AreasInTempDir::SetUp();
    common::SCALEA.SCALE = 1.0f;
  }

  // Writes the data file and opens it at its first record.
  static void open_data(const std::string& text) {
    std::ofstream(kName, std::ios::binary) << text;
    common::UNITS.DAT.open(kName);
  }
  static void read(const std::vector<Line>& lines) {
    open_data(section(lines));
    surface::READ_BOUNDARIES();
  }
  // The record after the section.
  static int next_int() {
    int v = 0;
    common::READ(common::UNITS.DAT, v);
    return v;
  }
  // The stored vertices of line l.
  static std::vector<Pt> stored(int l) {
    int first = 1;
    for (int k = 1; k < l; ++k) first += BOUNDSET.NBP(k);
    std::vector<Pt> out;
    for (int k = first; k < first + BOUNDSET.NBP(l); ++k)
      out.push_back({BOUNDSET.XB(k), BOUNDSET.YB(k)});
    return out;
  }

  static constexpr const char* kName = "bnd.dat";
};

// Turning angle (radians) between the segments a->b and b->c.
double turn(Pt a, Pt b, Pt c) {
  double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
  return std::fabs(std::atan2(ux * vy - uy * vx, ux * vx + uy * vy));
}

double dist(Pt a, Pt b) { return std::hypot(double(a.x) - b.x, double(a.y) - b.y); }

// ---------------------------------------------------------------- reading

TEST_F(BoundaryLines, NoLinesReadsOnlyTheCount) {
  for (const char* count : {"0", "-4"}) {
    SCOPED_TRACE(count);
    common::reset_areas();
    open_data(std::string(count) + "\n77\n");
    surface::READ_BOUNDARIES();
    EXPECT_EQ(BOUNDSET.NB, 0);
    EXPECT_EQ(BOUNDSET.NBP(1), 0);
    EXPECT_EQ(next_int(), 77);
  }
}

TEST_F(BoundaryLines, UnsmoothedLinesStoreTheirVerticesAsRead) {
  // ANGLE 0 (with COSA = SINA = 0) must store the values untouched; only a pair whose
  // two values both read as 9999 ends a line.
  open_data(
      "2\n"
      "0 0\n"
      "0.1 2.5\n"
      "9999 5\n"
      "5, 9999.\n"
      "9999.0 9.999e3\n"
      "1 0\n"
      "1 -2\n"
      "3 4\n"
      "9999 9999\n"
      "77\n");
  surface::READ_BOUNDARIES();
  EXPECT_EQ(BOUNDSET.NB, 2);
  ASSERT_EQ(BOUNDSET.NBP(1), 3);
  ASSERT_EQ(BOUNDSET.NBP(2), 3);  // closed: the first vertex again at the end
  const float x[] = {0.1f, 9999.0f, 5.0f, 1.0f, 3.0f, 1.0f};
  const float y[] = {2.5f, 5.0f, 9999.0f, -2.0f, 4.0f, -2.0f};
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(BOUNDSET.XB(k), x[k - 1]) << k;
    EXPECT_EQ(BOUNDSET.YB(k), y[k - 1]) << k;
  }
  EXPECT_EQ(next_int(), 77);
}

TEST_F(BoundaryLines, RotationTurnsWithoutShifting) {
  common::ROTATION.ANGLE = 30.0f;
  common::ROTATION.COSA = std::cos(30.0f * 0.0174533f);
  common::ROTATION.SINA = std::sin(30.0f * 0.0174533f);
  const float c = common::ROTATION.COSA, s = common::ROTATION.SINA;
  read({{0, 0, {{0, 0}, {10, 0}, {0, 10}, {3, -4}}}, {1, 0, {{2, 1}, {5, 5}}}});
  std::vector<Pt> raw = {{0, 0}, {10, 0}, {0, 10}, {3, -4}, {2, 1}, {5, 5}, {2, 1}};
  ASSERT_EQ(BOUNDSET.NBP(1) + BOUNDSET.NBP(2), 7);
  for (int k = 1; k <= 7; ++k) {
    const Pt p = raw[k - 1];
    EXPECT_FLOAT_EQ(BOUNDSET.XB(k), p.x * c + p.y * s) << k;
    EXPECT_FLOAT_EQ(BOUNDSET.YB(k), p.y * c - p.x * s) << k;
  }
  EXPECT_EQ(BOUNDSET.XB(1), 0.0f);  // the origin stays where it is
  EXPECT_EQ(BOUNDSET.YB(1), 0.0f);
}

// ---------------------------------------------------------------- resampling

TEST_F(BoundaryLines, SmoothedLineBecomesNoutPointsFromFirstToLastVertex) {
  struct Case {
    const char* name;
    float scale;
    Line line;
    int nout;
  };
  const std::vector<Case> cases = {
      {"open, scale 1", 1.0f, {0, 1, {{0, 0}, {3, 1}, {10.5f, -2}, {12, 4}}}, 0},
      {"open, scale 2", 2.0f, {0, 1, {{0, 0}, {3, 1}, {10.5f, -2}, {12, 4}}}, 0},
      {"closed, blended seam", 1.0f, {1, 1, {{0, 0}, {4, 0}, {4, 3}}}, 12},
      {"closed, end parabolas", 1.0f, {2, 1, {{0, 0}, {4, 0}, {4, 3}}}, 12},
      {"three batches", 1.0f, {0, 1, {{0, 0}, {100, 0}, {100, 150.5f}}}, 250},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    common::reset_areas();
    common::SCALEA.SCALE = c.scale;
    double len = 0.0;
    for (std::size_t k = 1; k < c.line.v.size(); ++k) len += dist(c.line.v[k - 1], c.line.v[k]);
    if (c.nout == 0) c.nout = int(len * c.scale);
    read({c.line});
    EXPECT_EQ(next_int(), 77);
    std::vector<Pt> p = stored(1);
    ASSERT_EQ(int(p.size()), c.nout);
    const Pt first = c.line.v.front();
    const Pt last = c.line.iclose != 0 ? first : c.line.v.back();
    EXPECT_NEAR(p.front().x, first.x, 1e-4);
    EXPECT_NEAR(p.front().y, first.y, 1e-4);
    EXPECT_NEAR(p.back().x, last.x, 1e-3);
    EXPECT_NEAR(p.back().y, last.y, 1e-3);
  }
}

TEST_F(BoundaryLines, PointsAreMadeInBatchesOfAHundred) {
  // 250 points: batches of 100, 100 and 50; the last batch leaves positions 200 to 249
  // in TPOS(1..50) and batch two's 150 to 199 behind them.
  read({{0, 1, {{0, 0}, {100, 0}, {100, 150.5f}}}});
  ASSERT_EQ(BOUNDSET.NBP(1), 250);
  const float step = 250.5f / 249.0f;
  EXPECT_FLOAT_EQ(BSCRATCH.TPOS(1), 200.0f * step);
  EXPECT_FLOAT_EQ(BSCRATCH.TPOS(50), 249.0f * step);
  EXPECT_FLOAT_EQ(BSCRATCH.TPOS(51), 150.0f * step);
  EXPECT_EQ(BSCRATCH.XBB(50), BOUNDSET.XB(250));
  EXPECT_EQ(BSCRATCH.YBB(50), BOUNDSET.YB(250));
  EXPECT_EQ(BSCRATCH.XBB(1), BOUNDSET.XB(201));
}

TEST_F(BoundaryLines, StraightLineStaysStraightAndEvenlySpaced) {
  // Unevenly spaced vertices along y = 2x + 1.
  read({{0, 1, {{1, 3}, {2, 5}, {2.5f, 6}, {6, 13}, {10, 21}}}});
  std::vector<Pt> p = stored(1);
  const double len = std::sqrt(5.0) * 9.0;
  ASSERT_EQ(int(p.size()), int(len));
  const double step = len / (p.size() - 1);
  for (std::size_t k = 0; k < p.size(); ++k) {
    EXPECT_NEAR(p[k].y, 2.0 * p[k].x + 1.0, 2e-5 * 21) << k;
    EXPECT_NEAR(dist(p[0], p[k]), k * step, 2e-5 * len) << k;
  }
}

TEST_F(BoundaryLines, ClosedLineBlendsThroughItsSeamOnlyWithIcloseOne) {
  // A regular hexagon of radius 10, starting at a corner. With ICLOSE = 1 the curve
  // turns at the seam as it turns elsewhere; with ICLOSE = 2 its two end parabolas meet
  // there at an angle.
  Line hex{0, 1, {}};
  for (int k = 0; k < 6; ++k) {
    const double a = k * std::numbers::pi / 3;
    hex.v.push_back({float(10 * std::cos(a)), float(10 * std::sin(a))});
  }
  for (int iclose : {1, 2}) {
    SCOPED_TRACE(iclose);
    common::reset_areas();
    common::SCALEA.SCALE = 1.0f;
    hex.iclose = iclose;
    read({hex});
    std::vector<Pt> p = stored(1);
    ASSERT_EQ(int(p.size()), 60);
    EXPECT_NEAR(dist(p.front(), p.back()), 0.0, 1e-4);
    double inner = 0.0;
    for (std::size_t k = 1; k + 1 < p.size(); ++k) {
      inner = std::max(inner, turn(p[k - 1], p[k], p[k + 1]));
    }
    const double seam = turn(p[p.size() - 2], p[0], p[1]);
    if (iclose == 1) {
      EXPECT_LT(seam, 1.2 * inner);
    } else {
      EXPECT_GT(seam, 2.0 * inner);
    }
  }
}

// ---------------------------------------------------------------- the blend itself

TEST_F(BoundaryLines, ParabolaCoefficientsFitThreePointsAndStayFiniteWhenPointsMeet) {
  // P(h) = 2 - 3h + 0.5h^2 at h = 0, 1.5, 4.
  float a = 0, b = 0, c = 0;
  surface::PARABOLA_COEFFS(2.0f, -1.375f, -2.0f, 1.5f, 4.0f, a, b, c);
  EXPECT_FLOAT_EQ(a, 2.0f);
  EXPECT_NEAR(b, -3.0f, 1e-6);
  EXPECT_NEAR(c, 0.5f, 1e-6);
  // Two of the points at one arc length: no division by zero, the curve still starts
  // on the first value and ends on the last.
  struct Meet {
    float h2, h3;
  };
  for (Meet m : {Meet{0.0f, 2.0f}, Meet{2.0f, 2.0f}, Meet{0.0f, 0.0f}}) {
    SCOPED_TRACE(testing::Message() << m.h2 << " " << m.h3);
    surface::PARABOLA_COEFFS(1.0f, 5.0f, 3.0f, m.h2, m.h3, a, b, c);
    EXPECT_TRUE(std::isfinite(b) && std::isfinite(c));
    EXPECT_EQ(a, 1.0f);
    if (m.h3 != 0.0f) {
      EXPECT_NEAR(a + b * m.h3 + c * m.h3 * m.h3, 3.0f, 1e-6);
    }
  }
}

// A coordinate tabulated at arc lengths, and positions to blend it at.
struct Table {
  std::vector<float> sarc, vin;
  common::View1<const float> s() const { return {sarc.data(), long(sarc.size())}; }
  common::View1<const float> v() const { return {vin.data(), long(vin.size())}; }
  int npt() const { return int(sarc.size()); }
};

TEST_F(BoundaryLines, BlendReproducesAQuadraticOnAnOpenLine) {
  // Every parabola through values of one quadratic is that quadratic, so the blend is
  // too, on every interval and beyond the last vertex.
  auto q = [](double t) { return 1.0 + 0.75 * t - 0.125 * t * t; };
  Table tb;
  for (float s : {0.0f, 1.0f, 2.5f, 3.0f, 5.5f, 6.0f, 9.0f}) {
    tb.sarc.push_back(s);
    tb.vin.push_back(float(q(s)));
  }
  common::Array1<float, 100> tpos, vout;
  const int nt = 40;
  for (int j = 1; j <= nt; ++j) tpos(j) = 0.25f * (j - 1);  // 0 to 9.75
  BSCRATCH.ICLOSE = 0;
  surface::BLEND_PARABOLAS(tb.npt(), tb.s(), tb.v(), nt, tpos, vout);
  for (int j = 1; j <= nt; ++j) EXPECT_NEAR(vout(j), q(tpos(j)), 2e-5) << tpos(j);
}

TEST_F(BoundaryLines, BlendPassesThroughVerticesAndKeepingParabolasChangesNothing) {
  // A closed line (last value the copy of the first) and the same values open.
  Table tb{{0.0f, 2.0f, 3.5f, 4.0f, 7.0f, 8.5f}, {1.0f, 4.0f, -2.0f, 0.5f, 3.0f, 1.0f}};
  for (int iclose : {0, 1, 2}) {
    SCOPED_TRACE(iclose);
    BSCRATCH.ICLOSE = iclose;
    common::Array1<float, 100> tpos, vout, one, single;
    for (int j = 1; j <= tb.npt(); ++j) tpos(j) = tb.sarc[j - 1];
    surface::BLEND_PARABOLAS(tb.npt(), tb.s(), tb.v(), tb.npt(), tpos, vout);
    for (int j = 1; j <= tb.npt(); ++j) EXPECT_NEAR(vout(j), tb.vin[j - 1], 2e-6) << j;

    // Positions that revisit, advance by one and skip intervals, in one call and one
    // call per position.
    const int nt = 35;
    for (int j = 1; j <= nt; ++j) tpos(j) = 0.25f * (j - 1);
    surface::BLEND_PARABOLAS(tb.npt(), tb.s(), tb.v(), nt, tpos, vout);
    for (int j = 1; j <= nt; ++j) {
      one(1) = tpos(j);
      surface::BLEND_PARABOLAS(tb.npt(), tb.s(), tb.v(), 1, one, single);
      EXPECT_EQ(vout(j), single(1)) << tpos(j);
    }
  }
}

// ---------------------------------------------------------------- short lines and
// the cases the reader decides itself

TEST_F(BoundaryLines, LinesThatGiveNoPointsStoreNothing) {
  struct Case {
    const char* name;
    float scale;
    Line line;
  };
  const std::vector<Case> cases = {
      {"shorter than one drawing unit", 1.0f, {0, 1, {{0, 0}, {0.3f, 0.3f}, {0.6f, 0}}}},
      {"one vertex", 1.0f, {0, 1, {{4, 4}}}},
      {"no vertex", 1.0f, {0, 1, {}}},
      {"closed, no vertex", 1.0f, {1, 0, {}}},
      {"closed and smoothed, no vertex", 1.0f, {1, 1, {}}},
      {"one place repeated", 1.0f, {1, 1, {{5, 5}, {5, 5}, {5, 5}}}},
      {"scale 0", 0.0f, {0, 1, {{0, 0}, {5, 0}, {5, 5}}}},
      {"negative scale", -1.0f, {0, 1, {{0, 0}, {5, 0}, {5, 5}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    common::reset_areas();
    common::SCALEA.SCALE = c.scale;
    read({c.line, {0, 0, {{7, 8}, {9, 10}}}});
    EXPECT_EQ(BOUNDSET.NBP(1), 0);
    ASSERT_EQ(BOUNDSET.NBP(2), 2);  // the next line follows directly
    EXPECT_EQ(BOUNDSET.XB(1), 7.0f);
    EXPECT_EQ(BOUNDSET.YB(2), 10.0f);
    EXPECT_EQ(next_int(), 77);
  }
}

TEST_F(BoundaryLines, OnePointLineStoresItsFirstVertex) {
  // About 1.5 drawing units long: a single point.
  read({{0, 1, {{2, 3}, {3, 3.5f}, {3.5f, 4}}}, {1, 1, {{2, 3}, {2.5f, 3}, {2.5f, 3.5f}}}});
  ASSERT_EQ(BOUNDSET.NBP(1), 1);
  ASSERT_EQ(BOUNDSET.NBP(2), 1);
  for (int k : {1, 2}) {
    EXPECT_EQ(BOUNDSET.XB(k), 2.0f);
    EXPECT_EQ(BOUNDSET.YB(k), 3.0f);
  }
}

TEST_F(BoundaryLines, TwoVertexLineIsResampledAlongItsChord) {
  common::SCALEA.SCALE = 2.0f;
  read({{0, 1, {{1, 1}, {4, 5}}}});
  std::vector<Pt> p = stored(1);
  ASSERT_EQ(p.size(), 10u);
  for (std::size_t k = 0; k < p.size(); ++k) {
    EXPECT_NEAR(p[k].x, 1.0 + 3.0 * k / 9.0, 1e-5) << k;
    EXPECT_NEAR(p[k].y, 1.0 + 4.0 * k / 9.0, 1e-5) << k;
  }
}

TEST_F(BoundaryLines, RepeatedVerticesAreDroppedBeforeTheBlend) {
  // Each line gives exactly what the line without its repeats gives.
  struct Case {
    const char* name;
    Line with, without;
  };
  const std::vector<Case> cases = {
      {"open",
       {0, 1, {{0, 0}, {0, 0}, {4, 0}, {4, 0}, {4, 3}, {1, 5}, {1, 5}}},
       {0, 1, {{0, 0}, {4, 0}, {4, 3}, {1, 5}}}},
      {"closed by its own last vertex too",
       {1, 1, {{0, 0}, {4, 0}, {4, 3}, {0, 0}}},
       {1, 1, {{0, 0}, {4, 0}, {4, 3}}}},
      {"two places left", {0, 1, {{0, 0}, {0, 0}, {3, 4}, {3, 4}}}, {0, 1, {{0, 0}, {3, 4}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    common::reset_areas();
    common::SCALEA.SCALE = 1.0f;
    read({c.with, c.without});
    std::vector<Pt> a = stored(1), b = stored(2);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GE(a.size(), 5u);
    for (std::size_t k = 0; k < a.size(); ++k) {
      EXPECT_TRUE(std::isfinite(a[k].x) && std::isfinite(a[k].y)) << k;
      EXPECT_EQ(a[k].x, b[k].x) << k;
      EXPECT_EQ(a[k].y, b[k].y) << k;
    }
  }
}

TEST_F(BoundaryLines, DegenerateLinesStillGiveFinitePointsOnTheirPath) {
  // A step too small to change the rounded arc length at 1000 units.
  read({{0, 1, {{0, 0}, {1000, 0}, {1000, 1e-5f}, {1000, 10}}}});
  std::vector<Pt> p = stored(1);
  ASSERT_EQ(p.size(), 1010u);
  for (const Pt& q : p) ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
  EXPECT_NEAR(p.back().x, 1000.0, 1e-2);
  EXPECT_NEAR(p.back().y, 10.0, 1e-2);

  // A closed line that is one segment there and back: its three places blend across
  // the seam and stay on the segment.
  common::reset_areas();
  common::SCALEA.SCALE = 1.0f;
  read({{1, 1, {{0, 0}, {6, 0}, {6, 0}}}});
  p = stored(1);
  ASSERT_EQ(p.size(), 12u);
  for (const Pt& q : p) {
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_GE(q.x, -1e-5f);
    EXPECT_LE(q.x, 6.0f + 1e-5f);
  }
  EXPECT_NEAR(p.front().x, 0.0, 1e-5);
  EXPECT_NEAR(p.back().x, 0.0, 1e-4);
}

// ---------------------------------------------------------------- refusals

TEST_F(BoundaryLines, LineCountCapacity) {
  std::string s = "5000\n";
  for (int l = 0; l < 5000; ++l) s += "0 0\n1 1\n9999 9999\n";
  open_data(s + "77\n");
  surface::READ_BOUNDARIES();
  EXPECT_EQ(BOUNDSET.NB, 5000);
  EXPECT_EQ(BOUNDSET.NBP(5000), 1);
  EXPECT_EQ(BOUNDSET.XB(5000), 1.0f);
  EXPECT_EQ(next_int(), 77);

  common::reset_areas();
  open_data("5001\n" + s.substr(5));
  try {
    surface::READ_BOUNDARIES();
    FAIL() << "5,001 lines accepted";
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.number(), common::ERR_CAPACITY);
    EXPECT_EQ(f.file(), kName);
  }
  EXPECT_EQ(BOUNDSET.NBP(1), 0);
  EXPECT_EQ(BOUNDSET.XB(1), 0.0f);
}

TEST_F(BoundaryLines, StoredVertexCapacity) {
  // Exactly full: 8,999,999 resampled points and one more vertex; the next is refused.
  open_data(section({{0, 1, {{0, 0}, {8999999, 0}}}, {0, 0, {{-1, -2}, {-3, -4}}}}));
  try {
    surface::READ_BOUNDARIES();
    FAIL() << "vertex 9,000,001 accepted";
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.number(), common::ERR_CAPACITY);
    EXPECT_EQ(f.file(), kName);
  }
  EXPECT_EQ(BOUNDSET.NBP(1), 8999999);
  EXPECT_EQ(BOUNDSET.XB(common::MAXBV), -1.0f);

  // A smoothed line whose points alone would not fit is refused before any is stored.
  common::reset_areas();
  common::SCALEA.SCALE = 1.0f;
  open_data(section({{0, 1, {{0, 0}, {9000001, 0}}}}));
  EXPECT_THROW(surface::READ_BOUNDARIES(), common::Failure);
  EXPECT_EQ(BOUNDSET.XB(2), 0.0f);

  // A point count beyond any integer.
  common::reset_areas();
  common::SCALEA.SCALE = 1e30f;
  open_data(section({{0, 1, {{0, 0}, {10, 0}}}}));
  try {
    surface::READ_BOUNDARIES();
    FAIL() << "point count beyond 32 bits accepted";
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.number(), common::ERR_INT_RANGE);
    EXPECT_EQ(f.file(), kName);
  }
}

TEST_F(BoundaryLines, ReadFailsWhenTheFileEndsInsideALine) {
  open_data("1\n0 1\n0 0\n5 5\n");
  try {
    surface::READ_BOUNDARIES();
    FAIL() << "missing end pair accepted";
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.number(), common::ERR_EOF);
  }
}

TEST_F(BoundaryLines, LineVertexCapacity) {
  // A smoothed closed line of 9,000,000 vertices: its closing vertex is one too many.
  {
    std::ofstream f(kName, std::ios::binary);
    f << "1\n1 1\n";
    const std::string v = "1 2\n";
    std::string block;
    for (int k = 0; k < 100000; ++k) block += v;
    for (int k = 0; k < 90; ++k) f << block;
    f << "9999 9999\n77\n";
  }
  common::UNITS.DAT.open(kName);
  try {
    surface::READ_BOUNDARIES();
    FAIL() << "a line of 9,000,001 vertices accepted";
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.number(), common::ERR_CAPACITY);
    EXPECT_EQ(f.record(), 9000003);
  }
  EXPECT_EQ(BSCRATCH.XT(common::MAXBV), 1.0f);
  EXPECT_EQ(BOUNDSET.XB(1), 0.0f);
}

}  // namespace
