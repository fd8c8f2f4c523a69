/*
 * Turns one or more sheet scripts into a single SVG picture in two passes. `measure_map` reads
 * each script through a `Measure` sink, which counts its elements, bounds them and finds its
 * frame. It then shifts each sheet into its row and column and sizes the whole picture.
 * `write_svg` must get that `MapFigures` and the same `names`: it reads each script again through
 * a `Draw` sink into the buffered `Out`, and fails if a sheet's counts differ from the first pass.
 * `ScriptFile` opens each script for each pass and closes it when the pass over that script ends.
 */
#include "viewer/svg_map.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "common/failure.hpp"

namespace viewer {

using common::Failure;

// The first point sets both corners; later points only widen them. For example, (3,4) then (1,9)
// gives xlo 1, xhi 3, ylo 4, yhi 9.
void Box::add(double x, double y) {
  if (empty) {
    xlo = xhi = x;
    ylo = yhi = y;
    empty = false;
    return;
  }
  xlo = std::min(xlo, x);
  xhi = std::max(xhi, x);
  ylo = std::min(ylo, y);
  yhi = std::max(yhi, y);
}

namespace {

// An estimate of a text's advance per character, in text heights, for the picture's
// bounds only (the browser sets the text in its own font).
constexpr double CHAR_WIDTH = 0.6;

class ScriptFile {
 public:
  // Each script is read twice, so it must be a regular file: a pipe would give its
  // records to the first reading only.
  explicit ScriptFile(const std::string& name) : f_(std::fopen(name.c_str(), "rb")) {
    if (f_ == nullptr) throw Failure(common::ERR_OPEN, std::strerror(errno), name);
    struct stat st {};
    // The constructor closes the file itself before throwing, because a destructor does not run
    // for an object whose constructor threw.
    if (fstat(fileno(f_), &st) != 0 || !S_ISREG(st.st_mode)) {
      std::fclose(f_);
      throw Failure(common::ERR_READ, "not a regular file (each script is read twice)", name);
    }
  }
  // Copies are refused so that no two objects close the same FILE.
  ScriptFile(const ScriptFile&) = delete;
  ScriptFile& operator=(const ScriptFile&) = delete;
  ~ScriptFile() { std::fclose(f_); }
  std::FILE* get() const { return f_; }

 private:
  std::FILE* f_;
};

// First pass over one script: counts, bounds and the frame.
class Measure : public ScriptSink {
 public:
  explicit Measure(SheetFigures& s) : s_(s) {}

  void begin_line(const Pen& pen, double x, double y) override {
    ++s_.lines;
    s_.widest = std::max(s_.widest, pen.width);
    // The script's first polyline is taken as the frame: its start is the corner, and its layer is
    // the frame layer.
    if (!started_) {
      started_ = true;
      cx_ = x;
      cy_ = y;
      std::memcpy(frame_layer_, pen.layer, sizeof frame_layer_);
    }
    // Every later polyline on the frame layer also counts towards the frame's width and height.
    on_frame_layer_ = std::strcmp(pen.layer, frame_layer_) == 0;
    px_ = x;
    py_ = y;
    s_.box.add(x, y);
  }
  void line_point(double x, double y) override {
    s_.box.add(x, y);
    if (on_frame_layer_) {
      // A piece of the frame's lower side or of its left side.
      if (py_ == cy_ && y == cy_) s_.frame_w = std::max({s_.frame_w, px_ - cx_, x - cx_});
      // Both ends must lie on the corner's vertical. Taking the larger of both ends covers pieces
      // drawn in either direction: with the corner at (10,5), a piece from (10,300) to (10,5)
      // gives frame_h 295.
      if (px_ == cx_ && x == cx_) s_.frame_h = std::max({s_.frame_h, py_ - cy_, y - cy_});
    }
    px_ = x;
    py_ = y;
  }
  void end_line() override {}
  void text(const Pen&, double x, double y, double height, double rotation,
            std::string_view chars) override {
    ++s_.texts;
    // The width is only an estimate: 10 characters of height 2.5 give 0.6 × 2.5 × 10 = 15 units.
    const double len = CHAR_WIDTH * height * static_cast<double>(chars.size());
    const double a = rotation * (3.14159265358979323846 / 180.0);
    // An unrotated text skips cos and sin, so its corners are exact.
    const double ca = rotation == 0.0 ? 1.0 : std::cos(a);
    const double sa = rotation == 0.0 ? 0.0 : std::sin(a);
    const double u[4] = {0.0, len, 0.0, len};
    const double v[4] = {0.0, 0.0, height, height};
    // Adds all four corners of the text's rectangle, turned about the insertion point.
    for (int k = 0; k < 4; ++k) s_.box.add(x + u[k] * ca - v[k] * sa, y + u[k] * sa + v[k] * ca);
  }

