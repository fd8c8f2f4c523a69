// How the support radius shapes the fit, on generated data: for each data set and each
// radius that a user can set in the parameter file, the fit is run through the driver's
// own steps (parameter file, data file, radius choice, fit, save file) and measured:
//
//   NSECR, RFAC  what the parameter file held; "->n" the number of coarse cells that the
//                automatic radius ended with
//   RS, RS/diag  the radius used, in data units and against the diagonal of the points' box
//   NBAND        the band width of the kernel system (the fit's cost grows with its square)
//   nbrs         the mean number of other points within the radius of a point
//   fit s        the time of the fit (assembly, band cut and solve)
//   span         (max - min of the surface on a 121 x 121 grid over the points' box) /
//                (max - min of the data): about 1 for a sound surface, far above 1 when
//                the surface overshoots between the points
//   span30       the same on 30 x 30 nodes, as a check through the point-value program sees it
//   held %       RMS error at the held-out points (every tenth generated point, left out
//                of the fit) in percent of the data's range
//   |DA|max      the largest coefficient of the save file against the data's range
//
// Data sets, all with fixed seeds, over a box of 1,000 x 800 data units:
//   uniform    points scattered evenly;
//   cluster    70 % of the points in ten tight clusters (spread 10 units), the rest even;
//   traverse   points along six straight lines across the box, in order along each line;
// with three fields: smooth (broad waves, values about 0 to 900), rough (the same plus
// narrow peaks, a short wave and a random scatter of 18 units, about 2 % of the range, as
// measured values have) and noisy (smooth plus a scatter of 150 units).
//
//   radius_study          every layout and field at 100, 500 and 2000 points: the summary
//                         tables (a few minutes)
//   radius_study quick    100 and 500 points, fewer radii (about half a minute)
//   radius_study full     also every fit's row, as it is measured
//   radius_study [quick] [full] [uniform|cluster|traverse] [smooth|rough|noisy] [NP ...]
//                         only the named layouts, fields and sizes
//   radius_study cost [NP ...]
//                         the fit alone on uniform points (default 2000 and 5000)
//   radius_study check [quick] [full] [layouts] [fields] [NP ...]
//                         the sweep and its summary, then how far the surface goes beyond
//                         the data on the grids a check through the point-value program
//                         can use: 31 x 31 nodes (961 query points, one run) and 61 x 61
//                         (four runs), against 121 x 121. "beyond" is the larger of the
//                         surface's dip below the data's smallest value and its rise above
//                         the largest, in % of the data's range. A fit counts as sound when
//                         its held-out error is at most 1.25 x the best that any radius gave
//                         on its data set, as blown-up when it is worse than the plain
//                         mean's (the RMS of the held-out values less the fitted values'
//                         mean) and than 2 x the best. Printed: beyond31 of the sound and
//                         the blown-up fits by field and layout; for tolerances T of 5 to
//                         100 %, the sound fits beyond T and the blown-up fits within it;
//                         for the fits beyond 20 %, the distance from the node of the
//                         farther-out extreme to the nearest fitted point, in typical
//                         spacings s = sqrt(box area / NP); the part of the 121 x 121
//                         overshoot that 31 x 31 and 61 x 61 nodes see; how many of the
//                         fits whose span is above 2 coarser grids show above 2. With
//                         full, one line per fit.
//   radius_study close [fields] [sites ...]
//                         close pairs: sites scattered evenly (default 300 and 1200), every
//                         second one with a partner at d = 0.001 to 1 x the typical spacing
//                         s = sqrt(box area / NP), NP counting both points of a pair; every
//                         value with its own scatter. Each set is fitted with the pairs as
//                         they are and with each pair merged into one point at its mean
//                         position and value, at the diagonal (NSECR 0, RFAC 1) and with the
//                         automatic radius (NSECR about sqrt(NP)/2, RFAC 1). Printed: d / s,
//                         d / the box's diagonal, the held-out error of both fits (held-out
//                         points drawn apart, one per ten sites) and of the plain mean,
//                         beyond31 and the span of both.
//   radius_study rfac [layouts] [fields] [NP ...]
//                         at the diagonal (NSECR 0), the largest change of the surface from
//                         RFAC 1 to RFAC 2, 5, 20 and 100, in % of the data's range, on
//                         121 x 121 nodes over the box, by the node's distance to the
//                         nearest fitted point (below 0.5 s, 0.5 to 1 s, 1 to 2 s, 2 to 4 s,
//                         4 s and more), with the held-out error at each RFAC; layouts as
//                         above and ellipse (points even inside the ellipse the box
//                         encloses, so that the box's corners are empty); default 500 and
//                         2000 points
//
// The sweep's summary (also in check mode) ends with the save file's first three records
// for one fit and the radius they give.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_run.hpp"
#include "common/areas.hpp"
#include "common/failure.hpp"
#include "common/records.hpp"
#include "contour_map/driver_steps.hpp"
#include "contour_map/startup.hpp"
#include "surface/surface_eval.hpp"

