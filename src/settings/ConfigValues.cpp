/*
 * Turns the texts of config.cfg into integers, reals and flags, and reals back into text. The
 * parsers are built from small scanners that take a position and return the next one, so a text is
 * walked once from left to right through spaces, sign and digits. Writing a real takes its decimal
 * digits from std::to_chars, lays them out as fixed or scientific text, and uses ParseReal to test
 * whether five digits are enough. The functions keep no state and do not depend on the locale.
 */
#include "settings/ConfigValues.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace drovana {
namespace {

constexpr std::uint64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Compares directly, so negative chars are fine; std::isdigit is undefined for them.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t SkipSpaces(std::string_view text, std::size_t i) {
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    return i;
}

// Skips an optional sign; tells whether it was "-".
std::size_t SkipSign(std::string_view text, std::size_t i, bool& negative) {
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return i;
}

// A run of decimal digits; the value saturates just above the 32-bit range, so a run of any
// length is scanned without overflow.
struct DigitRun {
    std::uint64_t value = 0;
    bool empty = true;
    std::size_t end = 0;
};

// Past 2147483647 further digits are no longer added, but the scan goes on so that `end` is still
// right. The largest value possible is 21474836479, which fits easily in 64 bits. "99999999999"
// stops at 9999999999, enough for callers to see that it is too large.
DigitRun ScanDigits(std::string_view text, std::size_t i) {
    DigitRun run;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        run.empty = false;
        if (run.value <= kInt32Max) {
            run.value = run.value * 10 + static_cast<std::uint64_t>(text[i] - '0');
        }
    }
    run.end = i;
    return run;
}

// The shortest or rounded digits of a finite value as std::to_chars gives them in scientific
// form: value = digits[0].digits[1..] * 10^exponent, no trailing zeros (at least one digit).
struct DecimalDigits {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// `value` must be finite: the loop below looks for an 'e', which "inf" does not have. `precision`
// counts the digits after the first, so 4 means five significant digits. 1200 then gives
// "1.2000e+03", which becomes digits "12" and exponent 3. Without a precision to_chars gives the
// shortest text that reads back exactly, and 64 bytes are ample for either form.
DecimalDigits ToDecimalDigits(double value, std::optional<int> precision) {
    char buffer[64];
    const auto result = precision ? std::to_chars(buffer, buffer + sizeof buffer, value,
                                                  std::chars_format::scientific, *precision)
                                  : std::to_chars(buffer, buffer + sizeof buffer, value,
                                                  std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    DecimalDigits out;
    std::size_t i = 0;
    if (text[i] == '-') {
        out.negative = true;
        ++i;
    }
    for (; text[i] != 'e'; ++i) {
        if (text[i] != '.') {
            out.digits.push_back(text[i]);
        }
    }
    ++i;  // 'e'
    const bool negativeExponent = text[i] == '-';
    ++i;  // to_chars always writes the exponent's sign
    for (; i < text.size(); ++i) {
        out.exponent = out.exponent * 10 + (text[i] - '0');
    }
    if (negativeExponent) {
        out.exponent = -out.exponent;
    }
    while (out.digits.size() > 1 && out.digits.back() == '0') {
        out.digits.pop_back();
    }
    return out;
}

// Places the point by the exponent, in three cases. Digits "15" with exponent -3 give "0.0015";
// "12" with exponent 3 is padded to "1200"; "125" with exponent 1 is split into "12.5".
std::string FixedText(const DecimalDigits& d) {
    std::string out = d.negative ? "-" : "";
    const auto count = static_cast<int>(d.digits.size());
    if (d.exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
        out += d.digits;
        return out;
    }
    const int integerDigits = d.exponent + 1;
    if (count <= integerDigits) {
        out += d.digits;
        out.append(static_cast<std::size_t>(integerDigits - count), '0');
        return out;
    }
    out.append(d.digits, 0, static_cast<std::size_t>(integerDigits));
    out += '.';
    out.append(d.digits, static_cast<std::size_t>(integerDigits));
    return out;
}

// The exponent gets no plus sign and no padding: digits "25" with exponent -7 give "2.5E-7". A
// single digit gets no point.
std::string ScientificText(const DecimalDigits& d) {
    std::string out = d.negative ? "-" : "";
    out += d.digits[0];
    if (d.digits.size() > 1) {
        out += '.';
        out.append(d.digits, 1);
    }
    out += 'E';
    out += std::to_string(d.exponent);
    return out;
}

// Five significant digits; fixed from 1E-4 up to 99999 after rounding, else scientific.
std::string FiveDigitText(double value) {
    // Catches -0 too, since it compares equal to 0; its digits would carry a minus sign.
    if (value == 0.0) {
        return "0";
    }
    const DecimalDigits d = ToDecimalDigits(value, 4);
    // The exponent is the one after rounding: 99999.6 rounds to 1.0000e+05, so it is written "1E5"
    // and not as a sixth digit in fixed form.
    const bool fixed = d.exponent >= -4 && d.exponent <= 4;
    return fixed ? FixedText(d) : ScientificText(d);
}

// WriteReal calls this only when five digits lose something, so zero does not get here.
std::string ShortestText(double value) {
    const DecimalDigits d = ToDecimalDigits(value, std::nullopt);
    const bool fixed = d.exponent >= -4 && d.exponent <= 14;
    return fixed ? FixedText(d) : ScientificText(d);
}

}  // namespace

std::optional<std::int32_t> ParseWholeNumber(std::string_view text) {
    bool negative = false;
    const std::size_t start = SkipSign(text, SkipSpaces(text, 0), negative);
    const DigitRun run = ScanDigits(text, start);
    // The run must reach the end of the text: "", "-" and "12a" all fail here.
    if (run.empty || run.end != text.size()) {
        return std::nullopt;
    }
    if (negative) {
        // The negative side reaches one further, to -2147483648. The negation below is done in 64
        // bits because 2147483648 does not fit in 32.
        if (run.value > kInt32Max + 1) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(run.value));
    }
    if (run.value > kInt32Max) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(run.value);
}

