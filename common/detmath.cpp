#include "common/detmath.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>

// The algorithms follow the classic freely distributed double-precision library: the
// argument is reduced exactly (or to a head and a tail), and a minimax polynomial or
// rational approximation is evaluated on the reduced range. Every step is written out
// with basic operations; the build keeps the compiler from contracting them into fused
// multiply-adds.

namespace common {

namespace {

std::uint32_t high_word(double x) {
  return static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(x) >> 32);
}

std::uint32_t low_word(double x) {
  return static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(x));
}

double from_words(std::uint32_t hi, std::uint32_t lo) {
  return std::bit_cast<double>((static_cast<std::uint64_t>(hi) << 32) | lo);
}

// ---------------------------------------------------------------------------------------
// Sine and cosine kernels on [-pi/4, pi/4]; the argument is x + y with y a small tail.

constexpr double S1 = -1.66666666666666324348e-01;
constexpr double S2 = 8.33333333332248946124e-03;
constexpr double S3 = -1.98412698298579493134e-04;
constexpr double S4 = 2.75573137070700676789e-06;
constexpr double S5 = -2.50507602534068634195e-08;
constexpr double S6 = 1.58969099521155010221e-10;

double kernel_sin(double x, double y) {
  const double z = x * x;
  const double v = z * x;
  const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
  if (y == 0.0) return x + v * (S1 + z * r);
  return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

constexpr double C1 = 4.16666666666666019037e-02;
constexpr double C2 = -1.38888888888741095749e-03;
constexpr double C3 = 2.48015872894767294178e-05;
constexpr double C4 = -2.75573143513906633035e-07;
constexpr double C5 = 2.08757232129817482790e-09;
constexpr double C6 = -1.13596475577881948265e-11;

double kernel_cos(double x, double y) {
  const std::uint32_t ix = high_word(x) & 0x7fffffffu;
  if (ix < 0x3e400000u) return 1.0;  // |x| < 2^-27: 1 - x^2/2 rounds to 1
  const double z = x * x;
  const double r = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
  if (ix < 0x3fd33333u) return 1.0 - (0.5 * z - (z * r - x * y));  // |x| < 0.3
  // 1 - x^2/2 split so that the leading subtraction is exact.
  const double qx = ix > 0x3fe90000u ? 0.28125 : from_words(ix - 0x00200000u, 0);
  const double hz = 0.5 * z - qx;
  const double a = 1.0 - qx;
  return a - (hz - (z * r - x * y));
}

// ---------------------------------------------------------------------------------------
// Reduction by pi/2: |x| = (n + f) pi/2 with |f| <= 1/2; returns n mod 4 and the reduced
// argument as a head and a tail.

// 2/pi in 24-bit pieces: 2/pi = sum TWO_OVER_PI[k] 2^(-24 (k+1)).
constexpr std::int32_t TWO_OVER_PI[] = {
    0xA2F983, 0x6E4E44, 0x1529FC, 0x2757D1, 0xF534DD, 0xC0DB62, 0x95993C, 0x439041,
    0xFE5163, 0xABDEBB, 0xC561B7, 0x246E3A, 0x424DD2, 0xE00649, 0x2EEA09, 0xD1921C,
    0xFE1DEB, 0x1CB129, 0xA73EE8, 0x8235F5, 0x2EBB44, 0x84E99C, 0x7026B4, 0x5F7E41,
    0x3991D6, 0x398353, 0x39F49C, 0x845F8B, 0xBDF928, 0x3B1FF8, 0x97FFDE, 0x05980F,
    0xEF2F11, 0x8B5A0A, 0x6D1F6D, 0x367ECF, 0x27CB09, 0xB74F46, 0x3F669E, 0x5FEA2D,
    0x7527BA, 0xC7EBE5, 0xF17B3D, 0x0739F7, 0x8A5292, 0xEA6BFB, 0x5FB11F, 0x8D5D08,
    0x560330, 0x46FC7B, 0x6BABF0, 0xCFBC20, 0x9AF436, 0x1DA9E3, 0x91615E, 0xE61B08,
    0x659985, 0x5F14A0,
};
constexpr int TWO_OVER_PI_N = sizeof(TWO_OVER_PI) / sizeof(TWO_OVER_PI[0]);

// Medium arguments: pi/2 in three 33-bit pieces, each with its tail.
constexpr double INV_PIO2 = 6.36619772367581382433e-01;
constexpr double PIO2_1 = 1.57079632673412561417e+00;
constexpr double PIO2_1T = 6.07710050650619224932e-11;
constexpr double PIO2_2 = 6.07710050630396597660e-11;
constexpr double PIO2_2T = 2.02226624879595063154e-21;
constexpr double PIO2_3 = 2.02226624871116645580e-21;
constexpr double PIO2_3T = 8.47842766036889956997e-32;

// pi/2 as a head and a tail.
constexpr double PIO2_HI = 1.57079632679489655800e+00;
constexpr double PIO2_LO = 6.12323399573676603587e-17;

void two_sum(double a, double b, double& s, double& e) {
  s = a + b;
  const double bb = s - a;
  e = (a - (s - bb)) + (b - bb);
}

// Exact product a*b = p + e without a fused multiply-add (Dekker's splitting).
void two_prod(double a, double b, double& p, double& e) {
  constexpr double SPLIT = 134217729.0;  // 2^27 + 1
  p = a * b;
  double t = SPLIT * a;
  const double ah = t - (t - a), al = a - ah;
  t = SPLIT * b;
  const double bh = t - (t - b), bl = b - bh;
  e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

// An exact sum kept as non-overlapping components of increasing magnitude.
struct Expansion {
  double c[2 * TWO_OVER_PI_N + 4];
  int n = 0;
  void add(double b) {
    int m = 0;
    double q = b;
    for (int i = 0; i < n; ++i) {
      double s, e;
      two_sum(q, c[i], s, e);
      q = s;
      if (e != 0.0) c[m++] = e;
    }
    c[m++] = q;
    n = m;
  }
  // Head and tail of the sum, the head correctly rounded up to the last component's error.
  void value(double& hi, double& lo) const {
    hi = 0.0;
    lo = 0.0;
    for (int i = 0; i < n; ++i) {
      double s, e;
      two_sum(hi, c[i], s, e);
      hi = s;
      lo += e;
    }
    double s, e;
    two_sum(hi, lo, s, e);
    hi = s;
    lo = e;
  }
};

// Large arguments: x 2/pi mod 4 from the bits of 2/pi that matter at x's exponent. x is
// split into two halves of at most 27 bits so that each product with a 24-bit piece is
// exact; each product is reduced mod 4 (exactly) and summed exactly.
int reduce_large(double ax, double& yh, double& yl) {
  int e = 0;
  const double m = std::frexp(ax, &e);  // ax = m 2^e, m in [1/2, 1)
  const double mh = from_words(high_word(m), low_word(m) & 0xf8000000u);
  const double ml = m - mh;
  Expansion frac;
  double whole = 0.0;
  for (int k = 0; k < TWO_OVER_PI_N; ++k) {
    const int scale = e - 24 * (k + 1);  // product = (m * piece) 2^scale
    if (scale < -200) break;             // the rest is below 2^-170
    for (double half : {mh, ml}) {
      if (half == 0.0) continue;
      // half has its lowest bit at or above 2^-53, the piece is an integer.
      if (scale - 53 >= 2) continue;  // a multiple of 4
      double t = std::ldexp(half * static_cast<double>(TWO_OVER_PI[k]), scale);
      t = std::fmod(t, 4.0);
      const double fl = std::floor(t);
      whole += fl;
      if (t != fl) frac.add(t - fl);
    }
  }
  double hi, lo;
  frac.value(hi, lo);
  const double k = std::floor(hi + 0.5);
  frac.add(-k);
  frac.value(hi, lo);
  const int n = static_cast<int>(std::fmod(whole + k, 4.0));
  // (hi + lo) pi/2 as a head and a tail.
  double p, pe;
  two_prod(hi, PIO2_HI, p, pe);
  const double t = pe + (hi * PIO2_LO + lo * PIO2_HI);
  yh = p + t;
  yl = t - (yh - p);
  return n;
}

int reduce_pio2(double ax, double& yh, double& yl) {
  const std::uint32_t ix = high_word(ax);
  if (ix < 0x413921fbu) {  // |x| < 2^19 pi/2: n * PIO2_1 is exact
    const double fn = std::floor(ax * INV_PIO2 + 0.5);
    const int n = static_cast<int>(fn);
    double r = ax - fn * PIO2_1;  // exact
    double w = fn * PIO2_1T;
    yh = r - w;
    const int j = static_cast<int>(ix >> 20);
    int i = j - static_cast<int>((high_word(yh) >> 20) & 0x7ff);
    if (i > 16) {  // cancellation: take the next 33 bits of pi/2
      double t = r;
      w = fn * PIO2_2;
      r = t - w;
      w = fn * PIO2_2T - ((t - r) - w);
      yh = r - w;
      i = j - static_cast<int>((high_word(yh) >> 20) & 0x7ff);
      if (i > 49) {  // and the last ones
        t = r;
        w = fn * PIO2_3;
        r = t - w;
        w = fn * PIO2_3T - ((t - r) - w);
        yh = r - w;
      }
    }
    yl = (r - yh) - w;
    return n & 3;
  }
  return reduce_large(ax, yh, yl);
}

}  // namespace

double det_sin(double x) {
  const std::uint32_t ix = high_word(x) & 0x7fffffffu;
  if (ix < 0x3e400000u) return x;                    // |x| < 2^-27 (and +-0): sin x rounds to x
  if (ix <= 0x3fe921fbu) return kernel_sin(x, 0.0);  // |x| <= pi/4
  if (ix >= 0x7ff00000u) return x - x;                // NaN for infinity and NaN
  double yh, yl;
  const int n = reduce_pio2(std::fabs(x), yh, yl);
  double r;
  switch (n) {
    case 0: r = kernel_sin(yh, yl); break;
    case 1: r = kernel_cos(yh, yl); break;
    case 2: r = -kernel_sin(yh, yl); break;
    default: r = -kernel_cos(yh, yl); break;
  }
  return x < 0.0 ? -r : r;
}

double det_cos(double x) {
  const std::uint32_t ix = high_word(x) & 0x7fffffffu;
  if (ix <= 0x3fe921fbu) return kernel_cos(x, 0.0);
  if (ix >= 0x7ff00000u) return x - x;
  double yh, yl;
  const int n = reduce_pio2(std::fabs(x), yh, yl);
  switch (n) {
    case 0: return kernel_cos(yh, yl);
    case 1: return -kernel_sin(yh, yl);
    case 2: return -kernel_cos(yh, yl);
    default: return kernel_sin(yh, yl);
  }
}

// ---------------------------------------------------------------------------------------
// Natural logarithm: x = 2^k (1 + f) with 1 + f in [sqrt(2)/2, sqrt(2)); with s = f/(2+f),
// log(1+f) = f - f^2/2 + s (f^2/2 + R(s^2)), R a minimax polynomial.

constexpr double LN2_HI = 6.93147180369123816490e-01;
constexpr double LN2_LO = 1.90821492927058770002e-10;
constexpr double TWO54 = 1.80143985094819840000e+16;
constexpr double LG1 = 6.666666666666735130e-01;
constexpr double LG2 = 3.999999999940941908e-01;
constexpr double LG3 = 2.857142874366239149e-01;
constexpr double LG4 = 2.222219843214978396e-01;
constexpr double LG5 = 1.818357216161805012e-01;
constexpr double LG6 = 1.531383769920937332e-01;
constexpr double LG7 = 1.479819860511658591e-01;

double det_log(double x) {
  std::int32_t hx = static_cast<std::int32_t>(high_word(x));
  const std::uint32_t lx = low_word(x);
  int k = 0;
  if (hx < 0x00100000) {  // x < 2^-1022
    if (((hx & 0x7fffffff) | static_cast<std::int32_t>(lx)) == 0)
      return -std::numeric_limits<double>::infinity();
    if (hx < 0) return std::numeric_limits<double>::quiet_NaN();
    k -= 54;  // subnormal: scale up
    x *= TWO54;
    hx = static_cast<std::int32_t>(high_word(x));
  }
  if (hx >= 0x7ff00000) return x + x;  // +infinity or NaN
  k += (hx >> 20) - 1023;
  hx &= 0x000fffff;
  const std::int32_t i0 = (hx + 0x95f64) & 0x100000;
  // Normalise x or x/2 so that the mantissa is below sqrt(2).
  x = from_words(static_cast<std::uint32_t>(hx | (i0 ^ 0x3ff00000)), low_word(x));
  k += i0 >> 20;
  const double f = x - 1.0;
  const double dk = static_cast<double>(k);
  if ((0x000fffff & (2 + hx)) < 3) {  // |f| < 2^-20
    if (f == 0.0) return k == 0 ? 0.0 : dk * LN2_HI + dk * LN2_LO;
    const double R = f * f * (0.5 - 0.33333333333333333 * f);
    if (k == 0) return f - R;
    return dk * LN2_HI - ((R - dk * LN2_LO) - f);
  }
  const double s = f / (2.0 + f);
  const double z = s * s;
  const double w = z * z;
  const double t1 = w * (LG2 + w * (LG4 + w * LG6));
  const double t2 = z * (LG1 + w * (LG3 + w * (LG5 + w * LG7)));
  const double R = t2 + t1;
  // log(1+f) = f - f^2/2 + s (f^2/2 + R). The leading terms f - f^2/2 and k ln 2 are summed
  // as a head and a tail, so that the result is rounded once, nearly correctly.
  double hh, hl;
  two_prod(0.5 * f, f, hh, hl);  // f^2/2 exactly
  const double T = s * (hh + R);
  double a, ae, b, be;
  two_sum(f, -hh, a, ae);
  two_sum(a, T, b, be);
  double lo = (ae - hl) + be;
  if (k == 0) return b + lo;
  double c, ce;
  two_sum(dk * LN2_HI, b, c, ce);  // dk * LN2_HI is exact
  lo = lo + (ce + dk * LN2_LO);
  return c + lo;
}

// ---------------------------------------------------------------------------------------
// Logarithms in batches: det_log's common path (x normal, |f| >= 2^-20) on W arguments at
// once, lane by lane the same IEEE operations in the same order with the same constants,
// so each lane has det_log's bits. The build forbids contraction into fused
// multiply-adds, and no target here enables them. Lanes of other arguments are then
// recomputed by det_log itself.

namespace {

template <int W>
struct Lanes;
template <>
struct Lanes<2> {
  using d = double __attribute__((vector_size(16)));
  using u = std::uint64_t __attribute__((vector_size(16)));
};
template <>
struct Lanes<4> {
  using d = double __attribute__((vector_size(32)));
  using u = std::uint64_t __attribute__((vector_size(32)));
};

// Y[0 .. W-1] = det_log(X[0 .. W-1]).
template <int W>
[[gnu::always_inline]] inline void LOG_LANES(const double* X, double* Y) {
  using vd = typename Lanes<W>::d;
  using vu = typename Lanes<W>::u;
  vd x;
  std::memcpy(&x, X, sizeof x);
  const vu bits = __builtin_bit_cast(vu, x);
  // x = 2^k (1 + f) as det_log splits it, its high word taken from the upper 32 bits.
  const vu hi = bits >> 32;
  const vu hx = hi & 0x000fffffu;
  const vu i0 = (hx + 0x95f64u) & 0x100000u;
  const vd xn = __builtin_bit_cast(vd, (bits & 0x000fffffffffffffu) | ((i0 ^ 0x3ff00000u) << 32));
  // k in two's complement; 1.5 2^52 + k is exact, and so is the subtraction: dk = k.
  const vu k = (hi >> 20) - 1023u + (i0 >> 20);
  const vd dk = __builtin_bit_cast(vd, k + 0x4338000000000000u) - 0x1.8p52;
  const vd f = xn - 1.0;
  // Rare: not a normal positive finite number (a NaN fails both tests), or |f| < 2^-20,
  // which det_log tests as (0xfffff & (2 + hx)) < 3 (the top bit of the difference).
  const vu rare = ~__builtin_bit_cast(vu, (x >= 0x1p-1022) & (x < INFINITY)) |
                  ((((hx + 2u) & 0x000fffffu) - 3u) >> 63);

  const vd s = f / (2.0 + f);
  const vd z = s * s;
  const vd w = z * z;
  const vd t1 = w * (LG2 + w * (LG4 + w * LG6));
  const vd t2 = z * (LG1 + w * (LG3 + w * (LG5 + w * LG7)));
  const vd R = t2 + t1;
  // two_prod(0.5 * f, f, hh, hl)
  const vd pa = 0.5 * f;
  const vd hh = pa * f;
  vd t = 134217729.0 * pa;
  const vd ah = t - (t - pa), al = pa - ah;
  t = 134217729.0 * f;
  const vd bh = t - (t - f), bl = f - bh;
  const vd hl = ((ah * bh - hh) + ah * bl + al * bh) + al * bl;
  const vd T = s * (hh + R);
  // two_sum(f, -hh, a, ae)
  const vd nh = -hh;
  const vd a = f + nh;
  vd bb = a - f;
  const vd ae = (f - (a - bb)) + (nh - bb);
  // two_sum(a, T, b, be)
  const vd b = a + T;
  bb = b - a;
  const vd be = (a - (b - bb)) + (T - bb);
  const vd lo = (ae - hl) + be;
  const vd r0 = b + lo;  // k == 0
  // two_sum(dk * LN2_HI, b, c, ce)
  const vd kh = dk * LN2_HI;
  const vd c = kh + b;
  bb = c - kh;
  const vd ce = (kh - (c - bb)) + (b - bb);
  const vd lo1 = lo + (ce + dk * LN2_LO);
  const vd r1 = c + lo1;
  vd y = dk == 0.0 ? r0 : r1;
  for (int l = 0; l < W; ++l) {
    if (rare[l] != 0) y[l] = det_log(x[l]);
  }
  std::memcpy(Y, &y, sizeof y);
}

// The last few arguments take the lanes with 1.5 beside them, a common argument.
template <int W>
[[gnu::always_inline]] inline void LOG_BATCH(const double* X, double* Y, int N) {
  int i = 0;
  for (; i + W <= N; i += W) LOG_LANES<W>(X + i, Y + i);
  if (i < N) {
    double x[W], y[W];
    for (int l = 0; l < W; ++l) x[l] = i + l < N ? X[i + l] : 1.5;
    LOG_LANES<W>(x, y);
    for (int l = 0; i + l < N; ++l) Y[i + l] = y[l];
  }
}

void LOG_BATCH_2(const double* X, double* Y, int N) { LOG_BATCH<2>(X, Y, N); }

__attribute__((target("avx2"))) void LOG_BATCH_4(const double* X, double* Y, int N) {
  LOG_BATCH<4>(X, Y, N);
}

}  // namespace

namespace {
int LANE_LIMIT = 4;
}  // namespace

bool det_log_four_lanes() {
  static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
  return avx2 && LANE_LIMIT >= 4;
}

void det_log_limit_lanes(int LANES) { LANE_LIMIT = LANES; }

void det_log_batch(const double* X, double* Y, int N, int LANES) {
  if (LANES != 2 && det_log_four_lanes()) {
    LOG_BATCH_4(X, Y, N);
  } else {
    LOG_BATCH_2(X, Y, N);
  }
}

// ---------------------------------------------------------------------------------------
// Arc cosine: a rational approximation of asin on |x| < 1/2; beyond, through
// acos(x) = 2 asin(sqrt((1 - |x|)/2)).

constexpr double PI = 3.14159265358979311600e+00;
constexpr double PS0 = 1.66666666666666657415e-01;
constexpr double PS1 = -3.25565818622400915405e-01;
constexpr double PS2 = 2.01212532134862925881e-01;
constexpr double PS3 = -4.00555345006794114027e-02;
constexpr double PS4 = 7.91534994289814532176e-04;
constexpr double PS5 = 3.47933107596021167570e-05;
constexpr double QS1 = -2.40339491173441421878e+00;
constexpr double QS2 = 2.02094576023350569471e+00;
constexpr double QS3 = -6.88283971605453293030e-01;
constexpr double QS4 = 7.70381505559019352791e-02;

double asin_ratio(double z) {
  const double p = z * (PS0 + z * (PS1 + z * (PS2 + z * (PS3 + z * (PS4 + z * PS5)))));
  const double q = 1.0 + z * (QS1 + z * (QS2 + z * (QS3 + z * QS4)));
  return p / q;
}

double det_acos(double x) {
  const std::uint32_t hx = high_word(x);
  const std::uint32_t ix = hx & 0x7fffffffu;
  if (ix >= 0x3ff00000u) {  // |x| >= 1
    if (((ix - 0x3ff00000u) | low_word(x)) == 0) return x > 0.0 ? 0.0 : PI + 2.0 * PIO2_LO;
    return std::numeric_limits<double>::quiet_NaN();  // |x| > 1 or NaN
  }
  if (ix < 0x3fe00000u) {                            // |x| < 1/2
    if (ix <= 0x3c600000u) return PIO2_HI + PIO2_LO;  // |x| < 2^-57
    const double r = asin_ratio(x * x);
    return PIO2_HI - (x - (PIO2_LO - x * r));
  }
  if (hx & 0x80000000u) {  // x <= -1/2
    const double z = (1.0 + x) * 0.5;
    const double s = std::sqrt(z);
    const double w = asin_ratio(z) * s - PIO2_LO;
    return PI - 2.0 * (s + w);
  }
  // x >= 1/2: sqrt(z) as a 32-bit head df plus a correction c.
  const double z = (1.0 - x) * 0.5;
  const double s = std::sqrt(z);
  const double df = from_words(high_word(s), 0);
  const double c = (z - df * df) / (s + df);
  const double w = asin_ratio(z) * s + c;
  return 2.0 * (df + w);
}

}  // namespace common
