#include "hotkeys/HotkeyChord.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "hotkeys/KeyNameTable.h"

namespace drovana {
namespace {

// The whole piece as a decimal number: digits with an optional "-", nothing else.
std::optional<int> KeyCode(std::string_view piece) {
    int code = 0;
    const char* end = piece.data() + piece.size();
    const auto [stop, error] = std::from_chars(piece.data(), end, code);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return code;
}

}  // namespace

bool IsHotkeyHeld(std::string_view hotkey, KeyState& keys) {
    const std::vector<std::string> pieces = HotkeyPieces(hotkey);
    if (pieces.empty()) {
        return false;
    }
    std::vector<std::string> queried;
    bool allDown = true;
    for (const std::string& piece : pieces) {
        if (std::find(queried.begin(), queried.end(), piece) != queried.end()) {
            continue;  // a repeat carries the flag of its first occurrence
        }
        queried.push_back(piece);
        const std::optional<int> code = KeyCode(piece);
        if (!code || !keys.isKeyDown(*code)) {
            allDown = false;
        }
    }
    return allDown;
}

}  // namespace drovana
