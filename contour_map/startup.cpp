#include "contour_map/startup.hpp"

#include <sys/stat.h>

#include <cmath>
#include <string>
#include <string_view>

#include "common/areas.hpp"
#include "common/capacities.hpp"
#include "common/detmath.hpp"
#include "common/failure.hpp"
#include "common/records.hpp"
#include "common/run_files.hpp"

namespace contour_map {

using namespace common;

namespace {

// The reads of parameter records 1 to 16 as the run makes them, registering the files
// that they name and that the run will use; `scratch` is raised when the run will solve
// through the scratch file.
void LOOK_AHEAD(TextFile& par, bool sheets, bool& scratch) {
  Text datfile, unused, savefile;
  float angle = 0, scale = 0, subden = 0, rfac = 0, wxt = 0, wyt = 0, xorg = 0, yorg = 0;
  int iorg = 0, igrid = 0, imarg = 1, isave = 0, nsecr = 0, inx0 = 0, iny0 = 0, nsect = 0;
  READ(par, datfile);
  REGISTER_FILE("the data file", datfile.view(), FILE_INPUT);
  READ(par, unused);
  READ(par, angle, iorg, igrid);
  READ(par, scale, subden);
  READ(par, imarg);
  READ(par, isave);
  READ(par, savefile);
  if (igrid != 0) {
    if (isave == 1) {
      REGISTER_FILE("the save file", savefile.view(), FILE_INPUT);
    } else {
      REGISTER_FILE("the scratch file", "FN2", FILE_OUTPUT);
      scratch = true;
      if (isave == 0 && sheets) REGISTER_FILE("the save file", savefile.view(), FILE_OUTPUT);
    }
  }
  if (!sheets) return;
  if (igrid != 0 && isave == 1) {
    ListRead(par).end();
    ListRead(par).end();
  } else {
    if (igrid != 0 && isave != 0) ListRead(par).end();
    READ(par, nsecr);
    READ(par, rfac);
    if (igrid != 0 && nsecr < 0) READ(par, rfac);
  }
  READ(par, wxt, wyt);
  READ(par, xorg, yorg);
  READ(par, inx0, iny0);
  READ(par, nsect);
  long nsht = static_cast<long>(inx0) * iny0;
  if (nsht < 1 || nsht > MAXSHT) return;  // the sheet layout refuses it in its turn
  static Array1<Text, MAXSHT> names;
  ListRead r(par);
  for (int k = 1; k <= nsht; ++k) r(names(k));
  r.end();
  for (int k = 1; k <= nsht; ++k) {
    REGISTER_FILE("sheet script " + std::to_string(k), names(k).view(), FILE_OUTPUT);
  }
}

// Set when the parameter file could not be read ahead (a FIFO, a pipe, a device, or no
// file yet): the run then learns only at the save-file switch whether it solves
// through the scratch file.
bool g_scratch_unknown = false;

}  // namespace

void REFUSE_EARLY_SCRATCH_CLASH(std::string_view role, std::string_view name) {
  if (!g_scratch_unknown || !SAME_FILE(name, "FN2")) return;
  throw Failure(ERR_SAME_FILE, std::string(role) + " is the same file as the scratch file \"FN2\"",
                std::string(name));
}

void PLAN_RUN_FILES(bool sheets) {
  REGISTER_FILE("the parameter file", TEXTS.PARFILE.view(), FILE_INPUT);
  // Opened and never written: it keeps what it holds.
  REGISTER_FILE("the kept file", "CHEKPF.DAT", FILE_INPUT);
  if (sheets) {
    REGISTER_FILE("the drawn-point list", "PLOT.DAT", FILE_OUTPUT);
  } else {
    REGISTER_FILE("the query-point file", "datain.dat", FILE_INPUT);
    REGISTER_FILE("the value file", "plot.dat", FILE_OUTPUT);
  }
  std::string name = TEXTS.PARFILE.trimmed();
  struct stat st;
  bool scratch = false;
  g_scratch_unknown = !(stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode));
  if (!g_scratch_unknown) {
    TextFile par;
    try {
      par.open(name, Access::READ);
      LOOK_AHEAD(par, sheets, scratch);
    } catch (const Failure&) {
      // The run's own reads meet this failure where they come to it.
    }
  }
  if (scratch) REFUSE_UNSAFE_SCRATCH("FN2");
  CHECK_FILES();
  if (sheets) REFUSE_EARLY_SCRATCH_CLASH("the drawn-point list", "PLOT.DAT");
  REFUSE_EARLY_SCRATCH_CLASH("the kept file", "CHEKPF.DAT");
}

void READ_DATA_FILE_NAME() {
  Text unused;
  READ(UNITS.PAR, TEXTS.DATFILE);
  READ(UNITS.PAR, unused);
  REGISTER_FILE("the data file", TEXTS.DATFILE.view(), FILE_INPUT);
  CHECK_FILES();
}

float ANGLE_RADIANS(float ANGLE) {
  // The degree factor is a single-precision constant.
  return ANGLE * 0.0174533f;
}

void READ_ROTATION() {
  Rotation& r = ROTATION;
  READ(UNITS.PAR, r.ANGLE, MAPOPT.IORG, MAPOPT.IGRID);
  // Cosine and sine are stored single.
  float rad = ANGLE_RADIANS(r.ANGLE);
  r.COSA = common::det_cos(rad);
  r.SINA = common::det_sin(rad);
}

void COUNTING_PASS() {
  PointSet& p = POINTSET;
  READ(UNITS.DAT, TEXTS.TITLE);
  // A record that ends early (a slash, an empty value) leaves the identifier as the
  // previous record left it, so only an identifier read as 0 ends the points.
  int id = 0;
  int k = 0;
  for (;;) {
    ++k;
    READ(UNITS.DAT, id, p.X(k), p.Y(k), p.Z(k));
    RAWXY.XO(k) = p.X(k);
    RAWXY.YO(k) = p.Y(k);
    if (id == 0) break;
    if (k == MAXPT) {
      // The terminating record needs the slot after the last point.
      throw Failure(ERR_CAPACITY, "more than 39999 point records", UNITS.DAT.name(),
                    UNITS.DAT.record());
    }
  }
  p.NP = k - 1;
}

bool STORAGE_CHECK(int NP) {
  long L = MAXW - (2L * NP + 1);
  if (L < NP + static_cast<long>(MAXG) * MAXG || L < 3L * NP + 2) {
    ListWrite(UNITS.CONSOLE)("STORAGE NOT ENOUGH").end();
    return false;
  }
  return true;
}

WorkSplit SPLIT_WORK(int NP) {
  WorkSplit w;
  // IDP also carries the terminating record's identifier in slot NP + 1, the first
  // word of IPERM.
  w.IDP = View1<std::int32_t>(WORK.I.at(1), NP + 1);
  w.IPERM = View1<std::int32_t>(WORK.I.at(NP + 1), NP);
  long first = 2L * NP + 1;
  w.S = GridView<float>(WORK.F.at(static_cast<int>(first)), MAXG, MAXW - first + 1);
  return w;
}

}  // namespace contour_map
