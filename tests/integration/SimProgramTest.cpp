// drovana-sim as a program, and Drovana's own message channel against it. Both need the game's
// fixed object names, so these tests hold the ctest resource lock "drovana_game_link".

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <regex>

#include "GameSimulator.h"
#include "TestSupport.h"
#include "gamelink/GameMessageChannel.h"
#include "platform/linux/PosixNamedEvents.h"
#include "platform/linux/PosixSharedMemory.h"
#include "platform/linux/PosixSleeper.h"

namespace drovana {
namespace {

using std::chrono::seconds;
using testing::ChildProcess;

// The files behind two shared-memory blocks and two semaphores; glibc adds the "sem." prefix to
// the latter.
const std::vector<std::string> kGameObjects = {
    "/dev/shm/SCSTelemetryExample", "/dev/shm/SCSTelemetryLogInput",
    "/dev/shm/sem.SCSMemoryComplete", "/dev/shm/sem.SCSMemoryReady"};

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool AllGameObjectsExist() {
    return std::all_of(kGameObjects.begin(), kGameObjects.end(), Exists);
}

// Not the opposite of AllGameObjectsExist: with one of the four files left, both answer false, so
// a partial clean-up fails the tests too.
bool NoGameObjectExists() {
    return std::none_of(kGameObjects.begin(), kGameObjects.end(), Exists);
}

std::unique_ptr<ChildProcess> StartSim(std::vector<std::string> arguments = {}) {
    arguments.insert(arguments.begin(), DROVANA_SIM_PROGRAM);
    ChildProcess::Options options;
    // The tests send commands through this pipe, and closing it is one of the ways to end the
    // simulator.
    options.pipeStdin = true;
    return std::make_unique<ChildProcess>(std::move(arguments), testing::Environment{}, options);
}

int ExitCodeOf(ChildProcess& process) {
    const auto status = process.wait(seconds(10));
    // A time-out or an end by signal gives -1, which no real exit code (0 to 255) can equal.
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

class SimProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also skips the test body, so the tests do not touch the objects of a
        // running game.
        if (!NoGameObjectExists()) {
            GTEST_SKIP() << "the game's objects exist already: a game plugin or drovana-sim runs";
        }
    }
};

TEST_F(SimProgramTest, PrintsEveryLineTheMessageChannelHandsOver) {
    auto sim = StartSim({"--clock", "5000", "--active", "1"});
    // The objects are checked only after this line, since a just-started process may not have made
    // them yet.
    ASSERT_TRUE(sim->waitForLine("ready", seconds(10)));
    ASSERT_TRUE(AllGameObjectsExist());

    PosixSharedMemory memory;
    PosixNamedEvents events;
    PosixSleeper sleeper;
    GameMessageChannel channel(memory, events, sleeper);
    channel.SendGameMessage("Reset of Full day drive time!");
    channel.SendGameMessage("Caf\xE9 break\\now");  // Windows-1252 e-acute
    channel.SendGameMessage("");

    // Matches a line such as "[12.345] line: text" and captures what follows the space; for the
    // empty message the capture is empty.
    const std::regex stamped(R"(^\[\d+\.\d{3}\] line: (.*)$)");
    std::vector<std::string> lines;
    for (int i = 0; i < 3; ++i) {
        const auto line = sim->waitForLine("line:", seconds(5));
        ASSERT_TRUE(line);
        std::smatch match;
        ASSERT_TRUE(std::regex_match(*line, match, stamped)) << *line;
        lines.push_back(match[1]);
    }
    // The single byte E9 comes out as the UTF-8 pair C3 A9, and the backslash as the four
    // characters \x5C.
    EXPECT_EQ(lines, (std::vector<std::string>{"Reset of Full day drive time!",
                                               "Caf\xC3\xA9 break\\x5Cnow", ""}));

    sim->writeStdin("echo done\nquit\n");
    // waitForLine discards the lines it passes over, so the expected lines have to be asked for in
    // the order they are printed.
    EXPECT_TRUE(sim->waitForLine("echo: done", seconds(5)));
    EXPECT_TRUE(sim->waitForLine("stopped", seconds(5)));
    EXPECT_EQ(ExitCodeOf(*sim), 0);
    EXPECT_TRUE(NoGameObjectExists());
}

TEST_F(SimProgramTest, RemovesItsObjectsOnSignalsAndAtTheEndOfInput) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        auto sim = StartSim();
        ASSERT_TRUE(sim->waitForLine("ready", seconds(10))) << signal;
        sim->writeStdin("echo waiting\nwait 30\n");  // a signal also ends a running wait
        // The echo shows that the simulator is already working through its input, so the signal
        // comes at or near the start of the wait.
        ASSERT_TRUE(sim->waitForLine("echo: waiting", seconds(5))) << signal;
        sim->signal(signal);
        EXPECT_TRUE(sim->waitForLine("stopped", seconds(5))) << signal;
        EXPECT_EQ(ExitCodeOf(*sim), 0) << signal;
        // The next round depends on this as well: a new simulator refuses to start while objects
        // are left.
        EXPECT_TRUE(NoGameObjectExists()) << signal;
    }
    auto sim = StartSim();
    ASSERT_TRUE(sim->waitForLine("ready", seconds(10)));
    sim->closeStdin();
    EXPECT_EQ(ExitCodeOf(*sim), 0);
    EXPECT_TRUE(NoGameObjectExists());
}