namespace {

using namespace common;
using Clock = std::chrono::steady_clock;

constexpr double kX0 = 3000.0, kY0 = 7000.0;  // the box's corner, as real coordinates lie
constexpr double kW = 1000.0, kH = 800.0;     // the box's extent

struct Pt {
  double x, y, z;
};

struct DataSet {
  std::string layout, field;
  std::vector<Pt> fit, held;
  double zmin = 0, zmax = 0;                  // range of the fitted values
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;  // box of the fitted points
  double mean_err = 0;  // RMS error of the fitted values' mean at the held-out points, %
};

// The box and value range of the fitted points, and the error of their plain mean at the
// held-out points in percent of that range.
void finish(DataSet& ds) {
  ds.zmin = ds.xmin = ds.ymin = 1e300;
  ds.zmax = ds.xmax = ds.ymax = -1e300;
  double sum = 0.0;
  for (const Pt& p : ds.fit) {
    ds.zmin = std::min(ds.zmin, p.z);
    ds.zmax = std::max(ds.zmax, p.z);
    ds.xmin = std::min(ds.xmin, p.x);
    ds.xmax = std::max(ds.xmax, p.x);
    ds.ymin = std::min(ds.ymin, p.y);
    ds.ymax = std::max(ds.ymax, p.y);
    sum += p.z;
  }
  const double mean = sum / static_cast<double>(ds.fit.size());
  double ss = 0.0;
  for (const Pt& q : ds.held) ss += (q.z - mean) * (q.z - mean);
  ds.mean_err = 100.0 * std::sqrt(ss / static_cast<double>(ds.held.size())) / (ds.zmax - ds.zmin);
}

// The typical spacing of the fitted points: the square root of the box's area per point.
double spacing(const DataSet& ds) {
  return std::sqrt((ds.xmax - ds.xmin) * (ds.ymax - ds.ymin) / static_cast<double>(ds.fit.size()));
}

double smooth_field(double x, double y) {
  const double u = (x - kX0) / kW, v = (y - kY0) / kH;
  return 450.0 + 300.0 * std::sin(2.5 * u + 0.4) * std::cos(2.0 * v - 0.3) + 150.0 * u * v;
}

double rough_field(double x, double y) {
  const double u = (x - kX0) / kW, v = (y - kY0) / kH;
  auto peak = [&](double cu, double cv, double w, double a) {
    return a * std::exp(-((u - cu) * (u - cu) + (v - cv) * (v - cv)) / (w * w));
  };
  return smooth_field(x, y) + peak(0.3, 0.6, 0.05, 250.0) + peak(0.7, 0.25, 0.04, -200.0) +
         peak(0.55, 0.8, 0.03, 180.0) + 60.0 * std::sin(17.0 * u) * std::cos(13.0 * v);
}

// Points as a user's data file would hold them; every tenth is held out of the fit.
DataSet generate(const std::string& layout, const std::string& field, int n) {
  DataSet ds;
  ds.layout = layout;
  ds.field = field;
  std::mt19937 gen(1000u * static_cast<unsigned>(n) + static_cast<unsigned>(layout.size()));
  std::uniform_real_distribution<double> U(0.0, 1.0);
  std::normal_distribution<double> N(0.0, 1.0);
  std::vector<Pt> pts;
  if (layout == "uniform") {
    for (int k = 0; k < n; ++k) pts.push_back({kX0 + kW * U(gen), kY0 + kH * U(gen), 0.0});
  } else if (layout == "ellipse") {
    // Even inside the ellipse that the box encloses: the box's corners hold no points.
    while (static_cast<int>(pts.size()) < n) {
      const double u = 2.0 * U(gen) - 1.0, v = 2.0 * U(gen) - 1.0;
      if (u * u + v * v <= 1.0) {
        pts.push_back({kX0 + 0.5 * kW * (1.0 + u), kY0 + 0.5 * kH * (1.0 + v), 0.0});
      }
    }
  } else if (layout == "cluster") {
    double cx[10], cy[10];
    for (int c = 0; c < 10; ++c) {
      cx[c] = kX0 + kW * (0.05 + 0.9 * U(gen));
      cy[c] = kY0 + kH * (0.05 + 0.9 * U(gen));
    }
    for (int k = 0; k < n; ++k) {
      if (U(gen) < 0.7) {
        const int c = static_cast<int>(10.0 * U(gen)) % 10;
        pts.push_back({cx[c] + 10.0 * N(gen), cy[c] + 10.0 * N(gen), 0.0});
      } else {
        pts.push_back({kX0 + kW * U(gen), kY0 + kH * U(gen), 0.0});
      }
    }
  } else {  // traverse: six lines, each from one side of the box to the opposite one
    const int lines = 6, per = n / lines;
    for (int l = 0; l < lines; ++l) {
      double ax, ay, bx, by;
      const double s = (l + 0.3 + 0.4 * U(gen)) / lines;
      if (l % 2 == 0) {  // roughly south to north
        ax = kX0 + kW * (s + 0.1 * (U(gen) - 0.5));
        bx = kX0 + kW * (s + 0.2 * (U(gen) - 0.5));
        ay = kY0;
        by = kY0 + kH;
      } else {  // roughly west to east
        ay = kY0 + kH * (s + 0.1 * (U(gen) - 0.5));
        by = kY0 + kH * (s + 0.2 * (U(gen) - 0.5));
        ax = kX0;
        bx = kX0 + kW;
      }
      const int m = l < lines - 1 ? per : n - per * (lines - 1);
      for (int k = 0; k < m; ++k) {
        const double t = (k + 0.5 + 0.3 * (U(gen) - 0.5)) / m;
        const double nx = -(by - ay), ny = bx - ax, len = std::hypot(nx, ny);
        const double off = 2.0 * (U(gen) - 0.5);
        pts.push_back({ax + t * (bx - ax) + off * nx / len, ay + t * (by - ay) + off * ny / len,
                       0.0});
      }
    }
  }
  const double scatter = field == "rough" ? 18.0 : field == "noisy" ? 150.0 : 0.0;
  for (Pt& p : pts) {
    // Three decimals, as written to the data file.
    p.x = std::round(p.x * 1000.0) / 1000.0;
    p.y = std::round(p.y * 1000.0) / 1000.0;
    p.z = (field == "rough" ? rough_field(p.x, p.y) : smooth_field(p.x, p.y)) + scatter * N(gen);
    p.z = std::round(p.z * 1000.0) / 1000.0;
  }
  for (std::size_t k = 0; k < pts.size(); ++k) (k % 10 == 9 ? ds.held : ds.fit).push_back(pts[k]);
  finish(ds);
  return ds;
}

// Close pairs: `sites` points scattered evenly, every second of them with a partner at
// `frac` times the typical spacing in a random direction; every value carries its own
// scatter (the field's). The held-out points are drawn apart, one for every ten sites.
// The second set is the first with each pair merged into one point at the pair's mean
// position and value; it keeps the first's value range, so that errors compare.
std::pair<DataSet, DataSet> generate_pairs(const std::string& field, int sites, double frac) {
  DataSet raw, merged;
  raw.layout = merged.layout = "pairs";
  raw.field = merged.field = field;
  std::mt19937 gen(7000u * static_cast<unsigned>(sites) + static_cast<unsigned>(field.size()));
  std::uniform_real_distribution<double> U(0.0, 1.0);
  std::normal_distribution<double> N(0.0, 1.0);
  const double scatter = field == "rough" ? 18.0 : field == "noisy" ? 150.0 : 0.0;
  auto value = [&](double x, double y) {
    const double z = (field == "rough" ? rough_field(x, y) : smooth_field(x, y)) + scatter * N(gen);
    return std::round(z * 1000.0) / 1000.0;
  };
  auto place = [](double x, double y) {
    return Pt{std::round(x * 1000.0) / 1000.0, std::round(y * 1000.0) / 1000.0, 0.0};
  };
  const int np = sites + sites / 2;
  const double d = frac * std::sqrt(kW * kH / np);
  constexpr double kPi = 3.14159265358979323846;
  for (int k = 0; k < sites; ++k) {
    Pt a = place(kX0 + kW * U(gen), kY0 + kH * U(gen));
    a.z = value(a.x, a.y);
    raw.fit.push_back(a);
    if (k % 2 == 1) {
      const double t = 2.0 * kPi * U(gen);
      Pt b = place(a.x + d * std::cos(t), a.y + d * std::sin(t));
      b.z = value(b.x, b.y);
      raw.fit.push_back(b);
      merged.fit.push_back({0.5 * (a.x + b.x), 0.5 * (a.y + b.y), 0.5 * (a.z + b.z)});
    } else {
      merged.fit.push_back(a);
    }
  }
  for (int k = 0; k < sites / 10; ++k) {
    Pt q = place(kX0 + kW * U(gen), kY0 + kH * U(gen));
    q.z = value(q.x, q.y);
    raw.held.push_back(q);
  }
  merged.held = raw.held;
  finish(raw);
  finish(merged);
  merged.zmin = raw.zmin;
  merged.zmax = raw.zmax;
  return {raw, merged};
}

void write_data(const DataSet& ds) {
  std::ostringstream s;
  s << "'radius study'\r\n";
  char buf[96];
  int id = 0;
  for (const Pt& p : ds.fit) {
    std::snprintf(buf, sizeof buf, "%d %.3f %.3f %.3f\r\n", ++id, p.x, p.y, p.z);
    s << buf;
  }
  s << "0 0 0 0\r\n0\r\n0\r\n";
  std::ofstream("study.dat", std::ios::binary) << s.str();
}

// The parameter file up to the map origin; no sheet is drawn.
void write_par(int nsecr, double rfac) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d\r\n%.6g\r\n", nsecr, rfac);
  std::ostringstream s;
  s << "'study.dat'\r\n'x'\r\n0.0 0 1\r\n0.1 1.0\r\n0\r\n0\r\n'study.sav'\r\n"
    << buf << "0 0\r\n0 0\r\n0 0\r\n";
  std::ofstream("VELDA.PAR", std::ios::binary) << s.str();
}