std::int32_t ReadIntegerRuleF(std::string_view text, std::int32_t fallback) {
    return ParseWholeNumber(text).value_or(fallback);
}

std::int32_t ReadIntegerRuleZ(std::string_view text, std::int32_t fallback) {
    std::int32_t value = 0;
    if (const auto whole = ParseWholeNumber(text)) {
        value = *whole;
    } else {
        bool negative = false;
        const DigitRun run = ScanDigits(text, SkipSign(text, SkipSpaces(text, 0), negative));
        // Reached when the text is not a whole number in range. The sign is skipped but not
        // applied, so "-45min" gives 45 while "-45" gives -45 by the branch above. "3000000000"
        // becomes 0 and so takes the fallback, as does a text without leading digits.
        value = run.value > kInt32Max ? 0 : static_cast<std::int32_t>(run.value);
    }
    return value == 0 ? fallback : value;
}

// Checks the shape of the text by hand and only then lets std::from_chars convert it. The sign is
// kept apart because from_chars accepts no leading "+".
std::optional<double> ParseReal(std::string_view text) {
    bool negative = false;
    const std::size_t coreBegin = SkipSign(text, SkipSpaces(text, 0), negative);
    std::size_t i = coreBegin;
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (IsDigit(text[i])) {
            digits = true;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits && !point) {
        return std::nullopt;
    }
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        bool negativeExponent = false;
        const std::size_t exponentDigits = SkipSign(text, i + 1, negativeExponent);
        i = exponentDigits;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
        }
        // An "E" without digits makes the whole text unreadable; from_chars alone would read "1E"
        // as 1 and stop.
        if (i == exponentDigits) {
            return std::nullopt;
        }
    }
    const std::size_t coreEnd = i;
    if (SkipSpaces(text, coreEnd) != text.size()) {
        return std::nullopt;
    }
    double value = 0.0;
    // A lone "." has the right shape but no digits, and from_chars would refuse it, so the value
    // stays 0.
    if (digits) {
        const char* first = text.data() + coreBegin;
        const char* last = text.data() + coreEnd;
        const auto result = std::from_chars(first, last, value, std::chars_format::general);
        // An out-of-range value such as "1E999" sets ec.
        if (result.ec != std::errc{} || result.ptr != last) {
            return std::nullopt;
        }
    }
    return negative ? -value : value;
}

double ReadReal(std::string_view text) {
    return ParseReal(text).value_or(0.0);
}

// Tries five digits and keeps them only if they read back as the same double. 1.5 gives "1.5".
// 123456 gives "1.2346E5", which reads back as 123460, so the shortest text "123456" is used.
std::string WriteReal(double value) {
    if (!std::isfinite(value)) {
        return "0";
    }
    std::string text = FiveDigitText(value);
    const auto back = ParseReal(text);
    if (back && *back == value) {
        return text;
    }
    return ShortestText(value);
}

bool ReadFlag(std::string_view text, bool fallback) {
    if (text.empty()) {
        return fallback;
    }
    return text != "0";
}

}  // namespace drovana
