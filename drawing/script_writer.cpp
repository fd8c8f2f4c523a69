// The pen interface and the sheet-script writer. Every pen call of the contour-map
// program ends here: draws become "LINE " or "TRACE " polylines of the current sheet
// script, moves close them, and the drawn points are listed in "PLOT.DAT". Numbers in a
// script take one fixed form, .ddddddE+dd, rounded from the exact single-precision value
// with ties to even; the digits come from integer arithmetic, so they are the same on
// every machine and never suffer a second rounding.
#include "drawing/script_writer.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "common/areas.hpp"
#include "common/failure.hpp"
#include "common/records.hpp"
#include "common/run_files.hpp"

namespace drawing {

namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

// A small unsigned integer of six 32-bit limbs (least significant first): room for
// the mantissa of a single times 5^50, the most any scaling below needs.
struct Wide {
  std::uint32_t w[6] = {};
  void mul(std::uint32_t m) {
    u64 carry = 0;
    for (std::uint32_t& limb : w) {
      u64 p = u64(limb) * m + carry;
      limb = static_cast<std::uint32_t>(p);
      carry = p >> 32;
    }
  }
  bool bit(int i) const { return i < 192 && ((w[i / 32] >> (i % 32)) & 1u) != 0; }
  // Any bit below position i set?
  bool any_below(int i) const {
    for (int k = 0; k < 6; ++k) {
      int lo = 32 * k;
      if (lo >= i) break;
      std::uint32_t m = (i - lo >= 32) ? 0xffffffffu : ((1u << (i - lo)) - 1u);
      if ((w[k] & m) != 0) return true;
    }
    return false;
  }
  // floor(value / 2^t) when it fits 64 bits (the callers make sure it does).
  u64 shifted(int t) const {
    u64 q = 0;
    for (int b = 63; b >= 0; --b) q = (q << 1) | (bit(t + b) ? 1u : 0u);
    return q;
  }
};

// v (finite, > 0) times 10^k, as floor and a comparison of the rest with one half:
// -1 below, 0 exactly half, +1 above, and 2 when there is no rest at all.
struct Scaled {
  u64 q = 0;
  int half = 2;
};

// 5^k for k = 0 .. 44, the powers whose product with a 24-bit mantissa fits 128 bits.
constexpr int kMaxPow5 = 44;
struct Pow5Table {
  u128 p[kMaxPow5 + 1];
  constexpr Pow5Table() : p() {
    p[0] = 1;
    for (int k = 1; k <= kMaxPow5; ++k) p[k] = p[k - 1] * 5u;
  }
};
constexpr Pow5Table kPow5;

Scaled scale_pow10(std::uint32_t M, int E, int k) {
  Scaled s;
  if (k >= 0 && k <= kMaxPow5) {
    // v 10^k = M 5^k 2^(E+k), in 128 bits.
    u128 n = u128(M) * kPow5.p[k];
    int e = E + k;
    if (e >= 0) {
      s.q = static_cast<u64>(n << e);  // whole: no rest (q is small here)
      return s;
    }
    int t = -e;
    if (t >= 128) {  // the value is far below one half
      s.q = 0;
      s.half = n == 0 ? 2 : -1;
      return s;
    }
    s.q = static_cast<u64>(n >> t);
    u128 rest = n & ((u128(1) << t) - 1);
    u128 half = u128(1) << (t - 1);
    s.half = rest == 0 ? 2 : rest < half ? -1 : rest == half ? 0 : 1;
    return s;
  }
  if (k >= 0) {
    // The same beyond 128 bits (values below about 1e-38).
    Wide n;
    n.w[0] = M;
    for (int i = 0; i < k; ++i) n.mul(5u);
    int e = E + k;
    if (e >= 0) {
      s.q = n.shifted(0) << e;  // whole: no rest
      return s;
    }
    int t = -e;
    s.q = n.shifted(t);
    bool hb = n.bit(t - 1);
    bool lower = n.any_below(t - 1);
    if (hb) s.half = lower ? 1 : 0;
    else s.half = lower ? -1 : 2;
    return s;
  }
  // v 10^k = M 2^E / 10^j, j = -k; with j > 0 the value is at least 10^5, so either
  // E >= 0 (M 2^E below 2^128) or E is a few units below 0.
  int j = -k;
  u128 num = u128(M);
  u128 den = 1;
  for (int i = 0; i < j; ++i) den *= 10u;
  if (E >= 0) num <<= E; else den <<= -E;
  u128 q = num / den;
  u128 r = num % den;
  s.q = static_cast<u64>(q);
  if (r == 0) s.half = 2;
  else if (2 * r < den) s.half = -1;
  else if (2 * r == den) s.half = 0;
  else s.half = 1;
  return s;
}

const char kStars11[] = "***********";

// The 11-character form of a magnitude (finite, >= 0).
std::string magnitude_form(float a) {
  std::uint32_t bits = std::bit_cast<std::uint32_t>(a);
  std::uint32_t ebits = (bits >> 23) & 0xffu;
  std::uint32_t M = bits & 0x7fffffu;
  if (ebits == 0 && M == 0) return ".000000E+00";
  int E;
  if (ebits == 0) {
    E = -149;
  } else {
    M |= 0x800000u;
    E = static_cast<int>(ebits) - 150;
  }
  // floor(log2 a), then a first guess at the decimal exponent X with
  // 10^(X-1) <= a < 10^X; the guess is off by at most one and is corrected below.
  int e2 = E + (31 - std::countl_zero(M));
  int X = ((e2 * 1233) >> 12) + 1;
  Scaled s;
  for (;;) {
    s = scale_pow10(M, E, 6 - X);
    if (s.q < 100000u) {
      --X;
    } else if (s.q >= 1000000u) {
      ++X;
    } else {
      break;
    }
  }
  u64 d = s.q;
  if (s.half == 1 || (s.half == 0 && (d & 1u) != 0)) ++d;
  if (d == 1000000u) {
    d = 100000u;
    ++X;
  }
  int ax = X < 0 ? -X : X;
  char buf[11] = {'.', '0', '0', '0', '0', '0', '0', 'E', X < 0 ? '-' : '+',
                  static_cast<char>('0' + ax / 10), static_cast<char>('0' + ax % 10)};
  for (int i = 6; i >= 1; --i) {
    buf[i] = static_cast<char>('0' + d % 10u);
    d /= 10u;
  }
  return std::string(buf, 11);
}

// Point record: x, a comma and y, no blanks.
std::string point_record(float x, float y) { return script_number(x) + "," + script_number(y); }

void write_plotdat_point(float x, float y) {
  common::ListWrite w(common::UNITS.PLOTDAT);
  w(x)(y);
  w.end();
}

// A script must not be written into another file of the run: "PLOT.DAT" would be
// garbled, "CHEKPF.DAT" and the save file lost. Input files are guarded by the writes.
void refuse_other_output(const std::string& name) {
  const common::Units& u = common::UNITS;
  for (const common::TextFile* f : {&u.PLOTDAT, &u.CHEKPF, &u.SAVE}) {
    if (f->name().empty()) continue;
    if (common::SAME_FILE(name, f->name())) {
      throw common::Failure(common::ERR_SAME_FILE,
                            "a sheet script cannot be \"" + f->name() + "\"", name);
    }
  }
}

// The single value nearest 0.8: polylines of this width are not listed in "PLOT.DAT".
constexpr float kUnlistedWidth = 0.8f;

}  // namespace