struct Result {
  bool ok = false;
  bool evaluated = false;  // the surface was evaluated (span, span30, held)
  std::string failure;
  int nsecr = 0;  // coarse cells at the end of the automatic search
  double RS = 0, fit_s = 0, nbrs = 0, span = 0, held = 0, damax = 0;
  double smin = 0, smax = 0, span30 = 0;
  double min31 = 0, max31 = 0, min61 = 0, max61 = 0;  // the surface on 31 x 31, 61 x 61 nodes
  Pt lo31{}, hi31{};  // the 31 x 31 nodes of the smallest and the largest value
  int nband = 0;
};

// The surface at a point in the data file's coordinates, while a fit is live.
using Surface = std::function<double(double, double)>;
// Called with the live fit after the standard measures; a run's own further measures.
using Probe = std::function<void(const Surface&)>;

// The box of all points of a data set, held-out ones included: the region measured.
struct Box {
  double x0, x1, y0, y1;
};
Box measured_box(const DataSet& ds) {
  Box b{ds.xmin, ds.xmax, ds.ymin, ds.ymax};
  for (const Pt& q : ds.held) {
    b.x0 = std::min(b.x0, q.x);
    b.x1 = std::max(b.x1, q.x);
    b.y0 = std::min(b.y0, q.y);
    b.y1 = std::max(b.y1, q.y);
  }
  return b;
}

// How far (in % of the data's range) the surface's minimum and maximum go beyond the
// data's: the larger of the dip below the smallest value and the rise above the largest.
double beyond(const DataSet& ds, double lo, double hi) {
  return 100.0 * std::max({0.0, ds.zmin - lo, hi - ds.zmax}) / (ds.zmax - ds.zmin);
}

