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

struct IntegerCase {
    const char* text;
    std::int32_t expected;
};

// Rule F with the default 660.
class RuleF : public testing::TestWithParam<IntegerCase> {};

TEST_P(RuleF, GivesTheNumberInFullElseTheDefault) {
    EXPECT_EQ(ReadIntegerRuleF(GetParam().text, 660), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RuleF,
    testing::Values(IntegerCase{"600", 600}, IntegerCase{"0", 0}, IntegerCase{"-600", -600},
                    IntegerCase{"+600", 600}, IntegerCase{"  600", 600}, IntegerCase{"00600", 600},
                    IntegerCase{"2147483647", 2147483647},
                    IntegerCase{"-2147483648", std::numeric_limits<std::int32_t>::min()},
                    IntegerCase{"2147483648", 660}, IntegerCase{"-2147483649", 660},
                    IntegerCase{"99999999999999999999999999", 660}, IntegerCase{"", 660},
                    IntegerCase{" ", 660}, IntegerCase{"+", 660}, IntegerCase{"600 ", 660},
                    IntegerCase{"600x", 660}, IntegerCase{"12.5", 660}, IntegerCase{"abc", 660},
                    IntegerCase{"- 5", 660}, IntegerCase{"\t5", 660}, IntegerCase{"--5", 660},
                    IntegerCase{"1e3", 660}),
    [](const auto& p) { return CaseName(p.index, p.param.text); });

// Rule Z with the default 540, before any lower bound.
class RuleZ : public testing::TestWithParam<IntegerCase> {};

TEST_P(RuleZ, GivesTheNumberOrItsLeadingDigitsAndTheDefaultForZero) {
    EXPECT_EQ(ReadIntegerRuleZ(GetParam().text, 540), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RuleZ,
    testing::Values(IntegerCase{"600", 600}, IntegerCase{"-600", -600}, IntegerCase{"0", 540},
                    IntegerCase{"-0", 540}, IntegerCase{"600x", 600}, IntegerCase{"-600x", 600},
                    IntegerCase{" +12.9", 12}, IntegerCase{"  7 days", 7}, IntegerCase{"abc", 540},
                    IntegerCase{"", 540}, IntegerCase{"-", 540}, IntegerCase{"0x10", 540},
                    IntegerCase{"600 ", 600}, IntegerCase{"2147483647x", 2147483647},
                    IntegerCase{"-2147483648", std::numeric_limits<std::int32_t>::min()},
                    // Leading digits beyond 32 bits give the default.
                    IntegerCase{"2147483648", 540}, IntegerCase{"-2147483648x", 540},
                    IntegerCase{"99999999999999999999999999x", 540},
                    IntegerCase{"000000000000000000000000042x", 42}),
    [](const auto& p) { return CaseName(p.index, p.param.text); });

struct RealReadCase {
    const char* text;
    std::optional<double> expected;
};

class RealReading : public testing::TestWithParam<RealReadCase> {};

TEST_P(RealReading, FollowsTheGrammar) {
    const auto got = ParseReal(GetParam().text);
    EXPECT_EQ(got, GetParam().expected) << GetParam().text;
    EXPECT_EQ(ReadReal(GetParam().text), GetParam().expected.value_or(0.0));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RealReading,
    testing::Values(
        RealReadCase{"0", 0.0}, RealReadCase{"12.5", 12.5}, RealReadCase{"  12.5  ", 12.5},
        RealReadCase{"+1", 1.0}, RealReadCase{"-30", -30.0}, RealReadCase{"1.2346E5", 123460.0},
        RealReadCase{"1e3", 1000.0}, RealReadCase{"1E+3", 1000.0}, RealReadCase{"25e-1", 2.5},
        RealReadCase{".5", 0.5}, RealReadCase{"5.", 5.0}, RealReadCase{"-.5e1", -5.0},
        RealReadCase{"1.e2", 100.0}, RealReadCase{".", 0.0}, RealReadCase{"00012", 12.0},
        RealReadCase{"1.7976931348623157E308", DBL_MAX},
        RealReadCase{"-1.7976931348623157E308", -DBL_MAX},
        RealReadCase{"4.9407E-324", std::numeric_limits<double>::denorm_min()},
        RealReadCase{"0E99999999999999999999", 0.0}, RealReadCase{"12,5", std::nullopt},
        RealReadCase{"1.2.3", std::nullopt}, RealReadCase{"1e", std::nullopt},
        RealReadCase{"1e+", std::nullopt}, RealReadCase{"E5", std::nullopt},
        RealReadCase{"1e5.5", std::nullopt}, RealReadCase{"1 2", std::nullopt},
        RealReadCase{"\t1", std::nullopt}, RealReadCase{"", std::nullopt},
        RealReadCase{"  ", std::nullopt}, RealReadCase{"+", std::nullopt},
        RealReadCase{"--1", std::nullopt}, RealReadCase{"0x10", std::nullopt},
        RealReadCase{"nan", std::nullopt}, RealReadCase{"NAN", std::nullopt},
        RealReadCase{"inf", std::nullopt}, RealReadCase{"-Infinity", std::nullopt},
        RealReadCase{"1e309", std::nullopt}, RealReadCase{"-1e309", std::nullopt},
        RealReadCase{"1e-400", std::nullopt}, RealReadCase{"1E99999999999999999999", std::nullopt}),
    [](const auto& p) { return CaseName(p.index, p.param.text); });

struct RealWriteCase {
    double value;
    const char* text;
};

class RealWriting : public testing::TestWithParam<RealWriteCase> {};

TEST_P(RealWriting, UsesTheFiveDigitFormOnlyWhereItIsExact) {
    EXPECT_EQ(WriteReal(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RealWriting,
    testing::Values(
        // Five-digit form, read back exactly.
        RealWriteCase{0.0, "0"}, RealWriteCase{12.5, "12.5"}, RealWriteCase{540.0, "540"},
        RealWriteCase{-30.0, "-30"}, RealWriteCase{2500000.0, "2.5E6"},
        RealWriteCase{0.00005, "5E-5"}, RealWriteCase{99999.0, "99999"},
        RealWriteCase{100000.0, "1E5"}, RealWriteCase{0.0001, "0.0001"}, RealWriteCase{0.1, "0.1"},
        RealWriteCase{1e15, "1E15"}, RealWriteCase{-1e-20, "-1E-20"},
        RealWriteCase{std::numeric_limits<double>::denorm_min(), "4.9407E-324"},
        // Shortest exact text where five digits would lose the value.
        RealWriteCase{1234.56, "1234.56"}, RealWriteCase{99999.4, "99999.4"},
        RealWriteCase{99999.6, "99999.6"}, RealWriteCase{123456.0, "123456"},
        RealWriteCase{1443217.0, "1443217"}, RealWriteCase{-1443217.5, "-1443217.5"},
        RealWriteCase{1.0 / 3.0, "0.3333333333333333"},
        RealWriteCase{0.00012345678, "0.00012345678"},
        RealWriteCase{0.000012345678, "1.2345678E-5"},
        RealWriteCase{123456789012345.0, "123456789012345"},
        RealWriteCase{1234567890123456.0, "1.234567890123456E15"},
        RealWriteCase{DBL_MAX, "1.7976931348623157E308"},
        RealWriteCase{-DBL_MAX, "-1.7976931348623157E308"},
        RealWriteCase{DBL_MIN, "2.2250738585072014E-308"},
        // Not a real the file can hold, or no sign worth keeping.
        RealWriteCase{-0.0, "0"}, RealWriteCase{std::numeric_limits<double>::quiet_NaN(), "0"},
        RealWriteCase{std::numeric_limits<double>::infinity(), "0"},
        RealWriteCase{-std::numeric_limits<double>::infinity(), "0"}),
    [](const auto& p) { return CaseName(p.index, p.param.text); });

// Writes then reads; the text must be a real under the reading rule and give the same double.
void ExpectRoundTrip(double value) {
    const std::string text = WriteReal(value);
    const auto back = ParseReal(text);
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_EQ(*back, value) << text;
}

TEST(RealRoundTrip, WholeDurationsAreWrittenAsBefore) {
    for (int minutes = -99999; minutes <= 99999; ++minutes) {
        ASSERT_EQ(WriteReal(minutes), std::to_string(minutes));
    }
}

TEST(RealRoundTrip, EveryFiniteValueReadsBackExactly) {
    std::mt19937_64 random(20240601);
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t bits = random();
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) {
            ExpectRoundTrip(value);
        }
    }
    std::uniform_int_distribution<std::int64_t> stamps(0, std::int64_t{1} << 53);
    std::uniform_real_distribution<double> fractions(-1e6, 1e6);
    for (int i = 0; i < 50000; ++i) {
        ExpectRoundTrip(static_cast<double>(stamps(random)));
        ExpectRoundTrip(fractions(random));
    }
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
