/*
 * Reads a sheet script record by record and hands each polyline and text to a ScriptSink as soon
 * as it is complete or begun. read_script splits the file into records at LF, drops one trailing
 * CR, bounds each at MAXVREC characters and numbers them from 1. Reader::record then dispatches on
 * want_, the state naming what the next record must be: LAYER, LINE, TRACE and TEXT move it away
 * from COMMAND, and the last record of each command moves it back. The pen (layer, colour, width)
 * persists from command to command. finish must follow the last record, and any malformed record
 * throws a Failure naming the file and record.
 */
#include "viewer/sheet_script.hpp"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>

#include "common/failure.hpp"

namespace viewer {

using common::Failure;

namespace {

// What the next record must be.
enum class Want {
  COMMAND,       // any command
  LAYER_OPTION,  // "N", "S", "ON" or "OF" after "LAYER"
  LAYER_NAME,    // the layer's name
  TRACE_START,   // the start point after "TRACE " and its width
  LINE_POINT,    // a further point, or the closing record (a point and one blank)
  TEXT_HEIGHT,   // the height after "TEXT " and its point
  TEXT_ROTATION,
  TEXT_CHARS,    // one blank, then the characters
  TEXT_MORE,     // a further record of the text (it begins with a blank), or a command
};

// A record as the messages quote it: at most 80 characters, then "...".
std::string quoted(std::string_view rec) {
  // A 100-character record is shown as its first 80 characters, then "...", all inside quotes.
  if (rec.size() > 80) return "\"" + std::string(rec.substr(0, 80)) + "...\"";
  return "\"" + std::string(rec) + "\"";
}

class Reader {
 public:
  // name_ is kept by reference, so the string passed must outlive the reader; read_script's
  // parameter does.
  Reader(const std::string& name, ScriptSink& sink) : name_(name), sink_(sink) {}

  void record(std::string_view rec, long n) {
    rec_ = rec;
    n_ = n;
    switch (want_) {
      case Want::COMMAND: command(); break;
      case Want::LAYER_OPTION: layer_option(); break;
      case Want::LAYER_NAME: layer_name(); break;
      case Want::TRACE_START: {
        double x = 0, y = 0;
        // The start point may not be the closing record: a TRACE polyline needs at least one
        // further point, as in "10,40" then "20,40 ".
        if (point(rec, x, y)) refuse("the start point of the TRACE polyline", "a trailing blank");
        sink_.begin_line(pen_, x, y);
        want_ = Want::LINE_POINT;
        break;
      }
      case Want::LINE_POINT: {
        double x = 0, y = 0;
        // The closing record's point belongs to the line too, so it is passed before end_line.
        const bool closing = point(rec, x, y);
        sink_.line_point(x, y);
        if (closing) {
          sink_.end_line();
          want_ = Want::COMMAND;
        }
        break;
      }
      case Want::TEXT_HEIGHT:
        height_ = number(rec, "text height");
        want_ = Want::TEXT_ROTATION;
        break;
      case Want::TEXT_ROTATION:
        rotation_ = number(rec, "text rotation");
        want_ = Want::TEXT_CHARS;
        break;
      case Want::TEXT_CHARS:
        // The single leading blank is dropped: " A&B" gives the characters "A&B".
        if (rec.empty() || rec[0] != ' ') {
          bad("the characters of a text (one blank, then the text) expected, found " +
              quoted(rec));
        }
        nchars_ = 0;
        append_text(rec.substr(1));
        want_ = Want::TEXT_MORE;
        break;
      case Want::TEXT_MORE:
        // Any record not starting with a blank ends the text and is read at once as a command, so
        // a text has no end record of its own.
        if (!rec.empty() && rec[0] == ' ') {
          append_text(rec.substr(1));
        } else {
          // end_text sets want_ back to COMMAND first; command() then records this record as the
          // one a new command begins at.
          end_text();
          command();
        }
        break;
    }
  }

  void finish(long records) {
    if (want_ == Want::TEXT_MORE) end_text();
    if (want_ == Want::COMMAND) return;
    // The case left over here is LAYER_OPTION or LAYER_NAME.
    const char* what = "a LAYER command";
    if (want_ == Want::TRACE_START || want_ == Want::LINE_POINT) what = "a polyline";
    if (want_ == Want::TEXT_HEIGHT || want_ == Want::TEXT_ROTATION || want_ == Want::TEXT_CHARS)
      what = "a TEXT command";
    throw Failure(common::ERR_EOF,
                  std::string("the script ends inside ") + what + " begun at record " +
                      std::to_string(begun_),
                  name_, records);
  }