Result run_fit(const DataSet& ds, int nsecr, double rfac, bool evaluate = true,
               const Probe& probe = nullptr) {
  Result res;
  reset_areas();
  write_par(nsecr, rfac);
  try {
    bench::OPEN_RUN_FILES();
    int np = 0;
    contour_map::WorkSplit w = bench::COUNT_POINTS(np);
    contour_map::DriverState& d = contour_map::DRIVER;
    bench::BEFORE_FIT(np, w, d);
    res.nsecr = d.NSECR;
    res.RS = RADIUS.RS;
    const auto t0 = Clock::now();
    contour_map::FIT_OR_RESTORE(np, w.IPERM, d);
    res.fit_s = std::chrono::duration<double>(Clock::now() - t0).count();
    // The band: the largest reach of a row, as the assembly recorded it after the rows.
    std::vector<double> reach(static_cast<std::size_t>(np));
    UNITS.FN2.read(np + 1, reach.data(), np, 1);
    res.nband = 2;
    for (double r : reach) res.nband = std::max(res.nband, static_cast<int>(r));
    contour_map::WRITE_SAVE_FILE(np, d);

    const PointSet& p = POINTSET;
    const double RS2 = RADIUS.RS2;
    long pairs = 0;
    for (int i = 1; i <= np; ++i) {
      for (int j = i + 1; j <= np; ++j) {
        const double dx = p.X(i) - p.X(j), dy = p.Y(i) - p.Y(j);
        if (dx * dx + dy * dy < RS2) ++pairs;
      }
    }
    res.nbrs = 2.0 * static_cast<double>(pairs) / np;
    const double range = ds.zmax - ds.zmin;
    for (int k = 1; k <= np; ++k) res.damax = std::max(res.damax, std::fabs(p.DA(k)));
    res.damax /= range;

    if (!evaluate) {
      res.ok = true;
      close_all_files();
      return res;
    }
    surface::INDEX_POINTS();
    auto at = [&](double x, double y) {
      float z;
      surface::SURFACE_AT(static_cast<float>(x - d.XSH), static_cast<float>(y - d.YSH), z);
      return static_cast<double>(z);
    };
    // The surface over the box of all points, held-out ones included.
    const Box box = measured_box(ds);
    const double bx0 = box.x0, bx1 = box.x1, by0 = box.y0, by1 = box.y1;
    constexpr int G = 121;
    res.smin = 1e300;
    res.smax = -1e300;
    for (int r = 0; r < G; ++r) {
      for (int c = 0; c < G; ++c) {
        const double z = at(bx0 + (bx1 - bx0) * c / (G - 1), by0 + (by1 - by0) * r / (G - 1));
        res.smin = std::min(res.smin, z);
        res.smax = std::max(res.smax, z);
      }
    }
    res.span = (res.smax - res.smin) / range;
    // What a check through the point-value program sees: 30 x 30 query points.
    double cmin = 1e300, cmax = -1e300;
    for (int r = 0; r < 30; ++r) {
      for (int c = 0; c < 30; ++c) {
        const double z = at(bx0 + (bx1 - bx0) * c / 29, by0 + (by1 - by0) * r / 29);
        cmin = std::min(cmin, z);
        cmax = std::max(cmax, z);
      }
    }
    res.span30 = (cmax - cmin) / range;
    // The finest square grid of one point-value run (at most 1,000 query points), and the
    // grid of four such runs.
    auto grid_range = [&](int g, double& lo, double& hi, Pt& plo, Pt& phi) {
      lo = 1e300;
      hi = -1e300;
      for (int r = 0; r < g; ++r) {
        for (int c = 0; c < g; ++c) {
          const double x = bx0 + (bx1 - bx0) * c / (g - 1), y = by0 + (by1 - by0) * r / (g - 1);
          const double z = at(x, y);
          if (z < lo) lo = z, plo = {x, y, z};
          if (z > hi) hi = z, phi = {x, y, z};
        }
      }
    };
    Pt unused;
    grid_range(31, res.min31, res.max31, res.lo31, res.hi31);
    grid_range(61, res.min61, res.max61, unused, unused);
    double ss = 0.0;
    for (const Pt& q : ds.held) {
      const double e = at(q.x, q.y) - q.z;
      ss += e * e;
    }
    res.held = 100.0 * std::sqrt(ss / static_cast<double>(ds.held.size())) / range;
    res.evaluated = true;
    res.ok = true;
    if (probe) probe(at);
  } catch (const Failure& f) {
    res.failure = "error " + std::to_string(f.number()) + ": " + f.detail();
  } catch (const std::exception& e) {
    res.failure = e.what();
  }
  try {
    close_all_files();
  } catch (...) {
  }
  return res;
}

std::string fixed(double v, int decimals, int width) {
  char buf[48];
  if (!std::isfinite(v) || std::fabs(v) >= 1e6) {
    std::snprintf(buf, sizeof buf, "%*.1e", width, v);
  } else {
    std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, v);
  }
  return buf;
}

void print_header() {
  std::printf("%-8s %5s %-6s %5s %-5s %5s %9s %7s %5s %7s %7s %8s %7s %7s %9s\n", "layout", "NP",
              "field", "NSECR", "->n", "RFAC", "RS", "RS/diag", "NBAND", "nbrs", "fit s",
              "span", "span30", "held %", "|DA|max");
}

void print_row(const DataSet& ds, int nsecr, double rfac, const Result& r) {
  const double diag = std::hypot(ds.xmax - ds.xmin, ds.ymax - ds.ymin);
  char cells[16];
  if (nsecr > 0) {
    std::snprintf(cells, sizeof cells, "->%d", r.nsecr);
  } else {
    std::snprintf(cells, sizeof cells, "-");
  }
  std::printf("%-8s %5zu %-6s %5d %-5s %5.2f ", ds.layout.c_str(), ds.fit.size(),
              ds.field.c_str(), nsecr, cells, rfac);
  if (!r.ok) {
    std::printf("%s\n", r.failure.c_str());
  } else {
    std::printf("%9.1f %7.3f %5d %7.1f %7.3f ", r.RS, r.RS / diag, r.nband, r.nbrs, r.fit_s);
    if (r.evaluated) {
      std::printf("%8s %7s %7.2f ", fixed(r.span, 2, 8).c_str(), fixed(r.span30, 2, 7).c_str(),
                  r.held);
    } else {
      std::printf("%8s %7s %7s ", "-", "-", "-");
    }
    std::printf("%9s\n", fixed(r.damax, 2, 9).c_str());
  }
  std::fflush(stdout);
}

// Fits one data set with ISAVE 0 and shows the save file's first three records next to
// the radius that the fit used.
void show_save_file() {
  const DataSet ds = generate("uniform", "smooth", 100);
  write_data(ds);
  const Result r = run_fit(ds, 3, 1.5);
  std::ifstream f("study.sav", std::ios::binary);
  std::string l1, l2, l3;
  std::getline(f, l1);
  std::getline(f, l2);
  std::getline(f, l3);
  for (std::string* l : {&l1, &l2, &l3}) {
    if (!l->empty() && l->back() == '\r') l->pop_back();
  }
  std::printf(
      "\nSave file of uniform 90 points, NSECR 3, RFAC 1.5 (radius %.7g):\n"
      "  record 1 (FW(0), always 0): %s\n  record 2 (RS2, radius squared): %s\n"
      "  record 3 (RS, the radius): %s\n  sqrt(record 2) = %.7g\n",
      r.RS, l1.c_str(), l2.c_str(), l3.c_str(), std::sqrt(std::atof(l2.c_str())));
}

}  // namespace

