// The plugin's objects as POSIX objects (modes, leftovers, another user's objects), and the
// command-line host.
#include <fcntl.h>
#include <semaphore.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "PluginTestCases.h"
#include "TestSupport.h"

namespace drovana::testing {
namespace {

using namespace std::chrono_literals;

TEST_P(PluginTest, ObjectsWhileInitialisedWithTheirModesAndSizes) {
    GameHost host(plugin_.entryPoints());
    ASSERT_EQ(host.init(), abi::kOk);
    // glibc keeps a named semaphore /NAME as the file /dev/shm/sem.NAME. The sizes are lower
    // bounds, and 0 for the semaphores, whose size is the C library's affair.
    const struct {
        const char* file;
        long long minimumSize;
    } objects[] = {{.file = "SCSTelemetryExample", .minimumSize = 98},
                   {.file = "SCSTelemetryLogInput", .minimumSize = 4096},
                   {.file = "sem.SCSMemoryReady", .minimumSize = 0},
                   {.file = "sem.SCSMemoryComplete", .minimumSize = 0}};
    for (const auto& object : objects) {
        const auto file = StatObject(object.file);
        ASSERT_TRUE(file.has_value()) << object.file;
        // Mode 0600 lets only the player's own user open the objects.
        EXPECT_EQ(file->mode, 0600U) << object.file;
        EXPECT_GE(file->size, object.minimumSize) << object.file;
    }
    // The events are compared as a set, in any order, but the channels as a list, so the order of
    // their registration counts.
    EXPECT_EQ(host.registeredEvents(),
              (std::set<abi::EventId>{abi::kEventFrameStart, abi::kEventFrameEnd, abi::kEventPaused,
                                      abi::kEventStarted}));
    EXPECT_EQ(host.registeredChannels(),
              (std::vector<std::string>{abi::kChannelGameTime, abi::kChannelTruckSpeed,
                                        abi::kChannelSpeedLimit}));
    host.shutdown();
    EXPECT_FALSE(AnyGameLinkObject());
    ExpectNoViolation(host);
}

TEST_P(PluginTest, LeftoversOfACrashedGameAreTakenOver) {
    // The leftovers are wrong in ways the checks below can see: a block that is too short and
    // holds other bytes, an empty message block, and a semaphore that still counts 3 signals.
    WriteFileBytes("/dev/shm/SCSTelemetryExample", "stale");
    WriteFileBytes("/dev/shm/SCSTelemetryLogInput", "");
    sem_t* stale = ::sem_open("/SCSMemoryReady", O_CREAT, 0644, 3U);
    ASSERT_NE(stale, SEM_FAILED);
    ::sem_close(stale);

    GameHost host(plugin_.entryPoints());
    ASSERT_EQ(host.init(), abi::kOk);
    auto block = TelemetryBlockView::Open();
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->values().clock, 0U);
    EXPECT_TRUE(block->restIsZero());
    EXPECT_EQ(StatObject("SCSTelemetryExample")->mode, 0600U);
    EXPECT_EQ(StatObject("SCSTelemetryLogInput")->size, 4096);
    // Without O_CREAT this opens only what exists, so the test can't make the semaphore it wants
    // to examine.
    sem_t* ready = ::sem_open("/SCSMemoryReady", 0);
    ASSERT_NE(ready, SEM_FAILED);
    // The start value of -1 keeps a failed sem_getvalue from looking like the expected 0.
    int count = -1;
    ::sem_getvalue(ready, &count);
    ::sem_close(ready);
    EXPECT_EQ(count, 0) << "old signals would read old lines";
    EXPECT_EQ(StatObject("sem.SCSMemoryReady")->mode, 0600U);
    host.shutdown();
    ExpectNoViolation(host);
}

// Another process of the player's user may shrink any of the four files (a tool opening one with
// O_TRUNC is enough): the game goes on, and its next frame writes the whole block again.
TEST_P(PluginTest, ObjectsShrunkByAnotherProcessDoNotEndTheGame) {
    GameHost host(plugin_.entryPoints());
    ASSERT_EQ(host.init(), abi::kOk);
    host.setPaused(false);
    host.frame();
    for (const char* file : {"SCSTelemetryExample", "SCSTelemetryLogInput", "sem.SCSMemoryReady",
                             "sem.SCSMemoryComplete"}) {
        // Truncating leaves the plugin's mappings in place but without pages behind them, and
        // touching such a page raises SIGBUS, which would end the process.
        ASSERT_EQ(::truncate(("/dev/shm/" + std::string(file)).c_str(), 0), 0) << file;
    }
    host.setClock(4321);
    host.runFrames(200ms, 10ms);  // the worker looks at the shrunk signal meanwhile
    // The file is read by its name rather than through a mapping, so its restored size of 98 is
    // checked as well.
    const std::string block = ReadFileBytes("/dev/shm/SCSTelemetryExample");
    ASSERT_EQ(block.size(), 98U);
    EXPECT_EQ(block[0], 1);
    // 4321 is 0x10E1, stored with the low byte first as E1 10 00 00 at offset 41. The length 4 is
    // passed because the literal contains zero bytes, at which the string would otherwise end.
    EXPECT_EQ(block.substr(41, 4), std::string("\xE1\x10\0\0", 4)) << "the clock, 4321";
    // Frames bring back only the telemetry block; the message block stays shrunk, so the send must
    // report failure.
    EXPECT_FALSE(SendLine("no block to take it")) << "a shrunk message block takes no line";
    host.shutdown();
    EXPECT_FALSE(AnyGameLinkObject());
    ExpectNoViolation(host);
}

// A game started while another still runs takes the names over; when the first one ends, it
// removes only what it made, and the new game keeps its link.
TEST_P(PluginTest, ShutdownLeavesTheObjectsOfAGameStartedSince) {
    GameHost first(plugin_.entryPoints());
    ASSERT_EQ(first.init(), abi::kOk);
    // The second game has to be a process of its own, running beside the first. It takes its
    // script from standard input and so runs until the test writes quit.
    ChildProcess second({DROVANA_GAME_HOST, "--script", "-", DROVANA_PLUGIN_FILE}, {},
                        {.pipeStdin = true, .stderrFile = "", .workingDirectory = ""});
    // The first game may shut down only once the second has taken the names over. Any earlier, the
    // names would still be its own and it would rightly remove them.
    ASSERT_TRUE(second.waitForLine("the game link for Drovana is ready", 10s));
    first.shutdown();
    for (const char* file : {"SCSTelemetryExample", "SCSTelemetryLogInput", "sem.SCSMemoryReady",
                             "sem.SCSMemoryComplete"}) {
        EXPECT_TRUE(ObjectExists(file)) << file << " of the second game was removed";
    }
    second.writeStdin("quit\n");
    second.closeStdin();
    const auto status = second.wait(10s);
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    // The second game removes its own objects when it quits, so nothing is left of either.
    EXPECT_FALSE(AnyGameLinkObject());
    ExpectNoViolation(first);
}

// ---- The command-line host ------------------------------------------------------------------

TEST(GameHostProgramTest, PlaysFramesAndReportsTheTries) {
    ASSERT_FALSE(AnyGameLinkObject());
    ChildProcess host({DROVANA_GAME_HOST, "--started", "--clock", "600", "--seconds", "0.3",
                       DROVANA_PLUGIN_FILE});
    // The host offers 1.02 first and is refused with -1, then succeeds with 1.01, so both tries
    // must appear in its output.
    EXPECT_TRUE(host.waitForLine("init(1.02) -> -1", 10s));
    EXPECT_TRUE(host.waitForLine("init(1.01) -> 0", 10s));
    EXPECT_TRUE(host.waitForLine("shut down", 10s));
    const auto status = host.wait(10s);
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_FALSE(AnyGameLinkObject());
}

// Status 2 stands for a command line or file the host can't use, and 1 for a plugin that loaded
// but whose init failed.
TEST(GameHostProgramTest, ExitStatusTellsFailures) {
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {.name = "help", .arguments = {"--help"}, .status = 0},
        {.name = "no plugin", .arguments = {}, .status = 2},
        {.name = "missing file", .arguments = {"/nonexistent/libplugin.so"}, .status = 2},
        {.name = "no version the plugin knows",
         .arguments = {"--offer", "2.0", DROVANA_PLUGIN_FILE},
         .status = 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv{DROVANA_GAME_HOST};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        ChildProcess host(argv);
        // Reading the output to its end first keeps the child from blocking on a full pipe while
        // the test waits for it to exit.
        while (host.readLine(10s)) {
        }
        const auto status = host.wait(10s);
        ASSERT_TRUE(status && WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), c.status);
    }
}

