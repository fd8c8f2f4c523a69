// Characters on a sheet. The title goes into the script as a "TEXT" command that the
// drawing program renders in its own font. Numbers (tick labels, point identifiers) are
// stroked instead, right to left, from a table of twelve glyphs (the digits, a decimal
// point, a minus sign), each one polyline of seven points in quarters of the character
// height, drawn through the fault-gap pen like any other line.
#include "drawing/text_numbers.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/areas.hpp"
#include "common/detmath.hpp"
#include "common/records.hpp"
#include "drawing/fault_gap.hpp"
#include "drawing/script_writer.hpp"

namespace drawing {

namespace {

struct GlyphPoint {
  float x, y;
};

// GLYPH(g): the seven points of glyph g, x from -1 to 1 and y from -2 to 2.
constexpr GlyphPoint GLYPH[12][7] = {
    {{-1, -2}, {-1, 2}, {1, 2}, {1, -2}, {-1, -2}, {-1, -2}, {-1, -2}},                 // 0
    {{0, -2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}},                          // 1
    {{-1, 2}, {1, 2}, {1, 0}, {-1, 0}, {-1, -2}, {1, -2}, {1, -2}},                     // 2
    {{-1, 2}, {1, 2}, {1, 0}, {-1, 0}, {1, 0}, {1, -2}, {-1, -2}},                      // 3
    {{1, -1}, {-1, -1}, {0.5f, 2}, {0.5f, -2}, {0.5f, -2}, {0.5f, -2}, {0.5f, -2}},     // 4
    {{1, 2}, {-1, 2}, {-1, 0}, {1, 0}, {1, -2}, {-1, -2}, {-1, -2}},                    // 5
    {{1, 2}, {-1, 2}, {-1, -2}, {1, -2}, {1, 0}, {-1, 0}, {-1, 0}},                     // 6
    {{-1, 2}, {1, 2}, {0.5f, -2}, {0.5f, -2}, {0.5f, -2}, {0.5f, -2}, {0.5f, -2}},      // 7
    {{1, 0}, {-1, 0}, {-1, 2}, {1, 2}, {1, -2}, {-1, -2}, {-1, 0}},                     // 8
    {{1, 0}, {-1, 0}, {-1, 2}, {1, 2}, {1, -2}, {-1, -2}, {-1, -2}},                    // 9
    {{-0.2f, -0.7f}, {0.2f, -0.7f}, {0.2f, -0.7f}, {0.2f, -0.7f}, {0.2f, -0.7f},
     {0.2f, -0.7f}, {0.2f, -0.7f}},                                                     // .
    {{-1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}},                          // -
};

constexpr int kPointGlyph = 10;
constexpr int kMinusGlyph = 11;
// A label never takes more digits than this (every finite single has at most 39 digits
// before its point); an NDEC that asks for more draws nothing.
constexpr int kMaxDigits = 40;

// The single nearest 10^n (0 below the smallest single, infinity above the largest).
float pow10_single(int n) {
  if (n < -60) return 0.0f;
  if (n > 60) return INFINITY;
  std::string s = "1e" + std::to_string(n);
  return std::strtof(s.c_str(), nullptr);
}

}  // namespace

void WRITE_TEXT(float X, float Y, float H, std::string_view TXT, float ROT, int NCHAR) {
  if (NCHAR <= 0) return;
  const common::ScriptWriter& w = common::SCRIPTW;
  common::TextFile& scr = common::UNITS.SCRIPT;
  const float AX = X + w.XPORG, AY = Y + w.YPORG;
  require_drawn(AX, "x of a text's insertion point");
  require_drawn(AY, "y of a text's insertion point");
  require_drawn(H, "the height of a text");
  require_drawn(ROT, "the rotation of a text");
  scr.write_record("TEXT " + script_number(AX) + "," + script_number(AY));
  scr.write_record(script_number_unsigned(H));
  scr.write_record(script_number_unsigned(ROT));
  // The first NCHAR characters; a shorter text counts as padded with blanks.
  std::string text(TXT.substr(0, static_cast<std::size_t>(NCHAR)));
  text.resize(static_cast<std::size_t>(NCHAR), ' ');
  common::ListWrite lw(scr);
  lw(text);
  lw.end();
}

void PUT_TEXT(float X, float Y, float H, std::string_view TXT, float ROT, int NCHAR) {
  WRITE_TEXT(X, Y, H, TXT, ROT, NCHAR);
}

void DRAW_GLYPH(int IG, float H, float& X, float& Y, float CA, float SA) {
  if (IG < 0 || IG > 11) return;  // no such glyph: nothing drawn, no step
  float px = 0.0f, py = 0.0f;
  for (int i = 0; i < 7; ++i) {
    float u = 0.25f * H * GLYPH[IG][i].x;
    float v = 0.25f * H * GLYPH[IG][i].y;
    px = X + u * CA - v * SA;
    py = Y + u * SA + v * CA;
    PLOT_FAULT_GAP(px, py, i == 0 ? 3 : 2);
  }
  X = X - 0.8f * H * CA;
  Y = Y - 0.8f * H * SA;
  PLOT_FAULT_GAP(px, py, 3);
}

void DRAW_NUMBER(float V, float H, float X, float Y, int NDEC, float ANG, float& DLAST,
                 float DNOW) {
  // A value that is not finite, or a scaled value that is not, has no digits to draw;
  // nor has a label that would need more than kMaxDigits digits.
  if (!std::isfinite(V) || NDEC > kMaxDigits - 1) return;
  float scaled = V * pow10_single(NDEC);
  if (!std::isfinite(scaled)) return;

  // Digits before the point: i from 1 to 20 with 10^i <= |V| < 10^(i+1), else 0
  // (compared with the exact powers of ten).
  double av = std::fabs(double(V));
  int ND = 0;
  double p = 10.0;
  for (int i = 1; i <= 20; ++i, p *= 10.0) {
    if (p <= av && av < p * 10.0) {
      ND = i;
      break;
    }
  }
  int c = NDEC == 0 ? ND : ND + NDEC + 1;
  if (DNOW - DLAST < float(c) * 0.8f + H) return;

  float CA = common::det_cos(ANG);
  float SA = common::det_sin(ANG);
  float x = X;
  float y = Y;
  // |V 10^NDEC| rounded half up: the integer part of W, whose decimal digits are drawn
  // exactly, least significant first (every finite single below 2^128 fits).
  float W = std::fabs(scaled) + 0.5f;
  unsigned __int128 N = 0;
  {
    int ex = 0;
    float m = std::frexp(W, &ex);  // W = m 2^ex, 0.5 <= m < 1
    if (ex <= 24) {
      N = static_cast<unsigned __int128>(static_cast<std::uint32_t>(W));
    } else {
      N = static_cast<unsigned __int128>(static_cast<std::uint32_t>(std::ldexp(m, 24)))
          << (ex - 24);
    }
  }
  int k = 0;
  do {
    int digit = static_cast<int>(N % 10u);
    N /= 10u;
    DRAW_GLYPH(digit, H, x, y, CA, SA);
    ++k;
    if (k == NDEC) DRAW_GLYPH(kPointGlyph, H, x, y, CA, SA);
  } while (!(N == 0 && k >= NDEC + 1));
  if (V < 0.0f) DRAW_GLYPH(kMinusGlyph, H, x, y, CA, SA);
  DLAST = DNOW;
}

}  // namespace drawing
