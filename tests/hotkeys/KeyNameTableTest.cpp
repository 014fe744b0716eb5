/*
 * Checks the table that pairs bracketed key codes with bracketed key names, and the four
 * conversions between the two. The expected table is built again here and compared with the real
 * one position by position. A second table of cases then runs single lookups and whole chords in
 * both directions.
 */
#include "hotkeys/KeyNameTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace drovana {
namespace {

// The code is a bare number here; the test adds the brackets that the real table's code text
// carries.
struct ExpectedRow {
    int code;
    std::string name;
};

// The listed table, ranges written out as the listing gives them.
std::vector<ExpectedRow> ListedRows() {
    std::vector<ExpectedRow> rows = {
        {8, "[Backspace]"}, {9, "[Tab]"},    {13, "[Return]"}, {16, "[Shift]"},
        {17, "[Ctrl]"},     {18, "[Alt]"},   {19, "[Pause]"},  {20, "[CapsLock]"},
        {27, "[Esc]"},      {32, "[Space]"}, {33, "[PageUp]"}, {34, "[PageDown]"},
        {35, "[End]"},      {36, "[Home]"},  {37, "[Left]"},   {38, "[Up]"},
        {39, "[Right]"},    {40, "[Down]"},  {44, "[PrtScn]"}, {45, "[Insert]"},
        {46, "[Delete]"},
    };
    // Appends one row for each code from first to last, both included. The suffix function turns
    // the code into the part of the name after the prefix. Rows land in the order of the calls, so
    // ranges and single rows must be added in table order.
    const auto range = [&rows](int first, int last, const std::string& prefix, auto suffix) {
        for (int code = first; code <= last; ++code) {
            rows.push_back({code, "[" + prefix + suffix(code) + "]"});
        }
    };
    // The digit keys: 48 gives [0] and 57 gives [9].
    range(48, 57, "", [](int code) { return std::to_string(code - 48); });
    // These codes equal the ASCII capitals, so 65 gives [A] and 90 gives [Z].
    range(65, 90, "", [](int code) { return std::string(1, static_cast<char>(code)); });
    rows.insert(rows.end(), {{91, "[LWin]"}, {92, "[RWin]"}, {93, "[Apps]"}});
    // 96 gives [Num0] and 105 gives [Num9].
    range(96, 105, "Num", [](int code) { return std::to_string(code - 96); });
    // Written singly because 108 has no row.
    rows.insert(rows.end(), {{106, "[Multiply]"},
                             {107, "[Add]"},
                             {109, "[Subtract]"},
                             {110, "[Decimal]"},
                             {111, "[Divide]"}});
    // 112 gives [F1], 123 gives [F12] and 127 gives [F16].
    range(112, 127, "F", [](int code) { return std::to_string(code - 111); });
    // 221 stands before 219 here. Rows are compared by position, so sorting this list by code
    // would fail the test.
    rows.insert(rows.end(), {{144, "[NumLock]"},
                             {145, "[ScrollLock]"},
                             {160, "[LShift]"},
                             {161, "[RShift]"},
                             {162, "[LCtrl]"},
                             {163, "[RCtrl]"},
                             {164, "[LAlt]"},
                             {165, "[RAlt]"},
                             {186, "[Semicolon]"},
                             {187, "[Equals]"},
                             {188, "[Comma]"},
                             {189, "[Underscore]"},
                             {190, "[Period]"},
                             {191, "[Slash]"},
                             {220, "[Backslash]"},
                             {221, "[RightBrace]"},
                             {219, "[LeftBrace]"},
                             {222, "[Apostrophe]"}});
    return rows;
}

TEST(KeyNameTable, HoldsTheListedRowsInOrderWithUniqueCodesAndNames) {
    const auto table = KeyNameTable();
    const std::vector<ExpectedRow> listed = ListedRows();
    // The sum of the parts above: 21 + 10 + 26 + 3 + 10 + 5 + 16 + 18. Both size checks are fatal,
    // because the loop uses the length of this list to index the real table.
    ASSERT_EQ(listed.size(), 109U);
    ASSERT_EQ(table.size(), listed.size());
    for (std::size_t index = 0; index < listed.size(); ++index) {
        EXPECT_EQ(table[index].code, "[" + std::to_string(listed[index].code) + "]")
            << "row " << index + 1;
        EXPECT_EQ(table[index].name, listed[index].name) << "row " << index + 1;
    }
    // Sets drop repeats, so a code or name that occurs twice leaves fewer than 109 entries. A
    // repeated one would make a lookup by that column ambiguous.
    std::set<std::string_view> codes;
    std::set<std::string_view> names;
    for (const KeyNameRow& row : table) {
        codes.insert(row.code);
        names.insert(row.name);
    }
    EXPECT_EQ(codes.size(), 109U);
    EXPECT_EQ(names.size(), 109U);
}

// The first two convert a single bracketed item; the last two take a whole hotkey apart and
// convert it item by item.
enum class Operation { CodeToName, NameToCode, ToNames, ToCodes };

struct CodecCase {
    const char* name;
    Operation operation;
    std::string input;
    std::string output;
};

class HotkeyCodec : public testing::TestWithParam<CodecCase> {};

TEST_P(HotkeyCodec, Converts) {
    const CodecCase& c = GetParam();
    // There is no default, so a new Operation needs its own case here, or its rows would check
    // nothing.
    switch (c.operation) {
        case Operation::CodeToName:
            EXPECT_EQ(KeyCodeToName(c.input), c.output);
            break;
        case Operation::NameToCode:
            EXPECT_EQ(KeyNameToCode(c.input), c.output);
            break;
        case Operation::ToNames:
            EXPECT_EQ(HotkeyToNames(c.input), c.output);
            break;
        case Operation::ToCodes:
            EXPECT_EQ(HotkeyToCodes(c.input), c.output);
            break;
    }
}

using enum Operation;

// An item without a match passes unchanged, so [192] survives both ways. Direction matters for
// small numbers, because a digit key's name looks like a code: [8] is Backspace as a code but key
// 56 as a name. An item ends at a closing bracket and opening brackets are dropped, so [17]x[123]
// splits into 17 and x123, and [[Ctrl]] into Ctrl and an empty item. Text after the last closing
// bracket is lost.
const CodecCase kHotkeyCodecCases[] = {
    {.name = "CodeToName", .operation = CodeToName, .input = "[17]", .output = "[Ctrl]"},
    {.name = "CodeWithoutRowStays", .operation = CodeToName, .input = "[192]", .output = "[192]"},
    {.name = "CodeEightIsBackspace",
     .operation = CodeToName,
     .input = "[8]",
     .output = "[Backspace]"},
    {.name = "LastRow", .operation = CodeToName, .input = "[222]", .output = "[Apostrophe]"},
    {.name = "NameToCode", .operation = NameToCode, .input = "[Ctrl]", .output = "[17]"},
    {.name = "NameEightIsDigitKey", .operation = NameToCode, .input = "[8]", .output = "[56]"},
    {.name = "NameCaseSensitive", .operation = NameToCode, .input = "[f12]", .output = "[f12]"},
    {.name = "NameLowerCaseCtrl", .operation = NameToCode, .input = "[ctrl]", .output = "[ctrl]"},
    {.name = "ChordToCodes", .operation = ToCodes, .input = "[Ctrl][F12]", .output = "[17][123]"},
    {.name = "ChordToNames", .operation = ToNames, .input = "[17][123]", .output = "[Ctrl][F12]"},
    {.name = "DefaultToNames", .operation = ToNames, .input = "[123]", .output = "[F12]"},
    {.name = "NamelessCodeShown", .operation = ToNames, .input = "[192]", .output = "[192]"},
    {.name = "NamelessCodeStored", .operation = ToCodes, .input = "[192]", .output = "[192]"},
    {.name = "UnknownNamePasses", .operation = ToCodes, .input = "[Foo]", .output = "[Foo]"},
    {.name = "TextAfterLastBracketLost",
     .operation = ToNames,
     .input = "[17]abc",
     .output = "[Ctrl]"},
    {.name = "TextBetweenItemsJoinsNext",
     .operation = ToNames,
     .input = "[17]x[123]",
     .output = "[Ctrl][x123]"},
    {.name = "NoClosingBracket", .operation = ToNames, .input = "[17", .output = ""},
    {.name = "EmptyToNames", .operation = ToNames, .input = "", .output = ""},
    {.name = "EmptyToCodes", .operation = ToCodes, .input = "", .output = ""},
    {.name = "EmptyItem", .operation = ToNames, .input = "[]", .output = "[]"},
    {.name = "SmallCodeWithoutRow", .operation = ToNames, .input = "[3]", .output = "[3]"},
    {.name = "SmallCodeStoredAsDigitKey", .operation = ToCodes, .input = "[3]", .output = "[51]"},
    {.name = "OpeningBracketsDropped",
     .operation = ToCodes,
     .input = "[[Ctrl]]",
     .output = "[17][]"},
};

INSTANTIATE_TEST_SUITE_P(Cases, HotkeyCodec, testing::ValuesIn(kHotkeyCodecCases),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace drovana