// One fit of the sweep, kept for the summary.
struct Row {
  int set;  // index of the data set
  int nsecr;
  double rfac;
  Result r;
};

// The settings of the summary: the radius by factor at four factors, README's former
// advice (NSECR about the square root of NP over 2, RFAC 1 and 2) and two coarse cells.
struct Setting {
  const char* label;
  int nsecr;  // -1: the square root of the fitted points over 2
  double rfac;
};
constexpr Setting kSummary[] = {{"0/0.05", 0, 0.05}, {"0/0.2", 0, 0.2},  {"0/0.5", 0, 0.5},
                                {"0/1", 0, 1.0},     {"r/1", -1, 1.0},   {"r/2", -1, 2.0},
                                {"2/1.5", 2, 1.5}};

int half_root(const DataSet& ds) {
  return std::max(1, static_cast<int>(std::lround(std::sqrt(ds.fit.size()) / 2)));
}

const Result* find(const std::vector<Row>& rows, int set, int nsecr, double rfac) {
  for (const Row& w : rows) {
    if (w.set == set && w.nsecr == nsecr && w.rfac == rfac) return &w.r;
  }
  return nullptr;
}

// Per data set and setting: span and held-out error in the first table, band width and
// fit time in the second.
void print_summary(const std::vector<DataSet>& sets, const std::vector<Row>& rows) {
  for (int table = 0; table < 2; ++table) {
    std::printf(table == 0 ? "\nspan / held-out error %% (NSECR/RFAC; r = NSECR about sqrt(NP)/2)\n"
                           : "\nNBAND / fit seconds\n");
    std::printf("%-8s %5s %-6s", "layout", "NP", "field");
    for (const Setting& st : kSummary) std::printf(" %15s", st.label);
    std::printf("\n");
    for (std::size_t k = 0; k < sets.size(); ++k) {
      const DataSet& ds = sets[k];
      std::printf("%-8s %5zu %-6s", ds.layout.c_str(), ds.fit.size(), ds.field.c_str());
      for (const Setting& st : kSummary) {
        const int nsecr = st.nsecr < 0 ? half_root(ds) : st.nsecr;
        const Result* r = find(rows, static_cast<int>(k), nsecr, st.rfac);
        std::string cell = "-";
        if (r != nullptr && !r->ok) cell = "failed";
        if (r != nullptr && r->ok) {
          char buf[48];
          if (table == 0) {
            std::snprintf(buf, sizeof buf, "%s/%s", fixed(r->span, 2, 1).c_str(),
                          fixed(r->held, 2, 1).c_str());
          } else {
            std::snprintf(buf, sizeof buf, "%d/%.3f", r->nband, r->fit_s);
          }
          cell = buf;
        }
        std::printf(" %15s", cell.c_str());
      }
      std::printf("\n");
    }
  }
}

// The q-quantile (0 to 1) of v, the nearest rank; v is sorted here.
double quantile(std::vector<double>& v, double q) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(std::lround(q * static_cast<double>(v.size() - 1)))];
}

