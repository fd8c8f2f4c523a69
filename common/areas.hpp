// The shared areas of both programs: one struct per area, one instance each, zero at
// start and alive for the whole run. reset_areas() brings them back to zero for tests.
// The largest (those declared as references) are mapped at start instead of lying in
// the static data (common/mapped_area.hpp).
#pragma once

#include <cstdint>

#include "common/capacities.hpp"
#include "common/files.hpp"
#include "common/fixed_array.hpp"
#include "common/text.hpp"

namespace common {

struct PointSet {
  Array1<float, MAXPT> X, Y, Z;
  Array1<double, MAXPT> DA;
  int NP = 0;
  float ZMEAN = 0.0f;
};

struct Radius {
  float RS2 = 0.0f;
  float RS = 0.0f;
};

struct FaultSet {
  Array0<int, MAXNF + 1> NVC;  // cumulative vertex counts, NVC(0) = 0
  Array1<float, MAXFV> XF, YF;
  int NF = 0;
  Array1<int, MAXNF + 1> IFA, IFB;
};

struct FaultWeights {
  Array0<float, MAXNF + 2> FW;  // indices 0 .. 100
};

struct RawXY {
  Array1<float, MAXPT> XO, YO;
  Array1<float, MAXFV> XFO, YFO;
};

struct BoundSet {
  Array1<float, MAXBV> YB, XB;
  Array1<int, MAXNB> NBP;
  int NB = 0;
};

// Scratch of the boundary-line reader and its resampling.
struct BoundScratch {
  Array1<float, MAXBV> XT, YT, SARC;
  Array1<float, 100> TPOS, XBB, YBB;
  int ICLOSE = 0;
};

struct Rotation {
  float ANGLE = 0.0f;
  float COSA = 0.0f;
  float SINA = 0.0f;
};

struct MapOpt {
  int IORG = 0;
  int IGRID = 0;
};

struct Origin {
  float X0 = 0.0f;
  float Y0 = 0.0f;
};

struct ScaleArea {
  float SCALE = 0.0f;
  int IMARG = 0;
};

struct Cells {
  Array2<int, MAXG, MAXG> IFLG;
  float DXS = 0.0f;
  float DYS = 0.0f;
};

struct FaultGap {
  Array1<float, MAXFV> XFS, YFS;
  float GAP = 0.0f;
  int IGAPPEN = 0;
  float JUMPF = 0.0f;
  float JUMPD = 0.0f;
  Array1<float, 100> DPREV, DCUR;
  float WLEVEL = 0.0f;
};

// State of the masked pen.
struct PlotMask {
  float XPREV = 0.0f;
  float YPREV = 0.0f;
  int LASTPM = 0;
};

// State of the sheet-script writer. LUSCR, the current script, is UNITS.SCRIPT.
struct ScriptWriter {
  float XPORG = 0.0f;  // plot origin in drawing units
  float YPORG = 0.0f;
  int LASTPEN = 0;     // 2 = a polyline is open
  float XSTART = 0.0f;  // absolute start point of the next polyline
  float YSTART = 0.0f;
  float XLAST = 0.0f;   // absolute point of the last draw
  float YLAST = 0.0f;
  int IWIDTH = 0;       // trace width in hundredths; 0 = "LINE " polylines
  float WIDTH = 0.0f;   // IWIDTH / 100
};

// The colour table of the parameter file; all zero (colours off) until it is read.
struct ColourTable {
  int USECOL = 0;
  int ICOLD = 0, IWIDD = 0;  // normal pen
  int ICOLZ = 0, IWIDZ = 0;  // zero contour
  int ICOLP = 0, IWIDP = 0;  // positive contours
  int ICOLM = 0, IWIDM = 0;  // negative contours
  float CINTX = 0.0f;        // index-contour interval
  int ICOLI = 0, IWIDI = 0;  // index contours
  int ICOLB = 0, IWIDB = 0;  // boundary lines and the grid-area frame
  int ICOLF = 0, IWIDF = 0;  // faults
};

// Scratch of FAULT_PATH: one penalty per separating fault.
struct FaultPen {
  Array1<float, 100> FPEN;
};

// The points in buckets of a uniform grid, for the surface evaluation: built by
// surface::INDEX_POINTS for the points, NP and RS as they stand (surface/surface_eval.hpp
// says when it must be rebuilt). Buckets are numbered by row from the bottom, then by
// column from the left: bucket (r, c), r from 0 and c from 0, is number r * NBX + c + 1; the
// number after the last holds the points without a finite position.
struct PointIndex {
  int VALID = 0;          // 1 while built; 0 before the first build and once found stale
  int NPI = 0;            // NP at the build
  float RSI = 0.0f;       // RS at the build
  int NBX = 0, NBY = 0;   // buckets along x and along y
  double XLO = 0.0;       // lower left corner of bucket 1
  double YLO = 0.0;
  double H = 0.0;         // side of a bucket
  // Bucket b holds LIST(FIRST(b)) .. LIST(FIRST(b + 1) - 1), in increasing point number.
  Array1<int, MAXBK + 2> FIRST;
  Array1<int, MAXPT> LIST;
  Array1<float, MAXPT> XL, YL;  // X, Y of LIST(k) at the build
  // Points whose position every evaluation compares with the one they had at the build.
  static constexpr int NKS = 10;
  Array1<int, NKS> KS;
  Array1<float, NKS> XKS, YKS;
  int NEXTCHECK = 0;  // where the next partial check of debug builds starts (from 0)
  // Scratch of one evaluation: one bit per point to visit (bit i - 1 for point i), and
  // one bit per non-zero word of MARK.
  Array0<std::uint64_t, MAXPT / 64 + 1> MARK;
  Array0<std::uint64_t, MAXPT / 4096 + 1> MARKW;
};

// The boundary edges in buckets, for the boundary geometry: built by
// drawing::INDEX_BOUNDARY for BOUNDSET as it stands (drawing/boundary_geometry.hpp says
// when it must be rebuilt), for the queries within a window (the whole plane, or a
// sheet's area with a margin). An edge is named by the position, from 0, of its first
// vertex in XB, YB, so that edge numbers grow in storage order.
//
// The parity test: vertical strips, numbered from the left, each cut into rows from the
// bottom. A strip's first bucket lists the edges with an end in the strip; each row's
// bucket lists the edges spanning the strip that pass through the row, and counts in
// CBASE those spanning the strip wholly above the row. The segment tests: a uniform grid
// of cells, numbered by row from the bottom, then by column from the left, each listing
// every edge that passes through it. Both are counted lists: bucket b holds
// LIST(FIRST(b)) .. LIST(FIRST(b + 1) - 1), in increasing edge number.
constexpr int MAXBS = MAXBV / 4;             // buckets of each kind
constexpr int MAXBE = MAXBV + MAXBV / 2;     // entries of each list
constexpr int MAXSTRIP = MAXBS / 4;          // strips of the parity test
struct BoundIndex {
  int VALID = 0;  // 1 while built; 0 before the first build, once dropped or found stale
  int NE = 0;     // edges in the lines (what a walk visits)
  int NBI = 0;    // NB, NBP(1) and NBP(NB) at the build
  int NBP1 = 0, NBPN = 0;
  // Vertices that every query compares with the positions they had at the build.
  static constexpr int NKS = 10;
  Array1<int, NKS> KS;
  Array1<float, NKS> XKS, YKS;
  // The window of the queries the index answers (infinite sides when unbounded); others
  // are walked.
  double WX0 = 0.0, WX1 = 0.0, WY0 = 0.0, WY1 = 0.0;
  // The x-extent of the edges that span an x, and the highest vertex: no point left of
  // PXLO, right of PXHI or above PYHI meets any edge.
  double PXLO = 0.0, PXHI = 0.0, PYHI = 0.0;
  // Strips: NS bands splitting SXLO .. SXHI evenly (SINV = NS / (SXHI - SXLO)); 0 when
  // no edge spans any x in the window. Strip s owns buckets SCELL(s) (its edges with an
  // end in it) to SCELL(s + 1) - 1 (its rows, splitting RYLO .. RYHI evenly).
  int NS = 0;
  int SNONE = 0;  // 1 when no edge can meet the vertical ray of a query of the window
  double SXLO = 0.0, SXHI = 0.0, SINV = 0.0, RYLO = 0.0, RYHI = 0.0;
  Array0<int, MAXSTRIP + 2> SCELL;
  Array0<int, MAXBS + 2> SFIRST;
  Array0<int, MAXBS + 2> CBASE;
  Array0<int, MAXBE> SLIST;
  // Cells: NCX by NCY rectangles of sides 1 / GINVX and 1 / GINVY from (GXLO, GYLO), the
  // last column and row reaching GXHI and GYHI; none (NCX 0) when no edge meets the window.
  int NCX = 0, NCY = 0;
  double GXLO = 0.0, GXHI = 0.0, GYLO = 0.0, GYHI = 0.0, GINVX = 0.0, GINVY = 0.0;
  Array0<int, MAXBS + 2> GFIRST;
  Array0<int, MAXBE> GLIST;
  // 1 when the edges wholly above the window were left out and their counts are taken
  // from the terms of the sheet's column (BoundBins below).
  int ATERMS = 0;
};

// Lists of the boundary edges for the windows of a grid of sheets, windows that differ
// only by a shift of the lines: made once by drawing::BIN_BOUNDARY_SHEETS in the frame
// the lines had then. Cell c = j * NX + i (column i, row j, from 0) lists in storage
// order the edges that can reach its window; with ABOVE, those lying wholly above the
// window are left out, and stand instead as terms of their column: the vertices where
// such edges begin or end a run over x, each with its weight for every row.
constexpr int MAXBCELL = MAXSHT;
constexpr int MAXBTERM = MAXBV / 2;  // terms of all columns
struct BoundBins {
  int VALID = 0;
  int NX = 0, NY = 0, ABOVE = 0;
  int NB = 0, NBP1 = 0, NBPN = 0;
  long NV = 0, NE = 0;
  // The vertices (from 0) holding the least and greatest x and y, and the ends of the
  // edges that span an x holding the least and greatest x (-1 when none spans one).
  int KXMIN = 0, KXMAX = 0, KYMIN = 0, KYMAX = 0;
  int KPXLO = 0, KPXHI = 0;
  Array0<int, MAXBCELL + 1> FIRST;  // cell c: LIST(FIRST(c)) .. LIST(FIRST(c + 1) - 1)
  Array0<int, MAXBCELL + 1> TFIRST; // column i: TV, TW(TFIRST(i)) .. (TFIRST(i + 1) - 1)
  Array0<int, MAXBE> LIST;
  // A term: vertex TV and, packed in TW, two weights and the rows they hold for.
  Array0<int, MAXBTERM> TV, TW;
  // The terms of the sheet indexed now, by strip: strip s holds SV(AFIRST(s)) ..
  // SV(AFIRST(s + 1) - 1), each 8 times the vertex plus its weight plus 2.
  Array0<int, MAXSTRIP + 2> AFIRST;
  Array0<int, MAXBTERM> SV;
  // Scratch of a build: the edges that can meet the ray of a query, and their first and
  // last strips.
  Array0<int, MAXBE / 2> EK, ES1, ES2;
};

// The work area of MAXW words. A word holds an integer or a real; the two kinds are
// kept in parallel arrays over the same word numbers so that no word is ever
// reinterpreted: IDP and IPERM use the integer words, the grid S and the ordering
// scratch XR, YR the real words.
struct Work {
  Array1<std::int32_t, MAXW> I;
  Array1<float, MAXW> F;
};

// The two solver row buffers.
struct SolverBuffers {
  Array1<double, MAXW> AW, BW;
};

// Copies of the points for the reordering into cell order and back.
struct Reorder {
  Array1<float, MAXPT> XS, YS, ZS;
  Array1<double, MAXPT> DAS;
  int NSECR0 = 0;
};

struct Texts {
  Text PARFILE, DATFILE, TITLE, SAVEFILE;
  Array1<Text, MAXSHT> SHEETNAME;
};

// The files of a run, each opened by the routine that first needs it.
struct Units {
  TextFile PLOTDAT;   // "PLOT.DAT"
  TextFile CHEKPF;    // "CHEKPF.DAT"
  TextFile PAR;       // "VELDA.PAR"
  TextFile DAT;       // the data file
  TextFile SAVE;      // the save file
  TextFile SCRIPT;    // the current sheet script
  TextFile WRONG;     // "WRONG.DAT"
  TextFile DATAIN;    // "datain.dat"
  TextFile PLOTOUT;   // "plot.dat"
  TextFile CONSOLE;   // standard output
  DirectFile FN2;     // the scratch file of the kernel system
};

// Every file of the run under its role (see common/run_files.hpp): the parameter file,
// the data file, the save file, the scratch file and the other fixed files, and the
// sheet scripts.
constexpr int MAXRF = 16 + MAXSHT;
struct RunFiles {
  Array1<Text, MAXRF> ROLE;  // what the file is to the run, in messages
  Array1<Text, MAXRF> NAME;  // its name as given
  Array1<int, MAXRF> USE;    // FILE_INPUT or FILE_OUTPUT
  int NRF = 0;
};

extern PointSet POINTSET;
extern Radius RADIUS;
extern FaultSet FAULTSET;
extern FaultWeights FWA;
extern RawXY RAWXY;
extern BoundSet& BOUNDSET;
extern BoundScratch& BSCRATCH;
extern Rotation ROTATION;
extern MapOpt MAPOPT;
extern Origin ORIGIN;
extern ScaleArea SCALEA;
extern Cells CELLS;
extern FaultGap FAULTGAP;
extern PlotMask PLOTMASK;
extern ScriptWriter SCRIPTW;
extern ColourTable COLTAB;
extern FaultPen FAULTPEN;
extern PointIndex PINDEX;
extern BoundIndex& BINDEX;
extern BoundBins& BBINS;
extern Work& WORK;
extern SolverBuffers& BUFFERS;
extern Reorder REORDER;
extern Texts TEXTS;
extern Units UNITS;
extern RunFiles RUNFILES;

// Closes every file (deleting "FN2") and brings every area back to zero.
void reset_areas();

// Closes every file still open at the end of a run; "FN2" is deleted. With `report`
// a failed close (data not written) throws; without, failures are passed over, except
// that a scratch file that cannot be deleted always throws (ERR_DELETE).
void close_all_files(bool report = false);

}  // namespace common
