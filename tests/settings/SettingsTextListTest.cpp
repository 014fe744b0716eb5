/*
 * Pins how a settings text is split into lines, searched, changed, sorted and written back. A
 * table drives the splitting through ListOf and lines(). The later tests take one list through a
 * run of calls, so an expectation there depends on the calls above it and the steps cannot be
 * reordered.
 */
#include "settings/SettingsTextList.h"

#include <gtest/gtest.h>

namespace drovana {
namespace {

using Lines = std::vector<std::string>;
using namespace std::string_literals;

SettingsTextList ListOf(std::string_view text) {
    SettingsTextList list;
    list.Assign(text);
    return list;
}

struct SplitCase {
    const char* name;
    std::string text;
    Lines lines;
};

class SettingsTextListSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(SettingsTextListSplit, GivesTheLines) {
    EXPECT_EQ(ListOf(GetParam().text).lines(), GetParam().lines);
}

// CR, LF and CRLF each end one line, and a final line end adds no empty one. In "a\r\r\nb" the
// first CR ends "a" and the CRLF after it ends an empty line. The NUL texts need the s suffix:
// without it the string would be built only up to the NUL and the rest would not reach Assign.
const SplitCase kSettingsTextListSplitCases[] = {
    {.name = "CrLf", .text = "a=1\r\nb=2\r\n", .lines = {"a=1", "b=2"}},
    {.name = "LoneLf", .text = "a=1\nb=2\n", .lines = {"a=1", "b=2"}},
    {.name = "LoneCr", .text = "a=1\rb=2\r", .lines = {"a=1", "b=2"}},
    {.name = "Mixed", .text = "a\rb\nc\r\nd", .lines = {"a", "b", "c", "d"}},
    {.name = "NoFinalLineEnd", .text = "a=1\r\nb=2", .lines = {"a=1", "b=2"}},
    {.name = "EmptyLineInside", .text = "a\r\n\r\nb\r\n", .lines = {"a", "", "b"}},
    {.name = "OnlyALineEnd", .text = "\r\n", .lines = {""}},
    {.name = "EmptyText", .text = "", .lines = {}},
    {.name = "CrThenCrLf", .text = "a\r\r\nb", .lines = {"a", "", "b"}},
    {.name = "LfThenCr", .text = "a\n\rb", .lines = {"a", "", "b"}},
    {.name = "NulEndsTheText", .text = "a=1\r\nb\0c\r\nd=2\r\n"s, .lines = {"a=1", "b"}},
    {.name = "NulFirst", .text = "\0a=1"s, .lines = {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SettingsTextListSplit,
                         testing::ValuesIn(kSettingsTextListSplitCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(SettingsTextList, LookupTakesTheFirstLineNamedWithoutRegardToCase) {
    // The line without "=" and the longer name are both passed over, so the third line is the
    // first match and the later 700 is not read. Its value is all that follows the first "=",
    // spaces and second "=" included.
    const auto list = ListOf(
        "max_driving_time\r\nmax_driving_time_x=1\r\nMax_Driving_Time= 6=0 \r\n"
        "max_driving_time=700\r\nempty=\r\n");
    EXPECT_EQ(list.Lookup("max_driving_time"), " 6=0 ");
    EXPECT_EQ(list.Lookup("MAX_DRIVING_TIME_X"), "1");
    EXPECT_EQ(list.Lookup("empty"), "");
    EXPECT_EQ(list.Lookup("missing"), "");
    // A mere prefix of a name is no match. A missing name and an empty value both give "", so
    // Lookup cannot tell them apart.
    EXPECT_EQ(list.Lookup("max"), "");
}

TEST(SettingsTextList, SetReplacesOnlyTheFirstMatchAppendsOrRemoves) {
    auto list = ListOf("A=1\r\nfoo\r\na=2\r\nb=3\r\n");
    // The match ignores case, but the line is rewritten with the name as passed: "A=1" becomes
    // "a=9" in the same place.
    list.Set("a", "9");
    EXPECT_EQ(list.lines(), (Lines{"a=9", "foo", "a=2", "b=3"}));
    list.Set("c", "x=y");
    EXPECT_EQ(list.lines(), (Lines{"a=9", "foo", "a=2", "b=3", "c=x=y"}));
    // The later "a=2" must not come to be read: the emptied line stays while it follows.
    list.Set("a", "");
    EXPECT_EQ(list.lines(), (Lines{"a=", "foo", "a=2", "b=3", "c=x=y"}));
    EXPECT_EQ(list.Lookup("a"), "");
    // No later line is named "c", so its line goes entirely. "foo" has no "=" and is not taken as
    // an entry of that name, so it stays.
    list.Set("c", "");
    list.Set("foo", "");
    list.Set("missing", "");
    EXPECT_EQ(list.lines(), (Lines{"a=", "foo", "a=2", "b=3"}));
}

TEST(SettingsTextList, SortsByLowerCasedBytesKeepingEqualLinesInOrder) {
    auto list = ListOf(
        "zeta=1\r\nalert_time_period=20\r\nB=1\r\n\xE4=1\r\na=1\r\nA=1\r\n\r\n"
        "alert_time=80\r\nb=1\r\n#x\r\nab=1\r\na_b=1\r\n");
    list.Sort();
    // "=" (0x3D) before "_" (0x5F) before letters; bytes above 0x7F last.
    EXPECT_EQ(list.lines(), (Lines{"", "#x", "a=1", "A=1", "a_b=1", "ab=1", "alert_time=80",
                                   "alert_time_period=20", "B=1", "b=1", "zeta=1", "\xE4=1"}));
}

TEST(SettingsTextList, SortKeepsTheLinesOfOneNameInTheirOrder) {
    // Only the name takes part in the comparison. Comparing whole lines would put "sleeping_time="
    // first, and Lookup would then read an empty value in place of "5".
    auto list = ListOf("sleeping_time=5\r\nb=1\r\nSleeping_Time=1\r\nsleeping_time=\r\na=1\r\n");
    list.Sort();
    EXPECT_EQ(list.lines(),
              (Lines{"a=1", "b=1", "sleeping_time=5", "Sleeping_Time=1", "sleeping_time="}));
    EXPECT_EQ(list.Lookup("sleeping_time"), "5");
}

// Once sorted, a name is found by a binary search and only appended lines are merged in: the
// lines must come out as a full stable sort would put them.
TEST(SettingsTextList, SortedLinesTakeNewValuesAppendsAndRemovalsInSortOrder) {
    auto list = ListOf("b=1\r\nSleeping_Time=1\r\nsleeping_time=2\r\nfoo\r\na=1\r\n");
    list.Sort();
    list.Set("sleeping_time", "660");
    list.Set("zz", "1");
    list.Set("c", "3");
    list.Set("b", "");
    // Read before the second Sort, while "c=3" still stands behind "zz=1" at the end: appended
    // lines must be found out of order too.
    EXPECT_EQ(list.Lookup("sleeping_time"), "660");
    EXPECT_EQ(list.Lookup("c"), "3");
    list.Sort();
    EXPECT_EQ(list.lines(),
              (Lines{"a=1", "c=3", "foo", "sleeping_time=660", "sleeping_time=2", "zz=1"}));
    // "sleeping_time=2" follows, so the line is emptied and keeps index 3.
    list.Set("sleeping_time", "");
    EXPECT_EQ(list.lines()[3], "sleeping_time=");
    EXPECT_EQ(list.Lookup("sleeping_time"), "");
    EXPECT_EQ(list.Lookup("a"), "1");
    EXPECT_EQ(list.Lookup("zz"), "1");
    EXPECT_EQ(list.Lookup("missing"), "");
}

TEST(SettingsTextList, SerialisesWithCrLfAfterEveryLine) {
    // The empty line must survive the round trip. An empty list gives no text at all, since a lone
    // CRLF would read back as one empty line.
    const auto list = ListOf("a=1\nb\n\nc=3");
    EXPECT_EQ(list.Serialise(), "a=1\r\nb\r\n\r\nc=3\r\n");
    EXPECT_EQ(ListOf(list.Serialise()).lines(), list.lines());
    EXPECT_EQ(ListOf("").Serialise(), "");
}

}  // namespace
}  // namespace drovana
