// The free-format reader: the input is a plan of reads, then the text of the file read.
// The first byte gives the number of plan bytes (0 to 15); each plan byte is one read of
// one to four items whose kinds (integer, real, double, text) come from its bits. The
// plan is repeated until the file fails or 64 reads are done. A read may fail only as a
// failed read, an end of file or a malformed value; every number read is written back
// with the list write and must read back as the same value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/failure.hpp"
#include "common/files.hpp"
#include "common/records.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

struct Item {
  int kind = 0;  // 0 integer, 1 real, 2 double, 3 text
  int i = 0;
  float f = 0;
  double d = 0;
  common::Text t;
};

bool close_enough(double a, double b, double rel, double tiny) {
  if (a == b) return std::signbit(a) == std::signbit(b);
  return std::fabs(a - b) <= rel * std::fmax(std::fabs(a), std::fabs(b)) ||
         std::fmax(std::fabs(a), std::fabs(b)) < tiny;
}

void write_back(const std::vector<Item>& got) {
  common::TextFile out;
  out.open("out.txt");
  for (const Item& v : got) {
    common::ListWrite w(out);
    if (v.kind == 0) w(v.i);
    if (v.kind == 1) w(v.f);
    if (v.kind == 2) w(v.d);
    w.end();
  }
  out.rewind();
  for (const Item& v : got) {
    Item back;
    try {
      if (v.kind == 0) common::READ(out, back.i);
      if (v.kind == 1) common::READ(out, back.f);
      if (v.kind == 2) common::READ(out, back.d);
    } catch (const common::Failure& f) {
      fuzz::finding(std::string("value written cannot be read back: ") + f.what());
    }
    if (v.kind == 0 && back.i != v.i) fuzz::finding("integer changed on the way back");
    if (v.kind == 1 && !close_enough(v.f, back.f, 1e-6, 1e-37)) {
      fuzz::finding("real changed on the way back");
    }
    if (v.kind == 2 && !close_enough(v.d, back.d, 1e-14, 1e-307)) {
      fuzz::finding("double changed on the way back");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return -1;
  std::size_t nplan = data[0] % 16;
  if (size < 1 + nplan) return -1;
  const std::uint8_t* plan = data + 1;
  std::string_view text(reinterpret_cast<const char*>(data + 1 + nplan), size - 1 - nplan);
  fuzz::Sandbox& box = fuzz::Sandbox::get();
  box.enter();
  fuzz::put("in.txt", text);
  std::vector<Item> got;
  {
    common::TextFile in;
    in.open("in.txt");
    try {
      for (int r = 0; r < 64; ++r) {
        std::uint8_t p = nplan == 0 ? 0x55 : plan[r % nplan];
        int count = (p >> 6) + 1;
        std::vector<Item> items(static_cast<std::size_t>(count));
        common::ListRead rd(in);
        for (int k = 0; k < count; ++k) {
          Item& v = items[static_cast<std::size_t>(k)];
          v.kind = (p >> (2 * k)) & 3;
          if (v.kind == 0) rd(v.i);
          if (v.kind == 1) rd(v.f);
          if (v.kind == 2) rd(v.d);
          if (v.kind == 3) rd(v.t);
          if (v.kind != 3) got.push_back(v);
        }
        rd.end();
      }
    } catch (const common::Failure& f) {
      int n = f.number();
      if (n != common::ERR_READ && n != common::ERR_EOF && n != common::ERR_VALUE) {
        fuzz::finding(std::string("reader failed with an unexpected number: ") + f.what());
      }
      std::string msg = f.what();
      for (char c : msg) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) fuzz::finding("control character in a message");
      }
    }
  }
  write_back(got);
  box.leave();
  return 0;
}