// /dev/shm is sticky: another user's object can be neither removed nor is it used; init fails
// with a reason in the game log and leaves that object alone.
TEST(GameHostProgramTest, AnObjectOfAnotherUserIsNeverUsed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to own an object and to run the game as another user";
    }
    ASSERT_FALSE(AnyGameLinkObject());
    WriteFileBytes("/dev/shm/SCSTelemetryExample", "root's");
    // setpriv drops the user, the group and all supplementary groups before it starts the host, so
    // the game has no rights to root's file.
    ChildProcess host({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                       DROVANA_GAME_HOST, "--seconds", "0.1", DROVANA_PLUGIN_FILE});
    EXPECT_TRUE(host.waitForLine(
        "log error: drovana-telemetry: cannot create /SCSTelemetryExample: Permission denied",
        10s));
    const auto status = host.wait(10s);
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_EQ(StatObject("SCSTelemetryExample")->owner, 0U);
    // The content written above is 6 bytes long, so an unchanged size shows that the file was
    // neither resized nor replaced by a block.
    EXPECT_EQ(StatObject("SCSTelemetryExample")->size, 6);
    // The plugin must leave this file alone, so the test removes it itself.
    std::filesystem::remove("/dev/shm/SCSTelemetryExample");
    EXPECT_FALSE(AnyGameLinkObject());
}