 private:
  [[noreturn]] void bad(const std::string& detail) const {
    throw Failure(common::ERR_VALUE, detail, name_, n_);
  }
  [[noreturn]] void refuse(const char* what, const char* found) const {
    bad(std::string(what) + " has " + found + ": " + quoted(rec_));
  }

  // substr clamps to the record's length, so a record shorter than the word compares unequal and
  // never throws.
  static bool starts(std::string_view rec, std::string_view word) {
    return rec.substr(0, word.size()) == word;
  }

  // begun_ is set for every command, so finish can name the record an unfinished one began at.
  void command() {
    begun_ = n_;
    std::string_view rec = rec_;
    if (rec == "REGEN" || rec == "BLIPMODE OFF" || rec == "BLIPMODE ON") return;
    if (rec == "LAYER") {
      want_ = Want::LAYER_OPTION;
    } else if (starts(rec, "COLOR ")) {
      colour(rec.substr(6));
    } else if (starts(rec, "LINE ")) {
      double x = 0, y = 0;
      if (point(rec.substr(5), x, y)) {
        refuse("the start point of the LINE polyline", "a trailing blank");
      }
      // A LINE polyline is drawn with width 0; without this, the width of an earlier TRACE would
      // stay in the pen.
      pen_.width = 0.0;
      sink_.begin_line(pen_, x, y);
      want_ = Want::LINE_POINT;
    } else if (starts(rec, "TRACE ")) {
      pen_.width = number(rec.substr(6), "trace width");
      // A width of 0 passes; only a negative one is refused.
      if (pen_.width < 0.0) bad("a trace width below 0: " + quoted(rec));
      want_ = Want::TRACE_START;
    } else if (starts(rec, "TEXT ")) {
      if (point(rec.substr(5), tx_, ty_)) {
        refuse("the insertion point of the TEXT command", "a trailing blank");
      }
      want_ = Want::TEXT_HEIGHT;
    } else if (rec.empty()) {
      bad("an empty record where a command is due");
    } else {
      bad("not a command of the sheet scripts (REGEN, BLIPMODE, LAYER, COLOR, LINE, TRACE, "
          "TEXT): " + quoted(rec));
    }
  }

  void layer_option() {
    if (rec_ == "N" || rec_ == "S" || rec_ == "ON" || rec_ == "OF") {
      // Only S changes the pen's layer; N, ON and OF still take a name, which is checked and then
      // not used.
      select_ = rec_ == "S";
      want_ = Want::LAYER_NAME;
      return;
    }
    bad("a LAYER option (N, S, ON or OF) expected, found " + quoted(rec_));
  }

  // A name of letters, digits, "$", "-" and "_", then blanks (the scripts write one).
  void layer_name() {
    std::string_view name = rec_;
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (name.empty()) bad("an empty layer name");
    // Checked before the copy below, which writes name.size() + 1 bytes into pen_.layer.
    if (name.size() > static_cast<size_t>(MAXLAYER)) {
      throw Failure(common::ERR_CAPACITY,
                    "a layer name longer than " + std::to_string(MAXLAYER) +
                        " characters: " + quoted(rec_),
                    name_, n_);
    }
    for (char c : name) {
      const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                      (c >= '0' && c <= '9') || c == '$' || c == '-' || c == '_';
      if (!ok) bad("a layer name may hold letters, digits, $, - and _ only: " + quoted(rec_));
    }
    if (select_) {
      std::memcpy(pen_.layer, name.data(), name.size());
      pen_.layer[name.size()] = '\0';
    }
    want_ = Want::COMMAND;
  }

  void colour(std::string_view field) {
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    int c = 0;
    auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), c);
    // The whole field must be the number: "7x" stops short of the end and is refused.
    if (field.empty() || ec != std::errc() || end != field.data() + field.size()) {
      bad("a colour number expected after \"COLOR\": " + quoted(rec_));
    }
    pen_.colour = c;
  }

