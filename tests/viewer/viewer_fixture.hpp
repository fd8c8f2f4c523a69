// Reads a script held in a string through the viewer's reader, recording what it draws.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/failure.hpp"
#include "viewer/sheet_script.hpp"

namespace viewer_test {

struct Drawn {
  std::string kind;  // "line" or "text"
  std::string layer;
  int colour = 0;
  double width = 0;
  std::vector<double> xy;  // the line's points, or the text's point, height and rotation
  std::string chars;
};

class Recorder : public viewer::ScriptSink {
 public:
  std::vector<Drawn> items;
  void begin_line(const viewer::Pen& p, double x, double y) override {
    items.push_back({"line", p.layer, p.colour, p.width, {x, y}, ""});
  }
  void line_point(double x, double y) override {
    items.back().xy.push_back(x);
    items.back().xy.push_back(y);
  }
  void end_line() override {}
  void text(const viewer::Pen& p, double x, double y, double h, double rot,
            std::string_view chars) override {
    items.push_back({"text", p.layer, p.colour, p.width, {x, y, h, rot}, std::string(chars)});
  }
};

// Reads `script` ("\n" ends a record unless the text holds its own CR LF).
inline void read_text(const std::string& script, viewer::ScriptSink& sink,
                      const std::string& name = "t.scr") {
  std::string copy = script;
  std::FILE* f = fmemopen(copy.data(), copy.size(), "rb");
  if (copy.empty()) f = std::fopen("/dev/null", "rb");
  ASSERT_NE(f, nullptr);
  try {
    viewer::read_script(f, name, sink);
  } catch (...) {
    std::fclose(f);
    throw;
  }
  std::fclose(f);
}

// The records of a script file (CR LF or LF ends each).
inline std::vector<std::string> records(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    std::string r = text.substr(at, nl - at);
    if (!r.empty() && r.back() == '\r') r.pop_back();
    out.push_back(r);
    at = nl + 1;
  }
  return out;
}

}  // namespace viewer_test