// Another user can fill /dev/shm. With two pages left, the plugin's blocks take them when made,
// and init fails with the reason in the game log; no write ever finds no page (SIGBUS).
TEST(GameHostProgramTest, AFullSharedMemoryFolderIsAnInitErrorInTheGameLog) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to mount a small /dev/shm of its own";
    }
    // 64k is 16 pages of 4096 bytes and the filler takes 14. The telemetry and message blocks use
    // the last two, so the first semaphore is what fails, as the expected message says. The shell
    // sees the host as $0 and the plugin as $1, and exec puts the host in the shell's place, so
    // the exit status is the host's own.
    const std::string script =
        "mount -t tmpfs -o size=64k tmpfs /dev/shm && "
        "head -c $((14 * 4096)) /dev/zero >/dev/shm/filler && exec \"$0\" --seconds 0.1 \"$1\"";
    // The private mount namespace keeps the small /dev/shm invisible to the test process and to
    // other programs, and it disappears with the child.
    ChildProcess host({"/usr/bin/unshare", "--mount", "/bin/sh", "-c", script, DROVANA_GAME_HOST,
                       DROVANA_PLUGIN_FILE});
    EXPECT_TRUE(
        host.waitForLine("log error: drovana-telemetry: cannot create /SCSMemoryReady: No "
                         "space left on device; the game link is off",
                         10s));
    const auto status = host.wait(10s);
    ASSERT_TRUE(status && WIFEXITED(*status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(*status), 1);
}

}  // namespace
}  // namespace drovana::testing
