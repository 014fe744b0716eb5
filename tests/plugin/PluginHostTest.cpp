// The plugin in the game host: the telemetry block through events and channels, the objects'
// life, version negotiation and the lines from Drovana. Each case runs against the built game
// library and against the same code linked in.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "PluginTestCases.h"

namespace drovana::testing {
namespace {

using namespace std::chrono_literals;

// ---- The telemetry block --------------------------------------------------------------------

enum class Op { Start, Pause, Clock, Speed, Limit, Frame, Shutdown };
// The value is a double so that one field can carry both a speed and a clock; it holds each 32-bit
// clock value exactly. Start, Pause, Frame and Shutdown ignore it.
struct Step {
    Op op;
    double value = 0.0;
};

// The channels in missingChannels are refused by the host at registration. The number of warnings
// is compared exactly, so a case that expects none also fails on an unexpected one.
struct BlockCase {
    const char* name;
    std::vector<Step> steps;
    std::set<std::string> missingChannels;
    BlockValues expected;
    std::size_t warnings = 0;
};

// Only a frame of a running game writes new values. In PausedKeepsTheLastValues the first frame
// writes clock 100, the pause clears the flag, and clock 200 never reaches the block because its
// frame runs while paused, which leaves {0, 100}. Shutdown likewise clears only the flag: clock 7
// and speed 10 stay readable for a reader that still has the block mapped.
const BlockCase kBlockCases[] = {
    {.name = "InitWritesZeros", .steps = {}, .missingChannels = {}, .expected = {0, 0, 0.0F, 0.0F}},
    {.name = "FramesWhilePausedKeepTheFlagClear",
     .steps = {{Op::Clock, 300}, {Op::Speed, 10}, {Op::Frame}, {Op::Frame}},
     .missingChannels = {},
     .expected = {0, 0, 0.0F, 0.0F}},
    {.name = "DrivingFrame",
     .steps = {{Op::Start}, {Op::Clock, 5000}, {Op::Speed, 22.5}, {Op::Limit, 25}, {Op::Frame}},
     .missingChannels = {},
     .expected = {1, 5000, 22.5F, 25.0F}},
    {.name = "Reversing",
     .steps = {{Op::Start}, {Op::Speed, -3.25}, {Op::Frame}},
     .missingChannels = {},
     .expected = {1, 0, -3.25F, 0.0F}},
    {.name = "LargestClock",
     .steps = {{Op::Start}, {Op::Clock, 4294967295.0}, {Op::Frame}},
     .missingChannels = {},
     .expected = {1, 4294967295U, 0.0F, 0.0F}},
    {.name = "PausedKeepsTheLastValues",
     .steps =
         {{Op::Start}, {Op::Clock, 100}, {Op::Frame}, {Op::Pause}, {Op::Clock, 200}, {Op::Frame}},
     .missingChannels = {},
     .expected = {0, 100, 0.0F, 0.0F}},
    {.name = "StartedAgain",
     .steps = {{Op::Start},
               {Op::Clock, 100},
               {Op::Frame},
               {Op::Pause},
               {Op::Frame},
               {Op::Start},
               {Op::Clock, 300},
               {Op::Frame}},
     .missingChannels = {},
     .expected = {1, 300, 0.0F, 0.0F}},
    {.name = "ShutdownClearsTheFlag",
     .steps = {{Op::Start}, {Op::Clock, 7}, {Op::Speed, 10}, {Op::Frame}, {Op::Shutdown}},
     .missingChannels = {},
     .expected = {0, 7, 10.0F, 0.0F}},
    {.name = "RefusedChannelStaysZero",
     .steps = {{Op::Start}, {Op::Clock, 9}, {Op::Speed, 5}, {Op::Limit, 25}, {Op::Frame}},
     .missingChannels = {abi::kChannelSpeedLimit},
     .expected = {1, 9, 5.0F, 0.0F},
     .warnings = 1},
};

// GoogleTest finds this overload through the namespace of BlockCase, so it has to stay next to the
// type. A failure then names the case instead of dumping its members.
void PrintTo(const BlockCase& c, std::ostream* out) {
    *out << c.name;
}

class BlockTest : public ::testing::TestWithParam<std::tuple<PluginForm, BlockCase>> {};

TEST_P(BlockTest, FieldsAfterTheSteps) {
    const auto& [form, c] = GetParam();
    // An object left by an earlier test would make the last check of this one fail for the wrong
    // reason, so the test stops here before a plugin is loaded.
    ASSERT_FALSE(AnyGameLinkObject());
    // The plugin is declared before the host and so destroyed after it: the host holds entry
    // points into the plugin's code, which must stay loaded for as long as the host lives.
    PluginUnderTest plugin(form);
    ASSERT_TRUE(plugin.loadError().empty()) << plugin.loadError();
    HostOptions options;
    options.missingChannels = c.missingChannels;
    GameHost host(plugin.entryPoints(), options);
    ASSERT_EQ(host.init(), abi::kOk);
    // The view can be opened only after init, which makes the object, and must be opened before
    // the steps: a Shutdown step removes the name, while a view already open can still read the
    // last values.
    auto block = TelemetryBlockView::Open();
    ASSERT_TRUE(block.has_value());
    for (const Step& step : c.steps) {
        switch (step.op) {
            case Op::Start:
            case Op::Pause:
                host.setPaused(step.op == Op::Pause);
                break;
            case Op::Clock:
                // The largest clock, 4294967295.0, converts exactly. A negative or larger step
                // value would be undefined behaviour in this cast, so the cases must stay within
                // 32 bits.
                host.setClock(static_cast<std::uint32_t>(step.value));
                break;
            case Op::Speed:
                host.setSpeed(static_cast<float>(step.value));
                break;
            case Op::Limit:
                host.setLimit(static_cast<float>(step.value));
                break;
            case Op::Frame:
                host.frame();
                break;
            case Op::Shutdown:
                host.shutdown();
                break;
        }
    }
    // The values are read before the closing shutdown, which would clear the flag that cases such
    // as DrivingFrame expect to be 1.
    const BlockValues values = block->values();
    EXPECT_EQ(values.flag, c.expected.flag);
    EXPECT_EQ(values.clock, c.expected.clock);
    // Exact comparison of floats works because the cases use values such as 22.5 and -3.25, which
    // binary floating point holds without rounding.
    EXPECT_EQ(values.speed, c.expected.speed);
    EXPECT_EQ(values.limit, c.expected.limit);
    EXPECT_TRUE(block->restIsZero());
    EXPECT_EQ(Count(host, abi::kLogWarning), c.warnings);
    EXPECT_EQ(Count(host, abi::kLogError), 0U);
    // For the case that ends with a Shutdown step this is the second call, so shutting down twice
    // must cause no violation either.
    host.shutdown();
    ExpectNoViolation(host);
    // The view is still open here. The check is about the names, which have to go even while a
    // reader keeps the memory mapped.
    EXPECT_FALSE(AnyGameLinkObject());
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockTest,
                         ::testing::Combine(::testing::ValuesIn(kForms),
                                            ::testing::ValuesIn(kBlockCases)),
                         [](const auto& param) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs each to be unique, so the case names are written
                             // without spaces.
                             return PluginFormName(std::get<0>(param.param)) + "_" +
                                    std::get<1>(param.param).name;
                         });

// ---- Negotiation and the objects' life -------------------------------------------------------

struct OfferCase {
    const char* name;
    // The host tries these in the given order. At least one is needed, because the test reads the
    // last result with back().
    std::vector<std::uint32_t> offered;
    std::vector<abi::Result> results;  // one per try
};

// The host stops at the first version that is accepted. NewestFirst offers three but expects two
// results: 1.2 is refused, 1.1 is accepted and 1.0 is never tried.
const OfferCase kOfferCases[] = {
    {.name = "NewestFirst",
     .offered = {abi::MakeVersion(1, 2), abi::MakeVersion(1, 1), abi::MakeVersion(1, 0)},
     .results = {abi::kUnsupported, abi::kOk}},
    {.name = "OnlyTheFirstVersion", .offered = {abi::MakeVersion(1, 0)}, .results = {abi::kOk}},
    {.name = "UnknownVersionsOnly",
     .offered = {abi::MakeVersion(2, 0), abi::MakeVersion(0, 9)},
     .results = {abi::kUnsupported, abi::kUnsupported}},
};

TEST_P(PluginTest, VersionNegotiation) {
    for (const OfferCase& c : kOfferCases) {
        SCOPED_TRACE(c.name);
        HostOptions options;
        options.offeredVersions = c.offered;
        GameHost host(plugin_.entryPoints(), options);
        host.init();
        std::vector<abi::Result> results;
        for (const auto& attempt : host.versionTries()) {
            results.push_back(attempt.result);
        }
        EXPECT_EQ(results, c.results);
        // A plugin that accepted no version must have left no trace: no objects, no log lines and
        // no events.
        if (results.back() != abi::kOk) {
            EXPECT_FALSE(AnyGameLinkObject());
            EXPECT_TRUE(host.logLines().empty());
            EXPECT_TRUE(host.registeredEvents().empty());
        }
        host.shutdown();
        ExpectNoViolation(host);
    }
}

TEST_P(PluginTest, InitAndShutdownRepeatWithinOneLoad) {
    GameHost host(plugin_.entryPoints());
    // The clocks of the two rounds differ, 1000 and 2000, so a value kept from round 1 can't pass
    // for one written in round 2.
    for (std::uint32_t round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(host.init(), abi::kOk);
        auto block = TelemetryBlockView::Open();
        ASSERT_TRUE(block.has_value());
        EXPECT_EQ(block->values().clock, 0U) << "values of the last round were kept";
        host.setPaused(false);
        host.setClock(1000 * round);
        host.frame();
        EXPECT_EQ(block->values().clock, 1000 * round);
        host.setPaused(true);
        host.shutdown();
        EXPECT_FALSE(AnyGameLinkObject());
    }
    ExpectNoViolation(host);
}

TEST_P(PluginTest, FailedInitLeavesNothingBehind) {
    HostOptions options;
    // The host refuses the registration of this one event, which makes init fail part of the way
    // through.
    options.failingEvents = {abi::kEventStarted};
    GameHost host(plugin_.entryPoints(), options);
    EXPECT_EQ(host.init(), abi::kGenericError);
    // This test never calls shutdown, so init itself has to undo what it had made and registered
    // by the time it failed.
    EXPECT_FALSE(AnyGameLinkObject());
    EXPECT_EQ(host.leftOverAtShutdown(), 0U) << "registrations made before the failure stayed";
    EXPECT_EQ(Count(host, abi::kLogError), 1U);
    ExpectNoViolation(host);
}

// Only the shared library can be loaded and unloaded, so this test is not run for the linked-in
// form. The plugin object lives for one pass of the loop: each round loads the file afresh and
// unloads it at the end.
TEST(PluginFileTest, LoadsAndUnloadsTwiceInOneProcess) {
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        PluginUnderTest plugin(PluginForm::SharedLibrary);
        ASSERT_TRUE(plugin.loadError().empty()) << plugin.loadError();
        GameHost host(plugin.entryPoints());
        ASSERT_EQ(host.init(), abi::kOk);
        host.setPaused(false);
        host.frame();
        // A line passes through the plugin's worker thread, so the unload comes after that thread
        // has done real work. It must have ended by then, since its code goes with the library.
        ASSERT_TRUE(SendLine("round"));
        ASSERT_TRUE(Eventually(
            [&] {
                // The line arrives on another thread at an unknown moment and is shown only by a
                // frame, so each poll has to run one. The log belongs to this round's host, so
                // exactly one line is expected in round 2 as well.
                host.frame();
                return ShownLines(host) == std::vector<std::string>{"round"};
            },
            5s));
        host.shutdown();
        ExpectNoViolation(host);
        EXPECT_FALSE(AnyGameLinkObject());
    }
}