  // A frame needs a polyline and a positive reach along both sides.
  void finish() { s_.framed = started_ && s_.frame_w > 0.0 && s_.frame_h > 0.0; }

 private:
  SheetFigures& s_;
  bool started_ = false;
  bool on_frame_layer_ = false;
  char frame_layer_[MAXLAYER + 1] = {};
  double cx_ = 0, cy_ = 0;  // the frame's lower left corner
  double px_ = 0, py_ = 0;  // the previous point of the polyline
};

// Output through a fixed buffer; every failed write ends the run with ERR_WRITE.
class Out {
 public:
  Out(std::FILE* f, const std::string& name) : f_(f), name_(name) {}
  void put(std::string_view s) {
    // A string that does not fit in the space left first empties the buffer, which keeps the
    // output in order.
    if (s.size() > sizeof buf_ - n_) flush();
    // A string larger than the whole buffer goes straight to the file.
    if (s.size() > sizeof buf_) {
      write(s.data(), s.size());
      return;
    }
    std::memcpy(buf_ + n_, s.data(), s.size());
    n_ += s.size();
  }
  // A number in at most seven significant digits (the scripts hold six).
  void num(double v) {
    char b[40];
    // General format with precision 7 takes at most a few dozen characters, which fits in `b`.
    auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::general, 7);
    put(std::string_view(b, static_cast<size_t>(r.ptr - b)));
  }
  void flush() {
    write(buf_, n_);
    n_ = 0;
    // `fflush` passes on buffered bytes, so a write that fails there is still reported.
    if (std::fflush(f_) != 0) fail();
  }

 private:
  void write(const char* p, size_t n) {
    if (n > 0 && std::fwrite(p, 1, n, f_) != n) fail();
  }
  [[noreturn]] void fail() const { throw Failure(common::ERR_WRITE, std::strerror(errno), name_); }
  std::FILE* f_;
  // Holds a reference to the caller's string, so that string must outlive the object.
  const std::string& name_;
  char buf_[65536];
  size_t n_ = 0;
};

// `attr` brings its own opening quote; the colour is written as "#RRGGBB", then the closing quote.
// For example, 0xFF8000 gives "#FF8000".
void colour_attr(Out& o, const char* attr, int colour) {
  static const char hex[] = "0123456789ABCDEF";
  const unsigned rgb = colour_rgb(colour);
  char b[8] = {'#'};
  // Takes the nibbles from the top down: shifts of 20, 16, 12, 8, 4 and 0 bits.
  for (int k = 0; k < 6; ++k) b[1 + k] = hex[(rgb >> (20 - 4 * k)) & 0xFu];
  o.put(attr);
  o.put(std::string_view(b, 7));
  o.put("\"");
}

// Second pass over one script: its elements, shifted into the picture and turned so that
// y grows upward as in the drawing.
class Draw : public ScriptSink {
 public:
  // `hairline` is the narrowest stroke, in drawing units.
  Draw(Out& o, double dx, double dy, const Box& pic, double hairline)
      : o_(o), dx_(dx), dy_(dy), pic_(pic), hairline_(hairline) {}

  long lines() const { return lines_; }
  long texts() const { return texts_; }

