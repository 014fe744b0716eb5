/*
 * Pins how integers, reals and flags are read from and written to settings text, with tables of
 * literal cases and sweeps over many doubles. Each table feeds one parameterised suite, so
 * covering a new input takes one more row. The two integer rules have separate tables because they
 * part ways on trailing text, on zero and on when the default wins. Reals are checked for reading
 * alone, for writing alone, and then for writing followed by reading, where the two functions must
 * agree exactly.
 */
#include "settings/ConfigValues.h"

#include <gtest/gtest.h>

#include "CaseName.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace drovana {
namespace {

// A row leaves out the default, since each suite passes its own constant: expected holds 660 (rule
// F) or 540 (rule Z) wherever the default has to win.
struct IntegerCase {
    const char* text;
    std::int32_t expected;
};

// Rule F with the default 660.
class RuleF : public testing::TestWithParam<IntegerCase> {};

// No row has the text "660", so an expected 660 can only come from the default.
TEST_P(RuleF, GivesTheNumberInFullElseTheDefault) {
    EXPECT_EQ(ReadIntegerRuleF(GetParam().text, 660), GetParam().expected) << GetParam().text;
}

// After leading spaces and one sign, the digits must run to the very end: "  600" gives 600, but
// "600 " gives 660. A tab is not skipped as a space is. Zero and negative numbers are real results
// here. A number outside 32 bits is neither wrapped nor clamped: 2147483647 is kept, 2147483648
// falls back to 660.
const IntegerCase kRuleFCases[] = {
    {.text = "600", .expected = 600},
    {.text = "0", .expected = 0},
    {.text = "-600", .expected = -600},
    {.text = "+600", .expected = 600},
    {.text = "  600", .expected = 600},
    {.text = "00600", .expected = 600},
    {.text = "2147483647", .expected = 2147483647},
    {.text = "-2147483648", .expected = std::numeric_limits<std::int32_t>::min()},
    {.text = "2147483648", .expected = 660},
    {.text = "-2147483649", .expected = 660},
    {.text = "99999999999999999999999999", .expected = 660},
    {.text = "", .expected = 660},
    {.text = " ", .expected = 660},
    {.text = "+", .expected = 660},
    {.text = "600 ", .expected = 660},
    {.text = "600x", .expected = 660},
    {.text = "12.5", .expected = 660},
    {.text = "abc", .expected = 660},
    {.text = "- 5", .expected = 660},
    {.text = "\t5", .expected = 660},
    {.text = "--5", .expected = 660},
    {.text = "1e3", .expected = 660},
};

// GoogleTest wants parameter names that are unique and free of punctuation, which texts such as
// "+" or "" are not, so the row's index goes to CaseName along with its text.
INSTANTIATE_TEST_SUITE_P(Table, RuleF, testing::ValuesIn(kRuleFCases),
                         [](const auto& p) { return CaseName(p.index, p.param.text); });

// Rule Z with the default 540, before any lower bound.
class RuleZ : public testing::TestWithParam<IntegerCase> {};

TEST_P(RuleZ, GivesTheNumberOrItsLeadingDigitsAndTheDefaultForZero) {
    EXPECT_EQ(ReadIntegerRuleZ(GetParam().text, 540), GetParam().expected) << GetParam().text;
}

// A whole number keeps its sign, but once other text follows, only the leading digits count:
// "-600" gives -600, while "-600x" gives 600. That is also why "-2147483648" fits and
// "-2147483648x" does not, as its bare digits are one above the largest value. A result of zero
// gives the default, so "0x10", with leading digits "0", yields 540. Leading zeros do not count
// towards the range.
const IntegerCase kRuleZCases[] = {
    {.text = "600", .expected = 600},
    {.text = "-600", .expected = -600},
    {.text = "0", .expected = 540},
    {.text = "-0", .expected = 540},
    {.text = "600x", .expected = 600},
    {.text = "-600x", .expected = 600},
    {.text = " +12.9", .expected = 12},
    {.text = "  7 days", .expected = 7},
    {.text = "abc", .expected = 540},
    {.text = "", .expected = 540},
    {.text = "-", .expected = 540},
    {.text = "0x10", .expected = 540},
    {.text = "600 ", .expected = 600},
    {.text = "2147483647x", .expected = 2147483647},
    {.text = "-2147483648", .expected = std::numeric_limits<std::int32_t>::min()},
    // Leading digits beyond 32 bits give the default.
    {.text = "2147483648", .expected = 540},
    {.text = "-2147483648x", .expected = 540},
    {.text = "99999999999999999999999999x", .expected = 540},
    {.text = "000000000000000000000000042x", .expected = 42},
};

INSTANTIATE_TEST_SUITE_P(Table, RuleZ, testing::ValuesIn(kRuleZCases),
                         [](const auto& p) { return CaseName(p.index, p.param.text); });

// An empty expected means the text is refused, which differs from a text that reads as 0.0, such
// as ".".
struct RealReadCase {
    const char* text;
    std::optional<double> expected;
};

class RealReading : public testing::TestWithParam<RealReadCase> {};

// Each row checks both readers. ParseReal reports a refusal as nullopt, and ReadReal must turn
// that into 0.0, so for "nan" the two expected results are nullopt and 0.0.
TEST_P(RealReading, FollowsTheGrammar) {
    const auto got = ParseReal(GetParam().text);
    EXPECT_EQ(got, GetParam().expected) << GetParam().text;
    EXPECT_EQ(ReadReal(GetParam().text), GetParam().expected.value_or(0.0));
}

// Spaces may surround the number but a tab may not, and an exponent mark needs digits after it and
// a number before it. Range is judged on the value, not on the exponent's size:
// "0E99999999999999999999" is 0, while "1E99999999999999999999" is refused. Underflow is refused
// too, so "1e-400" does not become 0, yet the smallest subnormal is still read.
const RealReadCase kRealReadingCases[] = {
    {.text = "0", .expected = 0.0},
    {.text = "12.5", .expected = 12.5},
    {.text = "  12.5  ", .expected = 12.5},
    {.text = "+1", .expected = 1.0},
    {.text = "-30", .expected = -30.0},
    {.text = "1.2346E5", .expected = 123460.0},
    {.text = "1e3", .expected = 1000.0},
    {.text = "1E+3", .expected = 1000.0},
    {.text = "25e-1", .expected = 2.5},
    {.text = ".5", .expected = 0.5},
    {.text = "5.", .expected = 5.0},
    {.text = "-.5e1", .expected = -5.0},
    {.text = "1.e2", .expected = 100.0},
    {.text = ".", .expected = 0.0},
    {.text = "00012", .expected = 12.0},
    {.text = "1.7976931348623157E308", .expected = DBL_MAX},
    {.text = "-1.7976931348623157E308", .expected = -DBL_MAX},
    {.text = "4.9407E-324", .expected = std::numeric_limits<double>::denorm_min()},
    {.text = "0E99999999999999999999", .expected = 0.0},
    {.text = "12,5", .expected = std::nullopt},
    {.text = "1.2.3", .expected = std::nullopt},
    {.text = "1e", .expected = std::nullopt},
    {.text = "1e+", .expected = std::nullopt},
    {.text = "E5", .expected = std::nullopt},
    {.text = "1e5.5", .expected = std::nullopt},
    {.text = "1 2", .expected = std::nullopt},
    {.text = "\t1", .expected = std::nullopt},
    {.text = "", .expected = std::nullopt},
    {.text = "  ", .expected = std::nullopt},
    {.text = "+", .expected = std::nullopt},
    {.text = "--1", .expected = std::nullopt},
    {.text = "0x10", .expected = std::nullopt},
    {.text = "nan", .expected = std::nullopt},
    {.text = "NAN", .expected = std::nullopt},
    {.text = "inf", .expected = std::nullopt},
    {.text = "-Infinity", .expected = std::nullopt},
    {.text = "1e309", .expected = std::nullopt},
    {.text = "-1e309", .expected = std::nullopt},
    {.text = "1e-400", .expected = std::nullopt},
    {.text = "1E99999999999999999999", .expected = std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Table, RealReading, testing::ValuesIn(kRealReadingCases),
                         [](const auto& p) { return CaseName(p.index, p.param.text); });

struct RealWriteCase {
    double value;
    const char* text;
};

class RealWriting : public testing::TestWithParam<RealWriteCase> {};

// The comparison is on the text itself, so it also fixes the spelling: a capital E, no plus sign
// in the exponent and no padding zeros.
TEST_P(RealWriting, UsesTheFiveDigitFormOnlyWhereItIsExact) {
    EXPECT_EQ(WriteReal(GetParam().value), GetParam().text);
}

// Five digits are kept only if they read back as the same double. 2500000 does so as "2.5E6", but
// 123456 would become 1.2346E5, which reads as 123460, so all six digits are written. The longer
// form also switches to an exponent by size: the 15-digit 123456789012345 stays plain and the
// 16-digit 1234567890123456 does not. At the small end, 0.00012345678 stays plain and a tenth of
// it gets E-5.
const RealWriteCase kRealWritingCases[] = {
    // Five-digit form, read back exactly.
    {.value = 0.0, .text = "0"},
    {.value = 12.5, .text = "12.5"},
    {.value = 540.0, .text = "540"},
    {.value = -30.0, .text = "-30"},
    {.value = 2500000.0, .text = "2.5E6"},
    {.value = 0.00005, .text = "5E-5"},
    {.value = 99999.0, .text = "99999"},
    {.value = 100000.0, .text = "1E5"},
    {.value = 0.0001, .text = "0.0001"},
    {.value = 0.1, .text = "0.1"},
    {.value = 1e15, .text = "1E15"},
    {.value = -1e-20, .text = "-1E-20"},
    {.value = std::numeric_limits<double>::denorm_min(), .text = "4.9407E-324"},
    // Shortest exact text where five digits would lose the value.
    {.value = 1234.56, .text = "1234.56"},
    {.value = 99999.4, .text = "99999.4"},
    {.value = 99999.6, .text = "99999.6"},
    {.value = 123456.0, .text = "123456"},
    {.value = 1443217.0, .text = "1443217"},
    {.value = -1443217.5, .text = "-1443217.5"},
    {.value = 1.0 / 3.0, .text = "0.3333333333333333"},
    {.value = 0.00012345678, .text = "0.00012345678"},
    {.value = 0.000012345678, .text = "1.2345678E-5"},
    {.value = 123456789012345.0, .text = "123456789012345"},
    {.value = 1234567890123456.0, .text = "1.234567890123456E15"},
    {.value = DBL_MAX, .text = "1.7976931348623157E308"},
    {.value = -DBL_MAX, .text = "-1.7976931348623157E308"},
    {.value = DBL_MIN, .text = "2.2250738585072014E-308"},
    // Not a real the file can hold, or no sign worth keeping.
    {.value = -0.0, .text = "0"},
    {.value = std::numeric_limits<double>::quiet_NaN(), .text = "0"},
    {.value = std::numeric_limits<double>::infinity(), .text = "0"},
    {.value = -std::numeric_limits<double>::infinity(), .text = "0"},
};

INSTANTIATE_TEST_SUITE_P(Table, RealWriting, testing::ValuesIn(kRealWritingCases),
                         [](const auto& p) { return CaseName(p.index, p.param.text); });

// Writes then reads; the text must be a real under the reading rule and give the same double.
void ExpectRoundTrip(double value) {
    const std::string text = WriteReal(value);
    const auto back = ParseReal(text);
    // A fatal failure leaves only this helper, before the empty optional is dereferenced; the
    // caller's loop goes on with its next value.
    ASSERT_TRUE(back.has_value()) << text;
    // Compares with plain ==, without a tolerance. Negative zero equals zero under it, so writing
    // -0.0 as "0" still passes.
    EXPECT_EQ(*back, value) << text;
}

// The range stops at 99999 because 100000 is written "1E5", which std::to_string would not match.
// ASSERT ends the test at the first mismatch instead of reporting up to 199999 of them.
TEST(RealRoundTrip, WholeDurationsAreWrittenAsBefore) {
    for (int minutes = -99999; minutes <= 99999; ++minutes) {
        ASSERT_EQ(WriteReal(minutes), std::to_string(minutes));
    }
}

TEST(RealRoundTrip, EveryFiniteValueReadsBackExactly) {
    // A fixed seed makes the raw 64-bit values the same on each run, so a failing value can be
    // found again.
    std::mt19937_64 random(20240601);
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t bits = random();
        double value = 0.0;
        // Reading random bits as a double spreads the values over all exponents, subnormals
        // included, which a uniform range of doubles would hardly touch. Infinities and NaN turn
        // up too and are skipped, because WriteReal gives "0" for them.
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) {
            ExpectRoundTrip(value);
        }
    }
    // Integers up to 2^53 are exact as doubles, so the cast below does not round and large whole
    // numbers are tested as they are.
    std::uniform_int_distribution<std::int64_t> stamps(0, std::int64_t{1} << 53);
    std::uniform_real_distribution<double> fractions(-1e6, 1e6);
    for (int i = 0; i < 50000; ++i) {
        ExpectRoundTrip(static_cast<double>(stamps(random)));
        ExpectRoundTrip(fractions(random));
    }
    // The number of digits and the exponent change at powers of ten, so each power is tried with
    // its nearest neighbours, the upper one negated. At -324 the power itself rounds to zero and
    // its upper neighbour is the smallest subnormal.
    for (int exponent = -324; exponent <= 308; ++exponent) {
        const double power = std::pow(10.0, exponent);
        ExpectRoundTrip(power);
        ExpectRoundTrip(std::nextafter(power, 0.0));
        ExpectRoundTrip(-std::nextafter(power, DBL_MAX));
    }
    for (const double edge :
         {DBL_MAX, -DBL_MAX, DBL_MIN, -DBL_MIN, std::numeric_limits<double>::denorm_min(), 0.0}) {
        ExpectRoundTrip(edge);
    }
}

// Flags are compared as text, not as numbers: only the exact "0" is off, so "00" and " 0" are on.
// The default is used for empty text alone. Writing knows just two forms, so a flag read from
// "yes" would be written as "1".
TEST(Flags, EmptyGivesTheDefaultOnlyZeroIsOff) {
    EXPECT_TRUE(ReadFlag("", true));
    EXPECT_FALSE(ReadFlag("", false));
    EXPECT_FALSE(ReadFlag("0", true));
    EXPECT_TRUE(ReadFlag("yes", false));
    EXPECT_TRUE(ReadFlag("00", false));
    EXPECT_TRUE(ReadFlag(" 0", false));
    EXPECT_EQ(FlagText(true), "1");
    EXPECT_EQ(FlagText(false), "0");
}

}  // namespace
}  // namespace drovana