void refuse_drawn(float v, const char* what) {
  common::refuse_not_finite(v, what, common::UNITS.SCRIPT.name());
}

std::string script_number(float v) {
  if (!std::isfinite(v)) return kStars11;
  if (v >= 0.0f) return magnitude_form(v);  // minus zero included
  return "-" + magnitude_form(-v);
}

std::string script_number_unsigned(float v) {
  if (!std::isfinite(v) || !(v >= 0.0f)) return kStars11;
  return magnitude_form(v);
}

void PLOT(float X, float Y, int IPEN) { SCRIPT_PLOT(X, Y, IPEN); }

void SCRIPT_PLOT(float X, float Y, int IPEN) {
  common::ScriptWriter& w = common::SCRIPTW;
  common::TextFile& scr = common::UNITS.SCRIPT;
  // End codes write nothing; any code other than a move or a draw is passed over too.
  if (IPEN != 2 && IPEN != 3 && IPEN != -3) return;
  if (IPEN == -3) {
    w.XPORG = w.XPORG + X;
    w.YPORG = w.YPORG + Y;
  }
  float AX = X + w.XPORG;
  float AY = Y + w.YPORG;
  if (IPEN != 2) {
    w.XSTART = AX;
    w.YSTART = AY;
    if (w.LASTPEN == 2) {
      scr.write_record(point_record(w.XLAST, w.YLAST) + " ");
      w.LASTPEN = IPEN;
    }
    return;
  }
  // Nothing that is not finite is written: a drawn point, and the start point of the
  // polyline it opens, must both be finite.
  require_drawn(AX, "x of a drawn point");
  require_drawn(AY, "y of a drawn point");
  if (w.LASTPEN != 2) {
    require_drawn(w.XSTART, "x of the start point of a drawn line");
    require_drawn(w.YSTART, "y of the start point of a drawn line");
    if (w.IWIDTH == 0) {
      scr.write_record("LINE " + point_record(w.XSTART, w.YSTART));
    } else {
      const bool listed = common::FAULTGAP.WLEVEL != 0.0f && w.WIDTH != kUnlistedWidth;
      if (listed) require_drawn(common::FAULTGAP.WLEVEL, "the contour level of a drawn line");
      scr.write_record("TRACE " + script_number_unsigned(w.WIDTH));
      scr.write_record(point_record(w.XSTART, w.YSTART));
      if (listed) {
        common::ListWrite h(common::UNITS.PLOTDAT);
        h("0 0 W=")(common::FAULTGAP.WLEVEL);
        h.end();
        write_plotdat_point(w.XSTART, w.YSTART);
      }
    }
    w.LASTPEN = 2;
  }
  scr.write_record(point_record(AX, AY));
  if (w.WIDTH != kUnlistedWidth) write_plotdat_point(AX, AY);
  w.XLAST = AX;
  w.YLAST = AY;
}

void OPEN_SHEET_OUTPUT(const common::Array1<common::Text, common::MAXSHT>& SHEETNAME,
                       int ISHEET) {
  if (ISHEET < 1 || ISHEET > common::MAXSHT) {
    throw common::Failure(common::ERR_INTERNAL,
                          "sheet number " + std::to_string(ISHEET) + " outside 1 to 54");
  }
  // A blank name is refused before anything of the sheet is written.
  std::string name = SHEETNAME(ISHEET).trimmed();
  if (name.find_first_not_of(' ') == std::string::npos) {
    throw common::Failure(common::ERR_EMPTY_NAME,
                          "script of sheet " + std::to_string(ISHEET) + " has no name");
  }
  refuse_other_output(name);
  common::ScriptWriter& w = common::SCRIPTW;
  common::TextFile& scr = common::UNITS.SCRIPT;
  if (ISHEET > 1) scr.close(true);
  w.LASTPEN = 3;
  w.XPORG = 0.0f;
  w.YPORG = 0.0f;
  w.XSTART = 0.0f;
  w.YSTART = 0.0f;
  scr.open(name, common::Access::WRITE);
  scr.write_record("REGEN");
  scr.write_record("BLIPMODE OFF");
}

}  // namespace drawing