  void begin_line(const Pen& pen, double x, double y) override {
    ++lines_;
    o_.put("<polyline class=\"layer-");
    o_.put(pen.layer);
    colour_attr(o_, "\" stroke=\"", pen.colour);
    o_.put(" stroke-width=\"");
    // A "LINE" has width 0, so it is drawn at the hairline width.
    o_.num(std::max(pen.width, hairline_));
    o_.put("\" points=\"");
    point(x, y);
  }
  void line_point(double x, double y) override {
    o_.put(" ");
    point(x, y);
  }
  void end_line() override { o_.put("\"/>\n"); }
  void text(const Pen& pen, double x, double y, double height, double rotation,
            std::string_view chars) override {
    ++texts_;
    const double X = px(x), Y = py(y);
    o_.put("<text class=\"layer-");
    o_.put(pen.layer);
    o_.put("\" stroke=\"none\"");
    colour_attr(o_, " fill=\"", pen.colour);
    o_.put(" x=\"");
    o_.num(X);
    o_.put("\" y=\"");
    o_.num(Y);
    o_.put("\" font-size=\"");
    o_.num(height);
    o_.put("\"");
    if (rotation != 0.0) {
      o_.put(" transform=\"rotate(");
      // The angle is negated because the picture's y grows downward.
      o_.num(-rotation);
      o_.put(" ");
      o_.num(X);
      o_.put(" ");
      o_.num(Y);
      o_.put(")\"");
    }
    o_.put(">");
    o_.put(xml_text(chars));
    o_.put("</text>\n");
  }

 private:
  // With pic.xlo −5, dx 100 and x 10, this gives 115.
  double px(double x) const { return x + dx_ - pic_.xlo; }
  // Flips y: the top of the picture box becomes 0.
  double py(double y) const { return pic_.yhi - (y + dy_); }
  void point(double x, double y) {
    o_.num(px(x));
    o_.put(",");
    o_.num(py(y));
  }
  Out& o_;
  double dx_, dy_;
  const Box& pic_;
  double hairline_;
  long lines_ = 0, texts_ = 0;
};

}  // namespace

unsigned colour_rgb(int c) {
  static const unsigned first[10] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF,
                                     0x0000FF, 0xFF00FF, 0x000000, 0x808080, 0xC0C0C0};
  static const unsigned greys[6] = {0x333333, 0x505050, 0x696969, 0x828282, 0xBEBEBE, 0xFFFFFF};
  if (c >= 1 && c <= 9) return first[c];
  if (c >= 250 && c <= 255) return greys[c - 250];
  // Covers 0, negative numbers and numbers above 255, BYLAYER's 256 among them.
  if (c < 10 || c > 249) return 0x000000;  // the layer's colour (7) on a white ground
  // 10 to 249: a hue every 15 degrees, five shades of it, each at full and half
  // saturation.
  static const int value[10] = {255, 255, 165, 165, 127, 127, 76, 76, 38, 38};
  // For example, c = 31: hue 30, v 255; c is odd, so m = 127 (half saturation). That is sector 0,
  // with rise 127 + 128·30/60 = 191, so the result is r 255, g 191, b 127.
  const int hue = (c / 10 - 1) * 15;
  const int v = value[c % 10];
  const int m = (c % 2 == 0) ? 0 : v / 2;
  const int sector = hue / 60;
  const int rise = m + (v - m) * (hue % 60) / 60;
  const int fall = m + (v - m) * (60 - hue % 60) / 60;
  int r = 0, g = 0, b = 0;
  switch (sector) {
    case 0: r = v, g = rise, b = m; break;
    case 1: r = fall, g = v, b = m; break;
    case 2: r = m, g = v, b = rise; break;
    case 3: r = m, g = fall, b = v; break;
    case 4: r = rise, g = m, b = v; break;
    default: r = v, g = m, b = fall; break;
  }
  return static_cast<unsigned>(r) << 16 | static_cast<unsigned>(g) << 8 | static_cast<unsigned>(b);
}

// XML 1.0 does not allow most control characters, so each one becomes '?'.
std::string xml_text(std::string_view text) {
  std::string out;
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += '?';
        } else if (c >= 0x80) {
          static const char hex[] = "0123456789ABCDEF";
          out += "&#x";
          out += hex[c >> 4];
          out += hex[c & 0xFu];
          out += ';';
        } else {
          out += ch;
        }
    }
  }
  return out;
}

