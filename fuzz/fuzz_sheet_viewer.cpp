// The map viewer on two sheet scripts, separated by a line "@@@@": either both are
// drawn, with as many polylines and texts in the picture as the scripts hold and only
// finite numbers in its points, or the reading ends with one of the viewer's documented
// failures in a one-line message.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.hpp"
#include "viewer/svg_map.hpp"

namespace {

long count(const std::string& text, const std::string& what) {
  long n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

void check_points(const std::string& svg) {
  const std::string key = " points=\"";
  for (size_t at = svg.find(key); at != std::string::npos; at = svg.find(key, at + 1)) {
    const size_t from = at + key.size();
    const size_t to = svg.find('"', from);
    if (to == std::string::npos) fuzz::finding("unended points attribute");
    for (size_t k = from; k < to; ++k) {
      const char c = svg[k];
      if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' ||
            c == ',' || c == ' ')) {
        fuzz::finding("a point that is no finite number: " + svg.substr(from, to - from));
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parts = fuzz::split(data, size, 2);
  fuzz::Sandbox::get().enter();
  fuzz::put("a.scr", parts[0]);
  fuzz::put("b.scr", parts[1]);
  const std::string names[] = {"a.scr", "b.scr"};
  static viewer::MapFigures map;
  try {
    viewer::measure_map(names, 2, 1 + static_cast<int>(size % 2), map);
    char* buf = nullptr;
    std::size_t n = 0;
    std::FILE* f = open_memstream(&buf, &n);
    viewer::write_svg(names, map, f, "picture");
    std::fclose(f);
    const std::string svg(buf, n);
    std::free(buf);
    if (count(svg, "<polyline ") != map.lines || count(svg, "<text ") != map.texts) {
      fuzz::finding("the picture's elements differ from the scripts' commands");
    }
    check_points(svg);
  } catch (const common::Failure& e) {
    const int k = e.number();
    if (k != 11 && k != 12 && k != 13 && k != 20 && k != 27) {
      fuzz::finding("undocumented failure: " + std::string(e.what()));
    }
    if (std::string(e.what()).find('\n') != std::string::npos) fuzz::finding("two-line message");
  }
  fuzz::Sandbox::get().leave();
  return 0;
}