TEST_F(SimProgramTest, RefusesObjectsThatExistUntilToldToReplaceThem) {
    auto first = StartSim();
    ASSERT_TRUE(first->waitForLine("ready", seconds(10)));
    auto second = StartSim();
    // Exit code 1 stands for refused objects, as distinct from 2 for bad input in the script test
    // below.
    EXPECT_EQ(ExitCodeOf(*second), 1);
    EXPECT_TRUE(AllGameObjectsExist()) << "the refused copy removed nothing";

    first->signal(SIGKILL);  // a crash leaves the objects behind
    // Called for its waiting, not its result, which would be -1 after SIGKILL: the checks below
    // need the process to be gone.
    ExitCodeOf(*first);
    ASSERT_TRUE(AllGameObjectsExist());
    auto third = StartSim();
    // No process owns the objects any more, yet the start is refused: their existence decides, not
    // a living owner.
    EXPECT_EQ(ExitCodeOf(*third), 1);

    auto replacing = StartSim({"--replace"});
    EXPECT_TRUE(replacing->waitForLine("ready", seconds(10)));
    replacing->closeStdin();
    EXPECT_EQ(ExitCodeOf(*replacing), 0);
    EXPECT_TRUE(NoGameObjectExists());
}

TEST_F(SimProgramTest, BadCommandInAScriptFileEndsTheRunWithAnError) {
    testing::TempDir dir;
    testing::WriteFileBytes(dir.file("script.txt"), "clock 5\nbogus 1\necho not reached\n");
    auto sim = StartSim({"--script", dir.file("script.txt")});
    // The first script line is valid and the second is not, so the run ends there with 2, and the
    // objects must be gone.
    EXPECT_EQ(ExitCodeOf(*sim), 2);
    EXPECT_TRUE(NoGameObjectExists());
    auto badOption = StartSim({"--speed", "fast"});
    EXPECT_EQ(ExitCodeOf(*badOption), 2);
}

TEST_F(SimProgramTest, MessageChannelDropsLinesWithoutThePluginAndPacesThemWithIt) {
    PosixSharedMemory memory;
    PosixNamedEvents events;
    PosixSleeper sleeper;
    GameMessageChannel channel(memory, events, sleeper);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) {
        channel.SendGameMessage("dropped");
    }
    // Lines without a plugin must not be paced: five of them have 100 ms together, 20 ms each on
    // average.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));

    std::string error;
    auto plugin = sim::GameSimulator::Create(sim::GameLinkNames{}, false, error);
    ASSERT_NE(plugin, nullptr) << error;
    const auto paced = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) {
        // This is the channel made before the plugin existed, so it has to look for the objects
        // when sending, not just once when built.
        channel.SendGameMessage("line " + std::to_string(i));
    }
    // For five lines this means at least 120 ms each on average, or 150 ms for each of the four
    // gaps between them.
    EXPECT_GE(std::chrono::steady_clock::now() - paced, std::chrono::milliseconds(600));
    // The simulator may take the last line after SendGameMessage has returned, so the list is read
    // only once five have arrived.
    ASSERT_TRUE(plugin->waitForLines(5, seconds(5)));
    const auto lines = plugin->lines();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[static_cast<std::size_t>(i)].text, "line " + std::to_string(i));
    }
}

}  // namespace
}  // namespace drovana