void measure_map(const std::string* names, int count, int columns, MapFigures& map) {
  // The count is checked before any `map.sheet(k)` is touched, since the array holds at most
  // MAXSHEETS sheets, numbered from 1.
  if (count > MAXSHEETS) {
    throw Failure(common::ERR_CAPACITY, std::to_string(count) + " scripts: at most " +
                                            std::to_string(MAXSHEETS) + " in one picture");
  }
  map = MapFigures{};
  map.sheets = count;
  // An out-of-range `columns` puts every sheet in one row. For example, 6 scripts with columns 0
  // give 6 columns, while columns 4 gives rows of 4 and 2.
  map.columns = (columns < 1 || columns > count) ? count : columns;
  for (int k = 1; k <= count; ++k) {
    SheetFigures& s = map.sheet(k);
    ScriptFile f(names[k - 1]);
    Measure m(s);
    read_script(f.get(), names[k - 1], m);
    m.finish();
    map.lines += s.lines;
    map.texts += s.texts;
  }
  // Sheet k lies in column (k-1) mod columns and row (k-1) / columns; a column is as wide
  // as its bottom sheet's frame, a row as high as its leftmost sheet's.
  if (count > 1) {
    for (int k = 1; k <= count; ++k) {
      if (!map.sheet(k).framed) {
        throw Failure(common::ERR_LAYOUT,
                      "no sheet frame found to place the sheet by (its first line must start "
                      "at the frame's lower left corner and run along the frame)",
                      names[k - 1]);
      }
    }
  }
  for (int k = 1; k <= count; ++k) {
    SheetFigures& s = map.sheet(k);
    const int col = (k - 1) % map.columns;
    const int row = (k - 1) / map.columns;
    // The shifts add the frame widths of the bottom row's sheets to the left, and the frame
    // heights of the first column's sheets below. With 3 columns, sheet 5 is in column 1, row 1:
    // dx is sheet 1's frame_w and dy is sheet 1's frame_h.
    for (int c = 1; c <= col; ++c) s.dx += map.sheet(c).frame_w;
    for (int r = 0; r < row; ++r) s.dy += map.sheet(r * map.columns + 1).frame_h;
    if (s.box.empty) continue;
    // Half the widest trace is added on each side, so the edges of wide traces stay inside the
    // picture.
    const double grow = s.widest / 2;
    map.box.add(s.box.xlo + s.dx - grow, s.box.ylo + s.dy - grow);
    map.box.add(s.box.xhi + s.dx + grow, s.box.yhi + s.dy + grow);
  }
  // A map that draws nothing becomes a point at the origin, and the margin then gives it size.
  if (map.box.empty) map.box.add(0.0, 0.0);
  double side = std::max(map.box.xhi - map.box.xlo, map.box.yhi - map.box.ylo);
  if (!(side > 0.0)) side = 1.0;
  // A margin of 2% of the longer side is added on every side.
  const double margin = 0.02 * side;
  map.box.add(map.box.xlo - margin, map.box.ylo - margin);
  map.box.add(map.box.xhi + margin, map.box.yhi + margin);
}

void write_svg(const std::string* names, const MapFigures& map, std::FILE* out,
               const std::string& out_name) {
  Out o(out, out_name);
  const Box& pic = map.box;
  const double w = pic.xhi - pic.xlo, h = pic.yhi - pic.ylo;
  // The margin makes w and h positive, so this never divides by zero. For example, w 500 and h 250
  // give 2.4 pixels per unit and a 1200×600 picture.
  const double px_per_unit = PICTURE_PIXELS / std::max(w, h);
  o.put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  o.put("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"");
  o.num(std::round(w * px_per_unit));
  o.put("\" height=\"");
  o.num(std::round(h * px_per_unit));
  o.put("\" viewBox=\"0 0 ");
  o.num(w);
  o.put(" ");
  o.num(h);
  o.put("\">\n<rect x=\"0\" y=\"0\" width=\"");
  o.num(w);
  o.put("\" height=\"");
  o.num(h);
  o.put("\" fill=\"#FFFFFF\"/>\n");
  o.put("<g fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\" "
        "font-family=\"sans-serif\">\n");
  for (int k = 1; k <= map.sheets; ++k) {
    const SheetFigures& s = map.sheet(k);
    o.put("<g class=\"sheet\" data-script=\"");
    o.put(xml_text(names[k - 1]));
    o.put("\">\n");
    ScriptFile f(names[k - 1]);
    // One pixel in drawing units becomes the hairline width.
    Draw d(o, s.dx, s.dy, pic, 1.0 / px_per_unit);
    read_script(f.get(), names[k - 1], d);
    // Compares with the first pass's counts, because the picture's size and placing rest on them.
    if (d.lines() != s.lines || d.texts() != s.texts) {
      throw Failure(common::ERR_READ, "the script changed while it was drawn", names[k - 1]);
    }
    o.put("</g>\n");
  }
  o.put("</g>\n</svg>\n");
  // The last flush writes whatever is still buffered and reports a write that fails there.
  o.flush();
}

}  // namespace viewer
