#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace drovana {

// Value texts of config.cfg. Every reader is total: any text, of any length or content, gives
// a value or a default, without overflow.

// A whole number in full: optional leading spaces (' ' only), an optional "+" or "-", at least
// one decimal digit (leading zeros allowed) and nothing after, within the 32-bit signed range.
std::optional<std::int32_t> ParseWholeNumber(std::string_view text);

// Rule F: the whole number in full, else the default.
std::int32_t ReadIntegerRuleF(std::string_view text, std::int32_t fallback);

// Rule Z: the whole number in full; else the digits after the optional spaces and sign, up to
// the first other character, without the sign. A result of 0 gives the default, and so does a
// run of leading digits too large for 32 bits. The caller applies a key's lower bound.
std::int32_t ReadIntegerRuleZ(std::string_view text, std::int32_t fallback);

// A real in full: optional spaces, optional sign, digits holding at most one "." (at least a
// digit or the point), optionally "E"/"e" with an optional sign and at least one digit,
// optional spaces. "." is the only decimal point. A value outside the range of double
// (overflow or underflow to zero) is unreadable, so NaN and infinities never come out.
std::optional<double> ParseReal(std::string_view text);

// ParseReal, with 0 for an unreadable text.
double ReadReal(std::string_view text);

// The five-digit real form where that text reads back as exactly the same double; otherwise
// the shortest text that does, fixed for magnitudes from 1E-4 below 1E15 and scientific
// ("1.5E20", "5E-324") beyond. -0 is written "0" (it reads back as 0, which compares equal);
// a non-finite value, which no reading gives, is written "0".
std::string WriteReal(double value);

// The system's flag texts: "1" for on, "0" for off.
inline std::string_view FlagText(bool on) {
    return on ? "1" : "0";
}

// Flag rule: an empty text gives the default, exactly "0" is off, anything else is on.
bool ReadFlag(std::string_view text, bool fallback);

}  // namespace drovana