// How far each fit of the sweep goes beyond the data on the grids of a check through the
// point-value program, for sound fits and blown-up ones. A fit is sound when its held-out
// error is at most 1.25 times the best that any radius gave on its data set, blown-up when
// it is worse than the plain mean's and more than twice the best; the rest are left out.
void print_check(const std::vector<DataSet>& sets, const std::vector<Row>& rows, bool full) {
  std::vector<double> best(sets.size(), 1e300);
  for (const Row& w : rows) {
    if (w.r.evaluated) best[static_cast<std::size_t>(w.set)] = std::min(best[w.set], w.r.held);
  }
  struct Fit {
    std::string layout, field;
    int cls;  // 0 sound, 1 blown-up, 2 neither
    double b31, b61, b121, s30, s31, s61, s121;
    double far;  // the distance from the farther-out extreme's node to the nearest point, / s
  };
  std::vector<Fit> fits;
  if (full) {
    std::printf("\nlayout NP field NSECR RFAC held mean class beyond31 beyond61 beyond121\n");
  }
  for (const Row& w : rows) {
    if (!w.r.evaluated) continue;
    const DataSet& ds = sets[static_cast<std::size_t>(w.set)];
    const double range = ds.zmax - ds.zmin, b = best[static_cast<std::size_t>(w.set)];
    Fit f{ds.layout,
          ds.field,
          w.r.held <= 1.25 * b                        ? 0
          : w.r.held > ds.mean_err && w.r.held > 2 * b ? 1
                                                       : 2,
          beyond(ds, w.r.min31, w.r.max31),
          beyond(ds, w.r.min61, w.r.max61),
          beyond(ds, w.r.smin, w.r.smax),
          w.r.span30,
          (w.r.max31 - w.r.min31) / range,
          (w.r.max61 - w.r.min61) / range,
          w.r.span,
          0.0};
    const Pt& e = ds.zmin - w.r.min31 > w.r.max31 - ds.zmax ? w.r.lo31 : w.r.hi31;
    double d2 = 1e300;
    for (const Pt& p : ds.fit) d2 = std::min(d2, (p.x - e.x) * (p.x - e.x) + (p.y - e.y) * (p.y - e.y));
    f.far = std::sqrt(d2) / spacing(ds);
    if (full) {
      std::printf("%s %zu %s %d %.2f %.2f %.2f %s %s %s %s\n", ds.layout.c_str(), ds.fit.size(),
                  ds.field.c_str(), w.nsecr, w.rfac, w.r.held, ds.mean_err,
                  f.cls == 0 ? "sound" : f.cls == 1 ? "blown" : "-", fixed(f.b31, 1, 1).c_str(),
                  fixed(f.b61, 1, 1).c_str(), fixed(f.b121, 1, 1).c_str());
    }
    fits.push_back(f);
  }
  std::printf(
      "\nbeyond31: how far the surface on 31 x 31 nodes over the box goes beyond the data (the "
      "larger of the dip\nbelow the smallest value and the rise above the largest), %% of the "
      "data's range.\nsound: held-out error at most 1.25 x the best of its data set; blown-up: "
      "worse than the plain mean's\nand than 2 x the best\n");
  std::printf("%-6s %-8s %6s %8s %8s %8s %6s %8s %8s %8s\n", "field", "layout", "sound",
              "median", "90 %", "max", "blown", "min", "10 %", "median");
  std::vector<std::string> fields, layouts;
  for (const Fit& f : fits) {
    if (std::find(fields.begin(), fields.end(), f.field) == fields.end()) fields.push_back(f.field);
    if (std::find(layouts.begin(), layouts.end(), f.layout) == layouts.end()) {
      layouts.push_back(f.layout);
    }
  }
  std::vector<std::string> layouts_all = layouts;
  layouts_all.push_back("all");
  for (const std::string& field : fields) {
    for (const std::string& layout : layouts_all) {
      std::vector<double> sound, blown;
      for (const Fit& f : fits) {
        if (f.field != field || (layout != "all" && f.layout != layout)) continue;
        if (f.cls == 0) sound.push_back(f.b31);
        if (f.cls == 1) blown.push_back(f.b31);
      }
      std::printf("%-6s %-8s %6zu", field.c_str(), layout.c_str(), sound.size());
      if (sound.empty()) {
        std::printf(" %8s %8s %8s", "-", "-", "-");
      } else {
        for (double q : {0.5, 0.9, 1.0}) std::printf(" %8s", fixed(quantile(sound, q), 1, 8).c_str());
      }
      std::printf(" %6zu", blown.size());
      if (blown.empty()) {
        std::printf(" %8s %8s %8s", "-", "-", "-");
      } else {
        for (double q : {0.0, 0.1, 0.5}) std::printf(" %8s", fixed(quantile(blown, q), 1, 8).c_str());
      }
      std::printf("\n");
    }
  }
  std::printf("\nbeyond31 above T: sound fits flagged / blown-up fits missed\n%-6s", "field");
  constexpr double kT[] = {5, 10, 20, 50, 100};
  for (double t : kT) std::printf(" %11.0f", t);
  std::printf("\n");
  for (const std::string& field : fields) {
    std::printf("%-6s", field.c_str());
    for (double t : kT) {
      int ns = 0, nb = 0, flagged = 0, missed = 0;
      for (const Fit& f : fits) {
        if (f.field != field) continue;
        if (f.cls == 0) ++ns, flagged += f.b31 > t;
        if (f.cls == 1) ++nb, missed += f.b31 <= t;
      }
      char cell[48];
      std::snprintf(cell, sizeof cell, "%d/%d %d/%d", flagged, ns, missed, nb);
      std::printf(" %11s", cell);
    }
    std::printf("\n");
  }
  // Where the surface goes farthest beyond the data: near the points or in a gap.
  std::printf("\nfits beyond the data by more than 20 %% on 31 x 31: the distance from the node "
              "of the farther-out extreme\nto the nearest fitted point, in typical spacings s = "
              "sqrt(box area / NP)\n%-6s %-6s %6s %8s %8s %8s\n",
              "field", "class", "fits", "min", "median", "max");
  for (const std::string& field : fields) {
    for (int cls = 0; cls < 2; ++cls) {
      std::vector<double> far;
      for (const Fit& f : fits) {
        if (f.field == field && f.cls == cls && f.b31 > 20.0) far.push_back(f.far);
      }
      std::printf("%-6s %-6s %6zu", field.c_str(), cls == 0 ? "sound" : "blown", far.size());
      if (far.empty()) {
        std::printf(" %8s %8s %8s\n", "-", "-", "-");
      } else {
        for (double q : {0.0, 0.5, 1.0}) std::printf(" %8.2f", quantile(far, q));
        std::printf("\n");
      }
    }
  }
  // The grid of the check: what a coarser grid misses of the overshoot on 121 x 121 nodes.
  std::vector<double> r31, r61;
  int over2 = 0, seen30 = 0, seen31 = 0, seen61 = 0;
  for (const Fit& f : fits) {
    if (f.b121 > 5.0) {
      r31.push_back(f.b31 / f.b121);
      r61.push_back(f.b61 / f.b121);
    }
    if (f.s121 > 2.0) {
      ++over2;
      seen30 += f.s30 > 2.0;
      seen31 += f.s31 > 2.0;
      seen61 += f.s61 > 2.0;
    }
  }
  std::printf("\nthe check's grid against 121 x 121 nodes, over all %zu fits:\n", fits.size());
  if (!r31.empty()) {
    std::printf(
        "  %zu fits beyond the data by more than 5 %% on 121 x 121: the part of it seen on 31 x "
        "31 nodes\n  (10 %% / median) %.2f / %.2f, on 61 x 61 nodes %.2f / %.2f\n",
        r31.size(), quantile(r31, 0.1), quantile(r31, 0.5), quantile(r61, 0.1),
        quantile(r61, 0.5));
  }
  std::printf("  %d fits with span above 2 on 121 x 121: above 2 also on 30 x 30 %d, 31 x 31 %d, "
              "61 x 61 %d\n",
              over2, seen30, seen31, seen61);
}