// ---- Lines from Drovana ---------------------------------------------------------------------

struct LineCase {
    const char* name;
    std::string bytes;
    std::optional<std::uint16_t> length;  // the block's length field when not the bytes' count
    std::string shown;
};

// The longest line is 4094 bytes: the block of 4096 less the two of its length field. A length of
// 0xFFFF claims 65535 and is cut to the same 4094. In the invalid UTF-8, FF can never occur and C3
// begins a sequence that is cut off, so each becomes EF BF BD, the replacement character. Literals
// are split after such escapes because a hex escape would swallow a following letter like b as
// another digit.
const LineCase kLineCases[] = {
    {.name = "OneLine",
     .bytes = "Rest time: 0:45 (11:00)",
     .length = std::nullopt,
     .shown = "Rest time: 0:45 (11:00)"},
    {.name = "EmptyLine", .bytes = "", .length = std::nullopt, .shown = ""},
    {.name = "LongestLine",
     .bytes = std::string(4094, 'x'),
     .length = std::nullopt,
     .shown = std::string(4094, 'x')},
    {.name = "LengthPastTheBlockIsClamped",
     .bytes = std::string(4094, 'y'),
     .length = 0xFFFF,
     .shown = std::string(4094, 'y')},
    {.name = "InvalidUtf8IsReplaced",
     .bytes = "a\xFF"
              "b\xC3",
     .length = std::nullopt,
     .shown = "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD"},
    {.name = "UmlautsPassUnchanged",
     .bytes = "Pause \xC3\xBC"
              "ber",
     .length = std::nullopt,
     .shown = "Pause \xC3\xBC"
              "ber"},
};

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

