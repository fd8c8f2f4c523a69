// Reader of the sheet scripts that CONTOUR_MAP writes: records of AutoCAD commands
// ("REGEN", "BLIPMODE OFF", "LAYER", "COLOR", "LINE", "TRACE", "TEXT"), each ended by
// CR LF (a bare LF is taken as well). The reader hands every polyline and text, with the
// layer, colour and trace width in force, to a sink. A record it cannot read ends the
// reading with a Failure naming the file and the record.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace viewer {

// Characters of one record, its line end not counted. The longest record a script holds
// is a text's, 80 characters; anything longer is no sheet script.
constexpr int MAXVREC = 256;
// Characters of a layer name and of one text (a title of 80 takes two records).
constexpr int MAXLAYER = 31;
constexpr int MAXTEXT = 240;
// Colour before any "COLOR" record: the layers' own colour, as "COLOR BYLAYER" says.
constexpr int BYLAYER = 256;

// What a polyline or a text is drawn with.
struct Pen {
  char layer[MAXLAYER + 1] = "0";
  int colour = BYLAYER;
  double width = 0.0;  // trace width in drawing units; 0 for "LINE"
};

// Receives what a script draws, in script order. Coordinates are the script's own
// (absolute drawing units of its sheet).
class ScriptSink {
 public:
  virtual ~ScriptSink() = default;
  // A polyline: its first point, then every further point (the closing record's too),
  // then its end.
  virtual void begin_line(const Pen& pen, double x, double y) = 0;
  virtual void line_point(double x, double y) = 0;
  virtual void end_line() = 0;
  // A text command: insertion point, height, rotation in degrees, and its characters
  // with the trailing blanks removed.
  virtual void text(const Pen& pen, double x, double y, double height, double rotation,
                    std::string_view chars) = 0;
};

// Reads the whole script from `f` (named `name` in messages) into `sink`. Throws
// common::Failure: ERR_READ for a failed read, ERR_EOF for a script that ends inside a
// command, ERR_VALUE for a record that is not one the scripts hold (the record's number
// and text in the message).
void read_script(std::FILE* f, const std::string& name, ScriptSink& sink);

}  // namespace viewer
