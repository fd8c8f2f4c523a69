// The checked conversion of a real to an integer.
#include <cmath>
#include <limits>
#include <string>

#include "common/failure.hpp"
#include "support/temp_dir.hpp"

namespace {

// Truncation toward zero lets values just past the int bounds still convert: 2147483647.9 gives
// 2147483647 and -2147483648.9 gives the minimum, since dropping the fraction lands both inside
// the range.
TEST(IntTest, TruncatesTowardZero) {
  const struct {
    double v;
    int expected;
  } cases[] = {
      {0.0, 0},          {-0.0, 0},         {2.9, 2},
      {-2.9, -2},        {0.999999, 0},     {-0.999999, 0},
      {1e9, 1000000000}, {2147483647.9, 2147483647},
      {-2147483648.9, -2147483647 - 1},
  };
  for (const auto& c : cases) EXPECT_EQ(common::INT(c.v), c.expected) << c.v;
  EXPECT_EQ(common::INT(3.99f), 3);
  // A float argument is accepted too; -16777215 is 2^24 - 1, which a float holds exactly, so the
  // result is exact.
  EXPECT_EQ(common::INT(-16777215.0f), -16777215);
}

TEST(IntTest, RefusesNonFiniteAndOutOfRangeValues) {
  const double inf = std::numeric_limits<double>::infinity();
  // 2147483648.0 is one past the int maximum and -2147483649.0 one below the minimum; these, the
  // infinities and NaN all give the same failure number.
  const double cases[] = {2147483648.0, -2147483649.0, 1e10, -1e10, 3e38,
                          inf,          -inf,          std::nan("")};
  for (double v : cases) {
    try {
      // The second argument names the value, and the failure message must contain it.
      common::INT(v, "the count");
      ADD_FAILURE() << "no failure for " << v;
    } catch (const common::Failure& e) {
      EXPECT_EQ(e.number(), common::ERR_INT_RANGE) << v;
      EXPECT_NE(std::string(e.what()).find("the count"), std::string::npos) << e.what();
    }
  }
}

TEST(RequireFinite, RefusesInfinitiesAndNotANumber) {
  // Large finite values and negative zero pass without a failure.
  common::require_finite(3.4e38, "a value");
  common::require_finite(-0.0, "a value");
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double v;
    const char* text;
  };
  for (Case c : {Case{inf, "grid value is +infinity"}, Case{-inf, "grid value is -infinity"},
                 Case{std::nan(""), "grid value is not a number"}}) {
    try {
      common::require_finite(c.v, "grid value");
      ADD_FAILURE() << "no failure for " << c.v;
    } catch (const common::Failure& e) {
      EXPECT_EQ(e.number(), common::ERR_NOT_FINITE);
      // The message is the fixed prefix, then the caller's name, then the kind of value, with the
      // sign of an infinity given.
      EXPECT_EQ(std::string(e.what()), std::string("error 26: value not finite: ") + c.text);
    }
  }
}

}  // namespace