class LineTest : public ::testing::TestWithParam<std::tuple<PluginForm, LineCase>> {};

TEST_P(LineTest, ShownInTheGameLogOnTheGameThread) {
    const auto& [form, c] = GetParam();
    ASSERT_FALSE(AnyGameLinkObject());
    PluginUnderTest plugin(form);
    ASSERT_TRUE(plugin.loadError().empty()) << plugin.loadError();
    GameHost host(plugin.entryPoints());
    ASSERT_EQ(host.init(), abi::kOk);
    host.frame();
    ASSERT_TRUE(SendLine(c.bytes, c.length));
    EXPECT_TRUE(Eventually(
        [&] {
            host.frame();
            // This tests for an empty list, not an empty line: the EmptyLine case ends the wait
            // with a list that holds one empty string.
            return !ShownLines(host).empty();
        },
        5s));
    // Comparing the whole list also catches a line that is shown twice.
    EXPECT_EQ(ShownLines(host), std::vector<std::string>{c.shown});
    host.shutdown();
    ExpectNoViolation(host);
}

INSTANTIATE_TEST_SUITE_P(Cases, LineTest,
                         ::testing::Combine(::testing::ValuesIn(kForms),
                                            ::testing::ValuesIn(kLineCases)),
                         [](const auto& param) {
                             return PluginFormName(std::get<0>(param.param)) + "_" +
                                    std::get<1>(param.param).name;
                         });

