// Any hotkey text through the codec and the chord test. The text runs up to the first NUL; each
// byte after it names a key code that is up, every other key is down. The lookups give a row's
// other half or the input, the converters work piece by piece, a text of table codes or names
// converts there and back, and IsHotkeyHeld asks for each distinct piece once, in order.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "hotkeys/HotkeyChord.h"
#include "hotkeys/KeyNameTable.h"
#include "platform/fake/FakePlatform.h"

namespace drovana::fuzz {
namespace {

// Every "[" dropped, the rest split at each "]", the text after the last "]" left out.
std::vector<std::string> Pieces(std::string_view hotkey) {
    std::vector<std::string> pieces;
    std::string current;
    for (char c : hotkey) {
        if (c == ']') {
            pieces.push_back(current);
            current.clear();
        } else if (c != '[') {
            current.push_back(c);
        }
    }
    return pieces;
}

// The other half of the row that has the text as its code (or as its name), or the text itself.
std::string OtherHalf(std::string_view text, bool textIsCode) {
    for (const KeyNameRow& row : KeyNameTable()) {
        if ((textIsCode ? row.code : row.name) == text) {
            return std::string(textIsCode ? row.name : row.code);
        }
    }
    return std::string(text);
}

std::string CodeToName(std::string_view code) {
    return OtherHalf(code, true);
}

std::string NameToCode(std::string_view name) {
    return OtherHalf(name, false);
}

std::string Bracketed(std::string_view piece) {
    return "[" + std::string(piece) + "]";
}

bool IsTableCode(std::string_view bracketed) {
    return CodeToName(bracketed) != bracketed;
}

bool IsTableName(std::string_view bracketed) {
    return NameToCode(bracketed) != bracketed;
}

// A piece that names a key code: an optional "-" and decimal digits, within the int range.
std::optional<int> KeyCodeOf(std::string_view piece) {
    const bool negative = piece.starts_with('-');
    const std::string_view digits = piece.substr(negative ? 1 : 0);
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    constexpr long long kBeyondInt = 1LL << 32;
    long long value = 0;
    for (char c : digits) {
        value = std::min(value * 10 + (c - '0'), kBeyondInt);
    }
    value = negative ? -value : value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

void CheckLookups(std::string_view hotkey, const std::vector<std::string>& pieces) {
    Require(KeyCodeToName(hotkey) == CodeToName(hotkey), "KeyCodeToName of the whole text");
    Require(KeyNameToCode(hotkey) == NameToCode(hotkey), "KeyNameToCode of the whole text");
    std::string names;
    std::string codes;
    for (const std::string& piece : pieces) {
        const std::string item = Bracketed(piece);
        Require(KeyCodeToName(item) == CodeToName(item), "KeyCodeToName of a piece");
        Require(KeyNameToCode(item) == NameToCode(item), "KeyNameToCode of a piece");
        names += CodeToName(item);
        codes += NameToCode(item);
    }
    const std::string asNames = HotkeyToNames(hotkey);
    const std::string asCodes = HotkeyToCodes(hotkey);
    Require(asNames == names, "HotkeyToNames converts piece by piece");
    Require(asCodes == codes, "HotkeyToCodes converts piece by piece");

    std::string canonical;
    for (const std::string& piece : pieces) {
        canonical += Bracketed(piece);
    }
    if (std::all_of(pieces.begin(), pieces.end(),
                    [](const std::string& piece) { return IsTableCode(Bracketed(piece)); })) {
        Require(HotkeyToCodes(asNames) == canonical, "table codes go to names and back");
    }
    if (std::all_of(pieces.begin(), pieces.end(),
                    [](const std::string& piece) { return IsTableName(Bracketed(piece)); })) {
        Require(HotkeyToNames(asCodes) == canonical, "table names go to codes and back");
    }
}

void CheckChord(std::string_view hotkey, const std::vector<std::string>& pieces,
                std::string_view upKeys) {
    fake::FakePlatform fake;
    std::set<int> up;
    for (char c : upKeys) {
        up.insert(static_cast<unsigned char>(c));
    }
    std::vector<std::string> expectedQueries;
    std::vector<std::string> distinct;
    bool expectedHeld = !pieces.empty();
    for (const std::string& piece : pieces) {
        if (std::find(distinct.begin(), distinct.end(), piece) != distinct.end()) {
            continue;
        }
        distinct.push_back(piece);
        const std::optional<int> code = KeyCodeOf(piece);
        if (!code) {
            expectedHeld = false;
            continue;
        }
        expectedQueries.push_back("key " + std::to_string(*code));
        if (up.contains(*code)) {
            expectedHeld = false;
        } else {
            fake.keys.down.insert(*code);
        }
    }
    const bool held = IsHotkeyHeld(hotkey, fake.keys);
    Require(fake.log.calls == expectedQueries, "each distinct numeric piece is queried once");
    Require(held == expectedHeld, "held exactly when every piece is a key that is down");
}

}  // namespace
}  // namespace drovana::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace drovana::fuzz;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string_view hotkey = input.substr(0, nul);
    const std::string_view upKeys =
        nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
    const std::vector<std::string> pieces = Pieces(hotkey);
    CheckLookups(hotkey, pieces);
    CheckChord(hotkey, pieces, upKeys);
    return 0;
}