// Close pairs: for each pair distance, the fit of the pairs as they are against the fit
// with each pair merged, at the diagonal and with the automatic radius.
void close_study(const std::vector<std::string>& fields, std::vector<int> sizes) {
  if (sizes.empty()) sizes = {300, 1200};
  std::printf(
      "close pairs: sites scattered evenly, every second one with a partner at d; s = sqrt(box "
      "area / NP)\nheld-out error %% of the range: pairs as they are / each pair merged / "
      "the plain mean; beyond31: how far the surface on 31 x 31 nodes goes beyond the data, "
      "%% of the range\n");
  std::printf("%-6s %5s %8s %8s %7s %17s %7s %17s %13s\n", "field", "NP", "d/s", "d/diag",
              "NSECR", "held pairs/merged", "mean", "beyond31 p/m", "span p/m");
  for (const std::string& field : fields) {
    for (int sites : sizes) {
      for (double frac : {0.001, 0.003, 0.01, 0.03, 0.1, 0.2, 0.3, 0.5, 1.0}) {
        const auto [raw, merged] = generate_pairs(field, sites, frac);
        const double s = spacing(raw), diag = std::hypot(raw.xmax - raw.xmin, raw.ymax - raw.ymin);
        const double d = frac * std::sqrt(kW * kH / static_cast<double>(raw.fit.size()));
        for (int nsecr : {0, half_root(raw)}) {
          write_data(raw);
          const Result a = run_fit(raw, nsecr, 1.0);
          write_data(merged);
          const Result b = run_fit(merged, nsecr, 1.0);
          auto pair_of = [](const Result& x, const Result& y, auto value, int dec) {
            auto one = [&](const Result& r) {
              return r.evaluated ? fixed(value(r), dec, 1) : std::string("failed");
            };
            return one(x) + "/" + one(y);
          };
          std::printf("%-6s %5zu %8.4f %8.5f %7d %17s %7.2f %17s %13s\n", field.c_str(),
                      raw.fit.size(), d / s, d / diag, nsecr,
                      pair_of(a, b, [](const Result& r) { return r.held; }, 2).c_str(),
                      raw.mean_err,
                      pair_of(a, b, [&](const Result& r) { return beyond(raw, r.min31, r.max31); },
                              1)
                          .c_str(),
                      pair_of(a, b, [](const Result& r) { return r.span; }, 2).c_str());
          std::fflush(stdout);
        }
      }
      std::printf("\n");
    }
  }
}

// What a larger RFAC does at the diagonal (NSECR 0): the largest change of the surface
// from RFAC 1, in % of the data's range, on 121 x 121 nodes over the box, by the nodes'
// distance to the nearest fitted point in typical spacings s.
void rfac_study(const std::vector<std::string>& layouts, const std::vector<std::string>& fields,
                std::vector<int> sizes) {
  if (sizes.empty()) sizes = {500, 2000};
  constexpr int G = 121;
  constexpr double kBin[] = {0.5, 1.0, 2.0, 4.0};  // upper bounds; the last bin has none
  constexpr int kBins = 5;
  std::printf(
      "largest change of the surface from RFAC 1 (NSECR 0), %% of the data's range, by the "
      "node's distance to the nearest fitted point (s = sqrt(box area / NP));\nheld: held-out "
      "error %%; nodes: how many of the %d x %d nodes lie in each band\n",
      G, G);
  std::printf("%-8s %5s %-6s %5s %7s %9s %9s %9s %9s %9s\n", "layout", "NP", "field", "RFAC",
              "held", "<0.5s", "0.5-1s", "1-2s", "2-4s", ">=4s");
  constexpr double kFactors[] = {2.0, 5.0, 20.0, 100.0};
  constexpr int kF = 4;
  // Over all data sets of a field: the largest change in each band, and of the held-out error.
  std::vector<std::array<std::array<double, kBins>, kF>> most_all(fields.size());
  std::vector<std::array<double, kF>> held_all(fields.size());
  for (auto& m : most_all) {
    for (auto& row : m) row.fill(-1.0);
  }
  for (auto& h : held_all) h.fill(0.0);
  for (const std::string& layout : layouts) {
    for (int n : sizes) {
      for (const std::string& field : fields) {
        const DataSet ds = generate(layout, field, n);
        write_data(ds);
        const Box b = measured_box(ds);
        const double s = spacing(ds), range = ds.zmax - ds.zmin;
        std::vector<int> bin(G * G);
        int count[kBins] = {};
        for (int r = 0; r < G; ++r) {
          for (int c = 0; c < G; ++c) {
            const double x = b.x0 + (b.x1 - b.x0) * c / (G - 1);
            const double y = b.y0 + (b.y1 - b.y0) * r / (G - 1);
            double d2 = 1e300;
            for (const Pt& p : ds.fit) d2 = std::min(d2, (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y));
            int k = 0;
            while (k < kBins - 1 && std::sqrt(d2) >= kBin[k] * s) ++k;
            bin[static_cast<std::size_t>(r * G + c)] = k;
            ++count[k];
          }
        }
        auto grid_of = [&](std::vector<double>& z) {
          return [&z, &b](const Surface& at) {
            z.resize(G * G);
            for (int r = 0; r < G; ++r) {
              for (int c = 0; c < G; ++c) {
                z[static_cast<std::size_t>(r * G + c)] =
                    at(b.x0 + (b.x1 - b.x0) * c / (G - 1), b.y0 + (b.y1 - b.y0) * r / (G - 1));
              }
            }
          };
        };
        std::vector<double> base;
        const Result r1 = run_fit(ds, 0, 1.0, true, grid_of(base));
        std::printf("%-8s %5zu %-6s %5s %7s", ds.layout.c_str(), ds.fit.size(), ds.field.c_str(),
                    "nodes", "");
        for (int k = 0; k < kBins; ++k) std::printf(" %9d", count[k]);
        std::printf("\n%-8s %5s %-6s %5.0f %7.2f\n", "", "", "", 1.0, r1.held);
        const std::size_t fi = static_cast<std::size_t>(&field - fields.data());
        for (int j = 0; j < kF; ++j) {
          const double f = kFactors[j];
          std::vector<double> z;
          const Result rf = run_fit(ds, 0, f, true, grid_of(z));
          std::printf("%-8s %5s %-6s %5.0f %7.2f", "", "", "", f, rf.held);
          if (!r1.evaluated || !rf.evaluated) {
            std::printf(" failed\n");
            continue;
          }
          double most[kBins] = {};
          for (std::size_t i = 0; i < z.size(); ++i) {
            most[bin[i]] = std::max(most[bin[i]], std::fabs(z[i] - base[i]) / range * 100.0);
          }
          for (int k = 0; k < kBins; ++k) {
            std::printf(" %9s", count[k] > 0 ? fixed(most[k], 2, 9).c_str() : "-");
            if (count[k] > 0) most_all[fi][j][k] = std::max(most_all[fi][j][k], most[k]);
          }
          held_all[fi][j] = std::max(held_all[fi][j], std::fabs(rf.held - r1.held));
          std::printf("\n");
          std::fflush(stdout);
        }
      }
    }
  }
  std::printf("\nover all layouts and sizes: the largest change from RFAC 1, %% of the range, and "
              "the largest change of the held-out error, in points of %%\n");
  std::printf("%-6s %5s %9s %9s %9s %9s %9s %9s\n", "field", "RFAC", "<0.5s", "0.5-1s", "1-2s",
              "2-4s", ">=4s", "held");
  for (std::size_t fi = 0; fi < fields.size(); ++fi) {
    for (int j = 0; j < kF; ++j) {
      std::printf("%-6s %5.0f", fields[fi].c_str(), kFactors[j]);
      for (int k = 0; k < kBins; ++k) {
        const double m = most_all[fi][j][k];
        std::printf(" %9s", m < 0.0 ? "-" : fixed(m, 2, 9).c_str());
      }
      std::printf(" %9.2f\n", held_all[fi][j]);
    }
  }
}