// Drovana rewrites the block 120 ms after each line: the worker takes each at once, while the
// game runs no frame (a loading screen); the next frame shows them all, in order.
TEST_P(PluginTest, LinesAreTakenWhileNoFramesRunAndShownAtTheNextFrame) {
    GameHost host(plugin_.entryPoints());
    ASSERT_EQ(host.init(), abi::kOk);
    host.frame();
    std::vector<std::string> sent;
    for (int i = 1; i <= 5; ++i) {
        sent.push_back("line " + std::to_string(i));
        ASSERT_TRUE(SendLine(sent.back()));
        // The block holds one line at a time, so the pause gives the worker time to take it before
        // the next send overwrites it.
        std::this_thread::sleep_for(130ms);
    }
    EXPECT_TRUE(ShownLines(host).empty()) << "a line was logged outside a frame";
    // A single frame without polling is enough, because all five lines must already be waiting in
    // the plugin's queue.
    host.frame();
    EXPECT_EQ(ShownLines(host), sent);
    host.shutdown();
    ExpectNoViolation(host);
}

// While no frames run, lines wait in the queue. Past its 16 lines, the oldest report goes as a
// whole, so that the newest lines survive and no report is shown in part; a run of lines longer
// than the queue loses its oldest. Drovana sends a report's lines 120 ms apart, the next one
// at least 240 ms later.
struct QueueCase {
    const char* name;
    std::vector<int> reports;  // lines in each
    std::vector<std::string> shown;
    int lost;
};