  // A finite number filling the whole field. The writer fills a field it cannot hold
  // (a negative height or width) with asterisks: such a field is named as such.
  double number(std::string_view field, const char* what) const {
    double v = 0;
    auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
    if (field.empty() || ec != std::errc() || end != field.data() + field.size()) {
      // A field of asterisks only, such as "****", gets its own message.
      if (!field.empty() && field.find_first_not_of('*') == std::string_view::npos) {
        bad(std::string(what) + " is asterisks, a value the script's number field could "
                                "not hold: " + quoted(rec_));
      }
      bad(std::string("a number expected for the ") + what + ": " + quoted(rec_));
    }
    // from_chars also reads "inf" and "nan", which are refused here.
    if (!std::isfinite(v)) bad(std::string(what) + " is not finite: " + quoted(rec_));
    // The scripts hold single-precision values; a larger one is no number of theirs, and
    // sums of such values (the sheets' shifts) could overflow.
    if (std::fabs(v) > FLT_MAX) {
      bad(std::string(what) + " is beyond single precision: " + quoted(rec_));
    }
    return v;
  }

  // A point record "x,y" with no blank, or the closing record "x,y " (true).
  bool point(std::string_view rec, double& x, double& y) const {
    bool closing = false;
    // Only one trailing blank is removed: in "1,2  " the y field "2 " is then refused as no
    // number.
    if (!rec.empty() && rec.back() == ' ') {
      closing = true;
      rec.remove_suffix(1);
    }
    // The first comma splits: in "1,2,3" the y field "2,3" is refused.
    const size_t comma = rec.find(',');
    if (comma == std::string_view::npos) {
      bad("a point record \"x,y\" expected, found " + quoted(rec_));
    }
    x = number(rec.substr(0, comma), "point's x");
    y = number(rec.substr(comma + 1), "point's y");
    return closing;
  }

  void append_text(std::string_view chars) {
    // The bound counts the characters of all the text's records so far, before they are copied
    // into the fixed text_ buffer.
    if (nchars_ + chars.size() > static_cast<size_t>(MAXTEXT)) {
      throw Failure(common::ERR_CAPACITY,
                    "a text longer than " + std::to_string(MAXTEXT) + " characters",
                    name_, n_);
    }
    std::memcpy(text_ + nchars_, chars.data(), chars.size());
    nchars_ += chars.size();
  }

  void end_text() {
    size_t n = nchars_;
    while (n > 0 && text_[n - 1] == ' ') --n;
    sink_.text(pen_, tx_, ty_, height_, rotation_, std::string_view(text_, n));
    want_ = Want::COMMAND;
  }

  const std::string& name_;
  ScriptSink& sink_;
  Want want_ = Want::COMMAND;
  Pen pen_;
  bool select_ = false;
  // A view into read_script's buffer, valid only during one call of record().
  std::string_view rec_;
  long n_ = 0;
  long begun_ = 0;  // record of the command being read
  // Insertion point, height and rotation are held until the text's last record has been read.
  double tx_ = 0, ty_ = 0, height_ = 0, rotation_ = 0;
  char text_[MAXTEXT];
  size_t nchars_ = 0;
};

}  // namespace

void read_script(std::FILE* f, const std::string& name, ScriptSink& sink) {
  Reader reader(name, sink);
  // An empty file gives no records, and finish then accepts it.
  char buf[MAXVREC + 1];  // a record and its CR
  long n = 0;
  for (;;) {
    int len = 0;
    int c = 0;
    bool any = false;
    while ((c = std::getc(f)) != EOF && c != '\n') {
      any = true;
      // MAXVREC + 1 bytes are already held and another arrives: even if the last of them is a CR,
      // the record is too long. n is not yet counted, so this record is n + 1.
      if (len == MAXVREC + 1) {  // room for the CR of a CR LF
        throw Failure(common::ERR_VALUE,
                      "a record longer than " + std::to_string(MAXVREC) +
                          " characters: no sheet script",
                      name, n + 1);
      }
      buf[len++] = static_cast<char>(c);
    }
    // A read error is told apart from the end of the file.
    if (c == EOF && std::ferror(f)) {
      throw Failure(common::ERR_READ, std::strerror(errno), name, n + 1);
    }
    // End of file with no byte read ends the script, so a final LF gives no empty record; an empty
    // line before it does, and command() refuses it.
    if (c == EOF && !any) break;
    ++n;
    if (len > 0 && buf[len - 1] == '\r') --len;
    // A record that filled the buffer without ending in a CR is one character too long.
    if (len > MAXVREC) {
      throw Failure(common::ERR_VALUE,
                    "a record longer than " + std::to_string(MAXVREC) +
                        " characters: no sheet script",
                    name, n);
    }
    reader.record(std::string_view(buf, static_cast<size_t>(len)), n);
    // A last record with no LF is read before stopping.
    if (c == EOF) break;
  }
  reader.finish(n);
}

}  // namespace viewer
