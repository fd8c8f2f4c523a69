// A map of one or more sheet scripts as one SVG picture. The sheets are placed as they
// lie in the map: the scripts are taken in the order of the sheet names in VELDA.PAR
// (bottom row first, each row from the left), `columns` to a row, and each sheet is
// shifted so that its frame meets its neighbours' frames. A sheet's frame is found in
// its script: the frame is the first thing a sheet draws, from its lower left corner,
// so the first polyline starts at that corner, and the frame's width and height are how
// far the lines of that polyline's layer reach along the corner's horizontal and
// vertical.
//
// Two passes: the first reads every script (refusing one it cannot read before the
// output is touched), measures it and finds its frame; the second reads them again and
// writes the picture. Nothing of a script is kept in memory.
#pragma once

#include <cstdio>
#include <string>

#include "common/fixed_array.hpp"
#include "viewer/sheet_script.hpp"

namespace viewer {

// Scripts drawn into one picture: the programs' own limit of sheets in a map.
constexpr int MAXSHEETS = 54;
// Picture size in pixels along its longer side; a "LINE" is drawn one pixel wide.
constexpr double PICTURE_PIXELS = 1200.0;

struct Box {
  double xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  bool empty = true;
  void add(double x, double y);
};

struct SheetFigures {
  long lines = 0;         // polylines ("LINE" and "TRACE" commands)
  long texts = 0;         // "TEXT" commands
  Box box;                // everything drawn, in the script's coordinates
  bool framed = false;    // a frame was found
  double frame_w = 0, frame_h = 0;
  double dx = 0, dy = 0;  // shift of the sheet in the picture's drawing units
  double widest = 0;      // widest trace
};

struct MapFigures {
  int sheets = 0;
  int columns = 0;
  common::Array1<SheetFigures, MAXSHEETS> sheet;
  Box box;  // the whole picture, shifts and margin included, in drawing units
  long lines = 0, texts = 0;
};

// First pass: reads and measures the scripts `names`(1..count) and places them,
// `columns` to a row (0: all in one row). Throws common::Failure for a script that cannot
// be opened or read, ERR_CAPACITY for more than MAXSHEETS scripts, ERR_LAYOUT when
// several sheets are to be placed and one of them has no frame.
void measure_map(const std::string* names, int count, int columns, MapFigures& map);

// Second pass: writes the picture of the measured scripts to `out` (named `out_name` in
// messages), records ended by LF. Throws common::Failure (ERR_WRITE) when a write fails.
void write_svg(const std::string* names, const MapFigures& map, std::FILE* out,
               const std::string& out_name);

// The RGB colour, as 0xRRGGBB, that a colour number of the scripts is drawn in.
unsigned colour_rgb(int colour);

// `text` for an XML attribute or element: markup characters as entities, bytes from 0x80
// as the Latin-1 characters of those codes, control characters as "?".
std::string xml_text(std::string_view text);

}  // namespace viewer