// Both ends are included: Lines(1, 3, 18) gives the 16 lines from 3 to 18, and equal ends give a
// single line.
std::vector<std::string> Lines(int report, int from, int to) {
    std::vector<std::string> lines;
    for (int i = from; i <= to; ++i) {
        lines.push_back("report " + std::to_string(report) + " line " + std::to_string(i));
    }
    return lines;
}

std::vector<std::string> Joined(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST_P(PluginTest, LinesPastTheQueueDropTheOldestWholeReports) {
    const QueueCase cases[] = {
        {.name = "a run longer than the queue keeps its newest lines",
         .reports = {18},
         .shown = Lines(1, 3, 18),
         .lost = 2},
        {.name = "whole reports go, the newest stay",
         .reports = {5, 5, 5, 5},
         .shown = Joined({Lines(2, 1, 5), Lines(3, 1, 5), Lines(4, 1, 5)}),
         .lost = 5},
        {.name = "a short report goes before a longer one is cut",
         .reports = {2, 15},
         .shown = Lines(2, 1, 15),
         .lost = 2},
    };
    for (const QueueCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameHost host(plugin_.entryPoints());
        ASSERT_EQ(host.init(), abi::kOk);
        for (std::size_t report = 0; report < c.reports.size(); ++report) {
            if (report > 0) {
                // Only the time between lines separates reports here. This sleep and the one after
                // the last line make 600 ms, well past the 240 ms between reports, while lines of
                // one report come about 100 ms apart.
                std::this_thread::sleep_for(500ms);
            }
            for (int line = 1; line <= c.reports[report]; ++line) {
                const int number = static_cast<int>(report) + 1;
                ASSERT_TRUE(SendLine(Lines(number, line, line).front()));
                std::this_thread::sleep_for(100ms);
            }
        }
        host.frame();
        EXPECT_EQ(ShownLines(host), c.shown);
        const auto lines = host.logLines();
        // The warning comes after the shown lines, and its text must carry the exact number lost.
        EXPECT_EQ(lines.back().type, abi::kLogWarning);
        EXPECT_EQ(lines.back().text,
                  "drovana-telemetry: " + std::to_string(c.lost) + " lines from Drovana were lost");
        host.shutdown();
        ExpectNoViolation(host);
    }
}

// Any process of the player's user can signal "ready" as fast as it likes: a frame still shows
// at most the queue's 16 lines, and only those that had come when it began, however slow the
// game's log.
TEST_P(PluginTest, AFloodOfLinesCannotHoldAFrame) {
    // The slow log stretches each frame, so that more lines arrive while it is still writing.
    const auto slowLog = [](const gamehost::LogLine&) { std::this_thread::sleep_for(100us); };
    GameHost host(plugin_.entryPoints(), {}, slowLog);
    ASSERT_EQ(host.init(), abi::kOk);
    std::atomic<bool> flooding{true};
    std::atomic<int> sent{0};
    std::thread flood([&] {
        while (flooding) {
            // The result is ignored: the flood only has to keep signalling, whether or not a
            // particular line gets through.
            SendLine("flood " + std::to_string(sent++));
        }
    });
    std::size_t mostInOneFrame = 0;
    for (int frame = 0; frame < 60; ++frame) {
        // The difference in log size counts everything the frame wrote, so the bound below has to
        // allow for the warning too.
        const std::size_t before = host.logLines().size();
        host.frame();
        mostInOneFrame = std::max(mostInOneFrame, host.logLines().size() - before);
        std::this_thread::sleep_for(10ms);
    }
    flooding = false;
    // The thread is joined before any check. A failing ASSERT between its start and the join would
    // return from the test, and destroying a joinable std::thread ends the process.
    flood.join();
    EXPECT_GT(sent.load(), 100) << "the flood was too slow to show anything";
    EXPECT_FALSE(ShownLines(host).empty());
    EXPECT_LE(mostInOneFrame, 16U + 1U) << "16 lines and the warning at the most";
    host.shutdown();
    ExpectNoViolation(host);
}

// GoogleTest instantiates by suite name, so this also covers the PluginTest cases in
// PluginPosixTest.cpp when both are linked into one program.
INSTANTIATE_TEST_SUITE_P(Forms, PluginTest, ::testing::ValuesIn(kForms),
                         [](const auto& param) { return PluginFormName(param.param); });

}  // namespace
}  // namespace drovana::testing
