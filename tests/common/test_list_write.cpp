// Free-format writing: the fields of integers, reals and doubles, and the layout of
// items into records of at most 80 columns.
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "common/files.hpp"
#include "common/records.hpp"
#include "support/temp_dir.hpp"

namespace {

using common::format_double;
using common::format_int;
using common::format_real;

// format_int gives a 12-column right-justified field; the last case spells the most negative int
// as -2147483647 - 1, because the literal 2147483648 does not fit in an int.
TEST(FormatTest, Integers) {
  const struct {
    int v;
    const char* field;
  } cases[] = {
      {0, "           0"},
      {1, "           1"},
      {-42, "         -42"},
      {2147483647, "  2147483647"},
      {-2147483647 - 1, " -2147483648"},
  };
  // Streaming c.v into the check adds the input value to any failure message.
  for (const auto& c : cases) EXPECT_EQ(format_int(c.v), c.field) << c.v;
}

// The field is plain when the value rounded to 7 digits has a decimal exponent from -1 to 6, as
// printf_field below decides. For example, 45.6789f has exponent 1, so it gets 7 - 1 - 1 = 5
// decimals ("45.67890"). 7654321.5f has exponent 6, so it gets no decimals but keeps its point.
TEST(FormatTest, Reals) {
  const struct {
    float v;
    const char* field;
  } cases[] = {
      // Plain: 7 significant digits right-justified in 11 columns, then 4 blanks.
      {100.0f, "   100.0000    "},
      {123.4567f, "   123.4567    "},
      {45.6789f, "   45.67890    "},
      {-123.4567f, "  -123.4567    "},
      {1.0f, "   1.000000    "},
      {0.1f, "  0.1000000    "},
      {-0.1f, " -0.1000000    "},
      {0.5f, "  0.5000000    "},
      {0.12345678f, "  0.1234568    "},
      {7654321.5f, "   7654322.    "},
      {1234567.0f, "   1234567.    "},
      {9999999.0f, "   9999999.    "},
      {-9999999.0f, "  -9999999.    "},
      // Exponent form: one digit, the point, 7 digits, E, sign, 2 digits.
      {0.0f, "  0.0000000E+00"},
      {-0.0f, " -0.0000000E+00"},
      {10000000.0f, "  1.0000000E+07"},
      {12345678.0f, "  1.2345678E+07"},
      {-12345678.0f, " -1.2345678E+07"},
      {0.099999994f, "  9.9999994E-02"},
      {0.01f, "  9.9999998E-03"},  // 8 digits show the stored value,
      {-2.5e-20f, " -2.4999999E-20"},
      {FLT_MAX, "  3.4028235E+38"},
      {FLT_TRUE_MIN, "  1.4012985E-45"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_real(c.v), c.field) << c.v;
}

// For doubles the plain range is exponents -1 to 14. 0.0999 has exponent -2, so it takes exponent
// form with 16 significant digits and a 3-digit exponent.
TEST(FormatTest, Doubles) {
  const struct {
    double v;
    const char* field;
  } cases[] = {
      // Plain: 15 significant digits right-justified in 19 columns, then 5 blanks.
      {1.0, "   1.00000000000000     "},
      {-1.0, "  -1.00000000000000     "},
      {0.1, "  0.100000000000000     "},
      {1.0 / 3.0, "  0.333333333333333     "},
      {-2.0 / 3.0, " -0.666666666666667     "},
      {0.09999999999999999, "  0.100000000000000     "},  // rounds up to 0.1
      {123456789012345.0, "   123456789012345.     "},
      {999999999999999.0, "   999999999999999.     "},
      // Exponent form: one digit, the point, 15 digits, E, sign, 3 digits.
      {0.0, "  0.000000000000000E+000"},
      {-0.0, " -0.000000000000000E+000"},
      {1e15, "  1.000000000000000E+015"},
      // Rounded to 15 digits it is 10^15, so exponent form, whose 16 digits show more.
      {999999999999999.9, "  9.999999999999999E+014"},
      {-1.5e300, " -1.500000000000000E+300"},
      {1e-5, "  1.000000000000000E-005"},
      {0.0999, "  9.990000000000000E-002"},
      {DBL_MAX, "  1.797693134862316E+308"},
      {4.9406564584124654e-324, "  4.940656458412465E-324"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_double(c.v), c.field) << c.v;
}

// The fields as printf makes them ("%.*E" for the exponent, then "%#*.*f" or "%.*E"):
// the formatting must agree with it to the character on every kind of value.
std::string printf_field(double v, int sig, int maxexp, int plainw, int trail, int width,
                         int expdig) {
  // 64 characters hold the widest field made here, for example DBL_MAX with "%#*.*f" at 14
  // decimals would never arise because plain form stops at exponent 14.
  char buf[64];
  // NaN and the infinities are written as words, right-justified in the full field width.
  if (!std::isfinite(v)) {
    std::snprintf(buf, sizeof buf, "%*s", width, std::isnan(v) ? "NaN" : v < 0 ? "-Infinity" : "Infinity");
    return buf;
  }
  // The exponent is taken after rounding to sig digits. So 9999999.5f rounds to 1.000000E+07, gets
  // exponent 7, and takes exponent form even though its unrounded exponent is 6.
  std::snprintf(buf, sizeof buf, "%.*E", sig - 1, v);
  int ex = std::atoi(std::strchr(buf, 'E') + 1);
  // Zero always takes exponent form. ex >= -1 admits values from 0.1 up, so 0.0999 (exponent -2)
  // does not qualify.
  if (v != 0.0 && ex >= -1 && ex < maxexp) {
    // "#" keeps the decimal point when no decimals remain. sig - 1 - ex decimals keep sig
    // significant digits: 123.4567f has ex 2, so 7 - 1 - 2 = 4 decimals in 11 columns.
    std::snprintf(buf, sizeof buf, "%#*.*f", plainw, sig - 1 - ex, v);
    // Plain fields end with trail blanks, so both forms reach the same total width (11 + 4 = 15
    // for reals).
    return buf + std::string(static_cast<std::size_t>(trail), ' ');
  }
  // Exponent form shows sig digits after the point, so one digit more than the plain form: 8 for
  // reals, 16 for doubles.
  std::snprintf(buf, sizeof buf, "%.*E", sig, v);
  const char* e = std::strchr(buf, 'E');
  ex = std::atoi(e + 1);
  // s keeps the sign, digit, point and mantissa digits, dropping printf's own exponent.
  std::string s(buf, static_cast<std::size_t>(e - buf));
  char x[16];
  // The exponent is rebuilt with exactly expdig digits: "E-05" for reals, "E-005" for doubles,
  // "E+308" unchanged at three.
  std::snprintf(x, sizeof x, "E%c%0*d", ex < 0 ? '-' : '+', expdig, ex < 0 ? -ex : ex);
  s += x;
  // The result is left-padded to width; a field already that long gets no padding.
  return std::string(s.size() < static_cast<std::size_t>(width) ? width - s.size() : 0, ' ') + s;
}

TEST(FormatTest, AgreesWithPrintfOnEveryKindOfValue) {
  // A fixed seed makes the 60000 random values the same on every run.
  std::mt19937_64 gen(2026u);
  std::vector<double> values{0.5, 1.5, 2.5, -2.5, 0.125, 12345.625, 1234567.5, 9999999.5,
                             0.09999999, 0.099999995, 999999999999999.5, 1e-300, 1e300,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
  // Powers of ten and their neighbours, where the form and the exponent change.
  for (int p = -40; p <= 40; ++p) {
    double t = std::pow(10.0, p);
    for (int k = 0; k < 4; ++k) {
      values.push_back(t);
      values.push_back(-t);
      // The float nearest the power of ten is included too, since format_real sees that value
      // rather than the double.
      values.push_back(static_cast<float>(t));
      // The two steps with k < 2 move toward zero and the later ones back toward 1e308. The pushed
      // values are t and its neighbours one and two representable steps below.
      t = std::nextafter(t, k < 2 ? 0.0 : 1e308);
    }
  }
  for (int i = 0; i < 60000; ++i) {
    // Any bits; halves of the last digit shown (dyadic values, whose ties are exact);
    // plain decimals.
    values.push_back(std::bit_cast<double>(gen()));
    // Any 32-bit pattern read as a float, including NaNs, infinities and subnormals.
    values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(gen())));
    const int m = static_cast<int>(gen() % 40);
    // An integer below 1e11 scaled by 2^-m is exactly representable. Halves of the last digit
    // shown are therefore exact ties, which tests how printf rounds them.
    values.push_back(std::ldexp(static_cast<double>(gen() % 100000000000ull), -m));
    values.push_back(static_cast<float>(std::ldexp(static_cast<double>(gen() % 100000000ull), -m)));
    // Decimals with three places, from 0 to 1999.999.
    values.push_back(static_cast<double>(gen() % 2000000) / 1000.0);
  }
  for (double v : values) {
    const auto f = static_cast<float>(v);
    // A finite double beyond float range becomes infinite as a float; the real check runs only
    // when the conversion kept the value's kind.
    if (std::isfinite(f) || !std::isfinite(v)) {
      // Real layout: 7 digits, plain below exponent 7, 11 columns plus 4 blanks, 15 in all, 2
      // exponent digits. hexfloat prints the exact bits of a failing value.
      ASSERT_EQ(format_real(f), printf_field(f, 7, 7, 11, 4, 15, 2)) << std::hexfloat << f;
    }
    // Double layout: 15 digits, plain below exponent 15, 19 columns plus 5 blanks, 24 in all, 3
    // exponent digits.
    ASSERT_EQ(format_double(v), printf_field(v, 15, 15, 19, 5, 24, 3)) << std::hexfloat << v;
  }
}

using Item = std::variant<int, float, double, std::string, common::Text>;

struct LayoutCase {
  const char* what;
  std::vector<Item> items;
  std::vector<std::string> records;
};

std::string rep(char c, std::size_t n) { return std::string(n, c); }
// ints(n) is the record made by the integers 1 to n side by side, n * 12 columns.
std::string ints(int n) {
  std::string s;
  for (int k = 1; k <= n; ++k) s += format_int(k);
  return s;
}
std::vector<Item> int_items(int n) {
  std::vector<Item> v;
  for (int k = 1; k <= n; ++k) v.emplace_back(k);
  return v;
}
// a is taken by value, so the caller's vector is copied and then extended.
std::vector<Item> concat(std::vector<Item> a, const std::vector<Item>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The writer is built on a file that is never opened. The test reads back w.records() instead,
// without calling end.
std::vector<std::string> lay_out(const std::vector<Item>& items) {
  common::TextFile unused;
  common::ListWrite w(unused);
  // std::visit calls the writer overload matching the alternative the item holds: int, float,
  // double, string or Text.
  for (const Item& it : items) std::visit([&w](const auto& v) { w(v); }, it);
  return w.records();
}

// A record takes at most 80 columns. Integers are 12 wide, so six fill 72 and a seventh would
// reach 84. Reals are 15 wide, so five fill 75. Doubles are 24 wide, so three fill 72. Text longer
// than 79 characters is cut into pieces of 79, each starting a record with a blank. t200 gives
// pieces of 79, 79 and 42.
TEST(ListWriteTest, Layout) {
  const std::string t200 = rep('a', 100) + rep('b', 100);
  const LayoutCase cases[] = {
      {"no items", {}, {}},
      {"six integers fill 72 columns", int_items(6), {ints(6)}},
      {"a seventh starts a new record", int_items(7), {ints(6), format_int(7)}},
      {"five reals fill 75 columns",
       {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
       {rep(' ', 0) + format_real(1) + format_real(1) + format_real(1) + format_real(1) +
            format_real(1),
        format_real(1)}},
      {"three doubles per record",
       {1.0, 2.0, 3.0, 4.0},
       {format_double(1) + format_double(2) + format_double(3), format_double(4)}},
      {"a text starts with a blank", {std::string("ABC")}, {" ABC"}},
      {"a text after a text has no separator",
       {std::string("AB"), std::string("CD")},
       {" ABCD"}},
      {"a text after a number gets a blank",
       {5, std::string("W")},
       {format_int(5) + " W"}},
      {"a number after a text gets none",
       {std::string("0 0 W="), 100.0f},
       {" 0 0 W=   100.0000    "}},
      {"a duplicate-report record",
       {std::string("I,XI,YI,U1="), 3, 1.5f, -2.5f, 1e8f},
       {" I,XI,YI,U1=           3   1.500000      -2.500000      1.0000000E+08"}},
      {"a text with its blank filling exactly 80 columns after a number",
       {1, rep('x', 67)},
       {format_int(1) + " " + rep('x', 67)}},
      {"one more character starts a new record",
       {1, rep('x', 68)},
       {format_int(1), " " + rep('x', 68)}},
      {"a text after six integers fits in the last 8 columns",
       concat(int_items(6), {std::string("ABCDEFG")}),
       {ints(6) + " ABCDEFG"}},
      {"and moves to a new record when it does not",
       concat(int_items(6), {std::string("ABCDEFGH")}),
       {ints(6), " ABCDEFGH"}},
      {"a text after a text filling exactly 80 columns",
       {rep('a', 70), rep('b', 9)},
       {" " + rep('a', 70) + rep('b', 9)}},
      {"a text after a text that does not fit starts a record with its blank",
       {rep('a', 70), rep('b', 10)},
       {" " + rep('a', 70), " " + rep('b', 10)}},
      {"a number that does not fit after a text",
       {rep('a', 70), 1},
       {" " + rep('a', 70), format_int(1)}},
      {"a 79-character text takes one whole record", {rep('x', 79)}, {" " + rep('x', 79)}},
      {"an 80-character text takes two records",
       {rep('x', 79) + "y"},
       {" " + rep('x', 79), " y"}},
      {"an 80-character blank-padded text takes two records",
       {common::Text("TITLE")},
       {" TITLE" + rep(' ', 74), "  "}},
      {"a long text after a number starts a new record and continues",
       {7, t200},
       {format_int(7), " " + t200.substr(0, 79), " " + t200.substr(79, 79),
        " " + t200.substr(158)}},
      {"a long text after a text continues the same way",
       {std::string("AB"), t200, 1},
       {" AB", " " + t200.substr(0, 79), " " + t200.substr(79, 79),
        " " + t200.substr(158) + format_int(1)}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> got = lay_out(c.items);
    EXPECT_EQ(got, c.records);
    // Every record produced, whatever the case, must keep to 80 columns.
    for (const std::string& r : got) EXPECT_LE(r.size(), 80u) << r;
  }
}

class ListWriteFileTest : public test_support::TempDirTest {};

TEST_F(ListWriteFileTest, RecordsEndWithCrLf) {
  common::TextFile f;
  f.open("out.dat");
  common::ListWrite w1(f);
  // Each call returns the writer, so items chain; end writes the pending record followed by CR LF.
  w1(1)(2.5f).end();
  common::ListWrite w2(f);
  w2.end();  // no items: one empty record
  common::ListWrite w3(f);
  // " A" (2 columns) plus three doubles (72) makes 74. The fourth double would pass 80, so it
  // starts a second record.
  w3("A")(1.0)(2.0)(3.0)(4.0).end();
  f.close();
  EXPECT_EQ(get("out.dat"), format_int(1) + format_real(2.5f) + "\r\n" + "\r\n" + " A" +
                                format_double(1) + format_double(2) + format_double(3) +
                                "\r\n" + format_double(4) + "\r\n");
}

TEST_F(ListWriteFileTest, WrittenValuesReadBackExactly) {
  const float reals[] = {123.4567f, -0.1f, 1e-30f, FLT_MAX, 3.1415927f, 0.0f, 7654321.5f};
  const double doubles[] = {1.0 / 3.0, -1e-300, 123456789.123456789, 0.1, 2.0 / 3.0e20,
                            DBL_MAX, -DBL_MAX};
  common::TextFile f;
  f.open("out.dat");
  {
    common::ListWrite w(f);
    for (float v : reals) w(v);
    for (double v : doubles) w(v);
    // end inside the block writes the record before the file is rewound and read.
    w.end();
  }
  f.rewind();
  common::ListRead r(f);
  for (float v : reals) {
    // got starts at -1, so a read that stores nothing fails the comparison.
    float got = -1;
    r(got);
    // 7 significant digits in plain notation, 8 in exponent form.
    EXPECT_NEAR(got, v, std::fabs(v) * 5e-7f) << v;
  }
  for (double v : doubles) {
    double got = -1;
    r(got);
    // 5e-15 relative is half a unit in the fifteenth significant digit of the double fields.
    EXPECT_NEAR(got, v, std::fabs(v) * 5e-15) << v;
  }
  r.end();
}

}  // namespace
