#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace drovana {

// One row of the key-name table: a bracketed Windows virtual-key code and its bracketed name.
struct KeyNameRow {
    std::string_view code;  // "[17]"
    std::string_view name;  // "[Ctrl]"
};

// The 109 rows in their fixed order; no code and no name occurs twice.
std::span<const KeyNameRow> KeyNameTable();

// The bracketed name of a bracketed code, exact and case-sensitive; the input itself when no
// row has that code ("[192]" stays "[192]").
std::string KeyCodeToName(std::string_view code);

// The bracketed code of a bracketed name, exact and case-sensitive; the input itself when no row
// has that name ("[f12]" stays "[f12]").
std::string KeyNameToCode(std::string_view name);

// The items of a hotkey text without their brackets: every "[" is dropped, the rest is split at
// each "]", and what follows the last "]" is ignored. "[17]x[123]" gives "17", "x123".
std::vector<std::string> HotkeyPieces(std::string_view hotkey);

// A code-form hotkey in name form, item by item: "[17][123]" -> "[Ctrl][F12]".
std::string HotkeyToNames(std::string_view hotkey);

// A name-form hotkey in code form, item by item: "[Ctrl][F12]" -> "[17][123]".
std::string HotkeyToCodes(std::string_view hotkey);

}  // namespace drovana