int main(int argc, char** argv) {
  bool quick = false, cost = false, full = false, check = false, close = false, rfac = false;
  std::vector<std::string> layouts, fields;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "quick") {
      quick = true;
    } else if (a == "cost") {
      cost = true;
    } else if (a == "close") {
      close = true;
    } else if (a == "rfac") {
      rfac = true;
    } else if (a == "check") {
      check = true;
    } else if (a == "full") {
      full = true;
    } else if (a == "uniform" || a == "cluster" || a == "traverse" || a == "ellipse") {
      layouts.push_back(a);
    } else if (a == "smooth" || a == "rough" || a == "noisy") {
      fields.push_back(a);
    } else if (std::atoi(a.c_str()) > 0) {
      sizes.push_back(std::atoi(a.c_str()));
    } else {
      std::fprintf(stderr, "radius_study: unknown argument %s\n", a.c_str());
      return 1;
    }
  }
  if (layouts.empty()) {
    layouts = {"uniform", "cluster", "traverse"};
    // Empty corners are where a larger RFAC moves the surface most.
    if (rfac) layouts.push_back("ellipse");
  }
  if (fields.empty()) fields = {"smooth", "rough", "noisy"};

  // Radius by factor (NSECR 0): RFAC times the diagonal of the points' box.
  const std::vector<double> factors =
      quick ? std::vector<double>{0.05, 0.2, 0.5, 1.0, 2.0}
            : std::vector<double>{0.02, 0.05, 0.1, 0.2, 0.35, 0.5, 0.75, 1.0, 1.5, 2.0};
  // Automatic radius: RFAC times the diagonal of one coarse cell.
  const std::vector<double> cell_factors =
      quick ? std::vector<double>{1.0, 1.5, 2.0} : std::vector<double>{1.0, 1.5, 2.0, 3.0};

  if (sizes.empty() && !cost && !close && !rfac) {
    sizes = quick ? std::vector<int>{100, 500} : std::vector<int>{100, 500, 2000};
  }
  std::string dir = (std::filesystem::temp_directory_path() / "radius_study_XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0) {
    std::perror("radius_study: temporary directory");
    return 1;
  }
  UNITS.CONSOLE.bind_stdout();
  const auto start = Clock::now();
  if (close) {
    close_study(fields, sizes);
  } else if (rfac) {
    rfac_study(layouts, fields, sizes);
  } else if (cost) {
    // The fit alone on larger uniform sets: the radius by factor and the automatic one.
    if (sizes.empty() || quick) sizes = {2000, 5000};
    print_header();
    for (int n : sizes) {
      const DataSet ds = generate("uniform", "smooth", n);
      write_data(ds);
      for (double f : {0.05, 0.1, 0.25, 0.5, 1.0}) print_row(ds, 0, f, run_fit(ds, 0, f, false));
      const int c = half_root(ds);
      for (double f : {1.0, 2.0, 4.0}) print_row(ds, c, f, run_fit(ds, c, f, false));
      std::printf("\n");
    }
  } else {
    if (full) print_header();
    std::vector<DataSet> sets;
    std::vector<Row> rows;
    for (const std::string& layout : layouts) {
      for (int n : sizes) {
        for (const std::string& field : fields) {
          sets.push_back(generate(layout, field, n));
          const DataSet& ds = sets.back();
          const int set = static_cast<int>(sets.size()) - 1;
          write_data(ds);
          auto one = [&](int nsecr, double rfac) {
            rows.push_back({set, nsecr, rfac, run_fit(ds, nsecr, rfac)});
            if (full) print_row(ds, nsecr, rfac, rows.back().r);
          };
          for (double f : factors) one(0, f);
          std::vector<int> cells =
              quick ? std::vector<int>{2, half_root(ds)} : std::vector<int>{2, 4, half_root(ds)};
          std::sort(cells.begin(), cells.end());
          cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
          for (int c : cells) {
            for (double f : cell_factors) one(c, f);
          }
          if (full) std::printf("\n");
        }
      }
    }
    print_summary(sets, rows);
    if (check) print_check(sets, rows, full);
    show_save_file();
  }
  std::printf("\nstudy time %.1f s\n",
              std::chrono::duration<double>(Clock::now() - start).count());
  reset_areas();
  if (chdir("/") == 0) std::filesystem::remove_all(dir);
  return 0;
}
