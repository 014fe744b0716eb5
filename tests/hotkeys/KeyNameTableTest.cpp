#include "hotkeys/KeyNameTable.h"

#include <gtest/gtest.h>

#include <set>

namespace drovana {
namespace {

TEST(KeyNameTable, HoldsItsRowsInOrderWithUniqueCodesAndNames) {
    const auto table = KeyNameTable();
    ASSERT_EQ(table.size(), 109U);
    struct Row {
        std::size_t index;
        std::string_view code;
        std::string_view name;
    };
    for (const Row& row :
         {Row{0, "[8]", "[Backspace]"}, Row{20, "[46]", "[Delete]"}, Row{21, "[48]", "[0]"},
          Row{30, "[57]", "[9]"}, Row{31, "[65]", "[A]"}, Row{56, "[90]", "[Z]"},
          Row{57, "[91]", "[LWin]"}, Row{60, "[96]", "[Num0]"}, Row{69, "[105]", "[Num9]"},
          Row{72, "[109]", "[Subtract]"}, Row{75, "[112]", "[F1]"}, Row{90, "[127]", "[F16]"},
          Row{91, "[144]", "[NumLock]"}, Row{104, "[191]", "[Slash]"},
          Row{105, "[220]", "[Backslash]"}, Row{106, "[221]", "[RightBrace]"},
          Row{107, "[219]", "[LeftBrace]"}, Row{108, "[222]", "[Apostrophe]"}}) {
        EXPECT_EQ(table[row.index].code, row.code) << "row " << row.index + 1;
        EXPECT_EQ(table[row.index].name, row.name) << "row " << row.index + 1;
    }
    std::set<std::string_view> codes;
    std::set<std::string_view> names;
    for (const KeyNameRow& row : table) {
        codes.insert(row.code);
        names.insert(row.name);
    }
    EXPECT_EQ(codes.size(), 109U);
    EXPECT_EQ(names.size(), 109U);
}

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

INSTANTIATE_TEST_SUITE_P(
    Cases, HotkeyCodec,
    testing::Values(CodecCase{"CodeToName", CodeToName, "[17]", "[Ctrl]"},
                    CodecCase{"CodeWithoutRowStays", CodeToName, "[192]", "[192]"},
                    CodecCase{"CodeEightIsBackspace", CodeToName, "[8]", "[Backspace]"},
                    CodecCase{"LastRow", CodeToName, "[222]", "[Apostrophe]"},
                    CodecCase{"NameToCode", NameToCode, "[Ctrl]", "[17]"},
                    CodecCase{"NameEightIsDigitKey", NameToCode, "[8]", "[56]"},
                    CodecCase{"NameCaseSensitive", NameToCode, "[f12]", "[f12]"},
                    CodecCase{"NameLowerCaseCtrl", NameToCode, "[ctrl]", "[ctrl]"},
                    CodecCase{"ChordToCodes", ToCodes, "[Ctrl][F12]", "[17][123]"},
                    CodecCase{"ChordToNames", ToNames, "[17][123]", "[Ctrl][F12]"},
                    CodecCase{"DefaultToNames", ToNames, "[123]", "[F12]"},
                    CodecCase{"NamelessCodeShown", ToNames, "[192]", "[192]"},
                    CodecCase{"NamelessCodeStored", ToCodes, "[192]", "[192]"},
                    CodecCase{"UnknownNamePasses", ToCodes, "[Foo]", "[Foo]"},
                    CodecCase{"TextAfterLastBracketLost", ToNames, "[17]abc", "[Ctrl]"},
                    CodecCase{"TextBetweenItemsJoinsNext", ToNames, "[17]x[123]", "[Ctrl][x123]"},
                    CodecCase{"NoClosingBracket", ToNames, "[17", ""},
                    CodecCase{"EmptyToNames", ToNames, "", ""},
                    CodecCase{"EmptyToCodes", ToCodes, "", ""},
                    CodecCase{"EmptyItem", ToNames, "[]", "[]"},
                    CodecCase{"SmallCodeWithoutRow", ToNames, "[3]", "[3]"},
                    CodecCase{"SmallCodeStoredAsDigitKey", ToCodes, "[3]", "[51]"},
                    CodecCase{"OpeningBracketsDropped", ToCodes, "[[Ctrl]]", "[17][]"}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace drovana
