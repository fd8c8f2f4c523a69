#include "point_values/point_values_main.hpp"

#include <algorithm>
#include <cstdio>

#include "common/areas.hpp"
#include "common/failure.hpp"
#include "common/records.hpp"
#include "common/run_files.hpp"
#include "contour_map/startup.hpp"
#include "point_values/point_values_driver.hpp"

namespace point_values {

using namespace common;

namespace {

// Points sorted by position (index breaking ties) and, for each point, the next later
// point at the same position (0 for none).
Array1<int, MAXPT> BYPOS;
Array1<int, MAXPT> NEXTSAME;

// Whether the last duplicate check listed anything in "WRONG.DAT".
bool LISTED = false;

void write_point(TextFile& f, const char* label, int I) {
  const PointSet& p = POINTSET;
  ListWrite{f}(label)(I)(p.X(I))(p.Y(I))(p.Z(I)).end();
}

}  // namespace

void CHECK_DUPLICATES(Array1<float, MAXPT>& X, int& NP) {
  LISTED = false;
  if (NP < 2) return;
  const Array1<float, MAXPT>& Y = POINTSET.Y;
  // Sorting by position finds the pairs in N log N; the report still lists them for
  // each I in file order with its later points J in increasing order.
  for (int k = 1; k <= NP; ++k) {
    BYPOS(k) = k;
    NEXTSAME(k) = 0;
  }
  std::sort(BYPOS.at(1), BYPOS.at(NP + 1), [&](int a, int b) {
    if (X(a) != X(b)) return X(a) < X(b);
    if (Y(a) != Y(b)) return Y(a) < Y(b);
    return a < b;
  });
  for (int k = 1; k < NP; ++k) {
    int a = BYPOS(k), b = BYPOS(k + 1);
    if (X(a) == X(b) && Y(a) == Y(b)) NEXTSAME(a) = b;
  }
  int IBAD = 0;
  for (int I = 1; I <= NP - 1; ++I) {
    int IBADI = 0;
    for (int J = NEXTSAME(I); J != 0; J = NEXTSAME(J)) {
      if (IBAD == 0) {
        REGISTER_FILE("the duplicate report", "WRONG.DAT", FILE_OUTPUT);
        CHECK_FILES();
        contour_map::REFUSE_EARLY_SCRATCH_CLASH("the duplicate report", "WRONG.DAT");
        ListWrite{UNITS.CONSOLE}("WRONG DATA:").end();
        UNITS.WRONG.open("WRONG.DAT", Access::WRITE);
        ListWrite{UNITS.WRONG}("WRONG DATA:").end();
        IBAD = 1;
      }
      if (IBADI == 0) {
        write_point(UNITS.WRONG, "I,XI,YI,U1=", I);
        IBADI = 1;
      }
      write_point(UNITS.WRONG, "J,XJ,YJ,UJ=", J);
    }
  }
  LISTED = IBAD == 1;
  if (IBAD == 1) PAUSE();
}

void PAUSE() {
  ListWrite{UNITS.CONSOLE}("Duplicate points are listed in WRONG.DAT; press Enter to go on.")
      .end();
  // One line of standard input, whatever it holds; nothing is interpreted. At the end
  // of standard input, or when it cannot be read, the run goes on at once, and so it does
  // after MAXREC characters without a line end (standard input that never ends a line).
  long taken = 0;
  int c;
  while (taken <= MAXREC && (c = std::getchar()) != EOF && c != '\n') ++taken;
}

void POINT_VALUES_MAIN() {
  UNITS.CONSOLE.bind_stdout();
  TEXTS.PARFILE.set("VELDA.PAR");
  contour_map::PLAN_RUN_FILES(false);
  UNITS.PAR.open(TEXTS.PARFILE.view(), Access::READ);
  contour_map::READ_DATA_FILE_NAME();
  UNITS.CHEKPF.open("CHEKPF.DAT", Access::OPEN_ONLY);
  UNITS.DAT.open(TEXTS.DATFILE.view(), Access::READ);
  contour_map::READ_ROTATION();
  contour_map::COUNTING_PASS();
  UNITS.DAT.rewind();
  CHECK_DUPLICATES(POINTSET.X, POINTSET.NP);
  READ(UNITS.DAT, TEXTS.TITLE);
  int NP = POINTSET.NP;
  if (!contour_map::STORAGE_CHECK(NP)) return;
  contour_map::WorkSplit w = contour_map::SPLIT_WORK(NP);
  int maxg = MAXG;
  int N4 = 0;
  try {
    POINT_VALUES_DRIVER(NP, w.S, w.IDP, w.IPERM, maxg, N4, TEXTS.TITLE);
  } catch (const Failure& e) {
    // A singular system comes nearly always from points at one position: say where the
    // check has listed them, or that it found none.
    if (e.number() != ERR_SINGULAR) throw;
    throw Failure(ERR_SINGULAR,
                  e.detail() + (LISTED ? "; duplicate points are the usual cause: they are "
                                         "listed in \"WRONG.DAT\""
                                       : "; duplicate points are the usual cause, but there "
                                         "are none: look for points very close together"),
                  e.file(), e.record());
  }
  UNITS.FN2.close(false);
}

}  // namespace point_values
