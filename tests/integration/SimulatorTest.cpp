/*
 * Runs the game simulator inside the test process and watches it from outside, through the named
 * objects that Drovana would open. ReadTelemetry takes a snapshot of the telemetry block, HandOver
 * puts a line into the message block and posts "ready", and stat shows which object files exist.
 * The script tests send text commands to such a simulator and read the effect back the same way.
 * Each test uses names of its own, and the objects last as long as the simulator that made them.
 */
#include "GameSimulator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <bit>
#include <cstring>

#include "SimObjects.h"
#include "SimScript.h"
#include "SimWindow.h"
#include "TestSupport.h"
#include "platform/linux/PosixNamedEvents.h"
#include "platform/linux/PosixSharedMemory.h"

namespace drovana::sim {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The suffix keeps a test's objects apart from those of other tests and of a real game link.
GameLinkNames UniqueNames() {
    return GameLinkNames::WithSuffix(testing::UniqueName("_t"));
}

std::optional<struct stat> StatOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return info;
}

// The order matters: the two memory blocks come first because the size check in the first test
// pairs them with its two sizes. glibc keeps a named semaphore as "sem." plus its name in
// /dev/shm.
std::vector<std::string> ObjectFiles(const GameLinkNames& names) {
    return {"/dev/shm/" + names.telemetry, "/dev/shm/" + names.messages,
            "/dev/shm/sem." + names.complete, "/dev/shm/sem." + names.ready};
}

bool NoObjectLeft(const GameLinkNames& names) {
    for (const auto& path : ObjectFiles(names)) {
        if (StatOf(path)) {
            return false;
        }
    }
    return true;
}

// The four values as Drovana reads them through its adapter.
struct Telemetry {
    // A byte gives 0 to 255, so -1 can only mean that nothing was read.
    int active = -1;
    std::uint32_t clock = 0;
    float speed = 0.0F;
    float limit = 0.0F;
};

// Opens and maps anew on each call, so every result is a fresh snapshot. An absent block and one
// shorter than kTelemetryBytes both give nullopt.
std::optional<Telemetry> ReadTelemetry(const GameLinkNames& names) {
    PosixSharedMemory memory;
    auto block = memory.open(names.telemetry, SharedMemory::Access::Read);
    auto view = block ? block->map(kTelemetryBytes) : nullptr;
    if (!view) {
        return std::nullopt;
    }
    const auto u32At = [&](std::size_t offset) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            // Built byte by byte, so neither the odd offset 41 nor the host's byte order matters:
            // 10 27 00 00 (hex) gives 0x2710, which is 10000.
            value |= std::to_integer<std::uint32_t>(view->data()[offset + i]) << (8 * i);
        }
        return value;
    };
    // The fields lie back to back: clock in bytes 41 to 44, speed in 45 to 48, limit in 49 to 52.
    // The floats travel as their 32-bit patterns.
    return Telemetry{std::to_integer<int>(view->data()[0]), u32At(41),
                     std::bit_cast<float>(u32At(45)), std::bit_cast<float>(u32At(49))};
}

// Hands a line over as Drovana does: write the block, then post "ready".
void HandOver(const GameLinkNames& names, std::string_view text) {
    PosixSharedMemory memory;
    PosixNamedEvents events;
    auto block = memory.open(names.messages, SharedMemory::Access::ReadWrite);
    auto view = block ? block->map(kMessageBytes) : nullptr;
    auto ready = events.open(names.ready, NamedEvents::Access::ModifyState);
    ASSERT_TRUE(view && ready);
    // Clears what a longer earlier line may have left behind the new text.
    std::memset(view->data(), 0, kMessageBytes);
    // The length goes first as 16 bits, low byte first: 4094 is 0x0FFE and is stored as FE 0F. The
    // text follows at byte 2, so it must not be longer than kMessageBytes - 2.
    view->data()[0] = static_cast<std::byte>(text.size() & 0xFF);
    view->data()[1] = static_cast<std::byte>(text.size() >> 8);
    std::memcpy(view->data() + 2, text.data(), text.size());
    view.reset();  // the bytes are in the block once the view is released
    ready->set();
}

std::unique_ptr<GameSimulator> Start(const GameLinkNames& names) {
    std::string error;
    auto simulator = GameSimulator::Create(names, false, error);
    EXPECT_NE(simulator, nullptr) << error;
    return simulator;
}

TEST(GameSimulator, CreatesTheObjectsOfTheContractAndRemovesThemAtTheEnd) {
    const GameLinkNames names = UniqueNames();
    {
        auto simulator = Start(names);
        ASSERT_NE(simulator, nullptr);
        const auto sizes = {kTelemetryBytes, kMessageBytes};
        auto size = sizes.begin();
        for (const auto& path : ObjectFiles(names)) {
            const auto info = StatOf(path);
            ASSERT_TRUE(info) << path;
            EXPECT_EQ(info->st_uid, ::geteuid()) << path;
            EXPECT_EQ(info->st_mode & 0777, 0600U) << path;
            // The sizes run out after the two memory blocks, so the semaphores are checked for
            // owner and mode only.
            if (size != sizes.end()) {
                EXPECT_EQ(static_cast<std::size_t>(info->st_size), *size++) << path;
            }
        }
        PosixNamedEvents events;
        EXPECT_NE(events.open(names.complete, NamedEvents::Access::Full), nullptr);
    }
    EXPECT_TRUE(NoObjectLeft(names));
}

TEST(GameSimulator, RefusesExistingObjectsAndTakesOverStaleOnesWhenAskedTo) {
    const GameLinkNames names = UniqueNames();
    auto running = Start(names);
    ASSERT_NE(running, nullptr);
    std::string error;
    // The refused second simulator must leave the names alone: they belong to the running one,
    // which is read again below.
    EXPECT_EQ(GameSimulator::Create(names, false, error), nullptr);
    EXPECT_THAT(error, ::testing::HasSubstr("/" + names.telemetry + " already exists"));
    EXPECT_THAT(error, ::testing::HasSubstr("--replace"));
    EXPECT_TRUE(ReadTelemetry(names)) << "the running simulator keeps its objects";
    running.reset();

    // Stale objects, as a killed run leaves them.
    const auto stale = CreatedSemaphore::Create(names.ready, false, error);
    // Only "ready" is left over this time, so the error has to name it, and a telemetry block made
    // during the failed attempt must not stay behind.
    ASSERT_NE(stale, nullptr) << error;
    EXPECT_EQ(GameSimulator::Create(names, false, error), nullptr);
    EXPECT_THAT(error, ::testing::HasSubstr("/" + names.ready + " already exists"));
    EXPECT_FALSE(StatOf("/dev/shm/" + names.telemetry))
        << "objects made before the failure are removed again";
    EXPECT_NE(GameSimulator::Create(names, true, error), nullptr) << error;
}

TEST(GameSimulator, WritesTelemetryLittleEndianAtTheContractOffsets) {
    const GameLinkNames names = UniqueNames();
    auto simulator = Start(names);
    ASSERT_NE(simulator, nullptr);
    simulator->setActive(1);
    // Above the range of a signed 32-bit number, and its bytes EE 6B 28 00 all differ, so a sign
    // or byte order mistake would show.
    simulator->setClock(4'000'000'000U);
    simulator->setSpeedKmh(80.0);
    simulator->setLimitKmh(-9.0);
    const auto telemetry = ReadTelemetry(names);
    ASSERT_TRUE(telemetry);
    EXPECT_EQ(telemetry->active, 1);
    EXPECT_EQ(telemetry->clock, 4'000'000'000U);
    // Speeds are set in km/h and stored in m/s. The exact comparison holds because the division is
    // done in double and narrowed once, as here; -9 km/h becomes -2.5, so negative limits pass
    // unchanged.
    EXPECT_EQ(telemetry->speed, static_cast<float>(80.0 / 3.6));
    EXPECT_EQ(telemetry->limit, static_cast<float>(-9.0 / 3.6));
}

TEST(GameSimulator, ClockAdvancesAtTheRateAndStopsAtZero) {
    const GameLinkNames names = UniqueNames();
    auto simulator = Start(names);
    ASSERT_NE(simulator, nullptr);
    simulator->setClock(1000);
    simulator->setRate(600.0);  // game minutes per real second
    std::this_thread::sleep_for(milliseconds(500));
    const std::uint32_t advanced = ReadTelemetry(names)->clock;
    // 600 minutes a second for half a second is about 300, so the clock should be near 1300. The
    // lower bound leaves room for coarse steps, the upper one for a pause of up to 3 seconds on a
    // busy machine.
    EXPECT_GE(advanced, 1000U + 200U);
    EXPECT_LE(advanced, 1000U + 1800U);

    simulator->setRate(0.0);
    // Read after the rate is set to 0, since the clock may have moved on since the previous
    // reading.
    const std::uint32_t stopped = ReadTelemetry(names)->clock;
    std::this_thread::sleep_for(milliseconds(200));
    EXPECT_EQ(ReadTelemetry(names)->clock, stopped);
}

TEST(GameSimulator, TakesEveryLineHandedOverAtThePacingOfDrovana) {
    const GameLinkNames names = UniqueNames();
    // The handler refers to this list and its mutex, so both are declared before the simulator and
    // outlive it.
    std::vector<std::string> handled;
    std::mutex handledMutex;
    std::string error;
    auto simulator = GameSimulator::Create(names, false, error, [&](const GameLine& line) {
        const std::lock_guard lock(handledMutex);
        handled.push_back(line.text);
    });
    ASSERT_NE(simulator, nullptr) << error;
    // An empty line counts as a line, UTF-8 bytes must arrive unchanged, and 4094 characters with
    // the two length bytes make 4096.
    const std::vector<std::string> sent = {"first line", "", "Pause \xC3\xA9t\xC3\xA9",
                                           std::string(4094, 'x')};
    for (const auto& text : sent) {
        // The block holds one line at a time, so the pause lets the simulator take the previous
        // line before it is overwritten.
        std::this_thread::sleep_for(milliseconds(120));
        HandOver(names, text);
    }
    ASSERT_TRUE(simulator->waitForLines(sent.size(), seconds(5)));
    std::vector<std::string> taken;
    for (const auto& line : simulator->lines()) {
        taken.push_back(line.text);
    }
    EXPECT_EQ(taken, sent);
    const std::lock_guard lock(handledMutex);
    EXPECT_EQ(handled, sent);
}

// Another process may shrink the simulator's blocks: it goes on (no mapping to fault on), a
// shrunk message block gives no line, and the next change writes the whole telemetry block again.
TEST(GameSimulator, BlocksShrunkByAnotherProcessDoNotEndIt) {
    const GameLinkNames names = UniqueNames();
    auto simulator = Start(names);
    ASSERT_NE(simulator, nullptr);
    for (const std::string& name : {names.telemetry, names.messages}) {
        ASSERT_EQ(::truncate(("/dev/shm/" + name).c_str(), 0), 0) << name;
    }
    PosixNamedEvents events;
    // Wakes the simulator while its message block has 0 bytes, so there is nothing to take.
    events.open(names.ready, NamedEvents::Access::ModifyState)->set();
    simulator->setClock(777);
    const auto telemetry = ReadTelemetry(names);
    // ReadTelemetry gives nullopt for a short block, so a value here shows that the block has its
    // full size again.
    ASSERT_TRUE(telemetry);
    EXPECT_EQ(telemetry->clock, 777U);
    EXPECT_FALSE(simulator->waitForLines(1, milliseconds(300)));
}

// Member order matters: the simulator needs the names, and the script needs the simulator's
// controls. The hooks record waits and output in the fixture instead of sleeping or printing.
class SimScriptTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(simulator_, nullptr); }
    SimScript::Outcome run(std::string_view line) {
        error_.clear();
        return script_.run(line, error_);
    }

    GameLinkNames names_ = UniqueNames();
    std::unique_ptr<GameSimulator> simulator_ = Start(names_);
    std::vector<double> waits_;
    std::vector<std::string> printed_;
    SimScript script_{simulator_->controls(),
                      ScriptHooks{[this](std::chrono::duration<double> d) {
                                      waits_.push_back(d.count());
                                      // True for the first wait and false from the second on,
                                      // which the script takes as a request to stop.
                                      return waits_.size() < 2;
                                  },
                                  [this](std::string_view text) { printed_.emplace_back(text); },
                                  [](std::string_view title, std::string& error) {
                                      // The display name is one where no server is expected, so
                                      // opening the window fails and the title command ends in an
                                      // error.
                                      return std::unique_ptr<SimWindowControls>(
                                          SimWindow::Open(title, ":987654", error));
                                  }}};
    std::string error_;
};

TEST_F(SimScriptTest, CommandsSetTheTelemetry) {
    // "rate 0" makes the clock stand still, so that 5000 is still there when it is read.
    for (const char* line : {"active 1", "  clock 5000  ", "speed 80", "limit 90.5", "rate 0", "",
                             "# a comment", "echo step one"}) {
        EXPECT_EQ(run(line), SimScript::Outcome::Continue) << line << ": " << error_;
    }
    const auto telemetry = ReadTelemetry(names_);
    ASSERT_TRUE(telemetry);
    EXPECT_EQ(telemetry->active, 1);
    EXPECT_EQ(telemetry->clock, 5000U);
    EXPECT_EQ(telemetry->speed, static_cast<float>(80.0 / 3.6));
    EXPECT_EQ(telemetry->limit, static_cast<float>(90.5 / 3.6));
    EXPECT_EQ(printed_, std::vector<std::string>{"echo: step one"});
}

TEST_F(SimScriptTest, WaitAndQuitEndTheScript) {
    EXPECT_EQ(run("wait 0.25"), SimScript::Outcome::Continue);
    EXPECT_EQ(run("wait 1"), SimScript::Outcome::Quit) << "a stop during the wait ends it";
    EXPECT_EQ(waits_, (std::vector<double>{0.25, 1.0}));
    EXPECT_EQ(run("quit"), SimScript::Outcome::Quit);
}

TEST_F(SimScriptTest, BadCommandsAreReportedAndChangeNothing) {
    // A known value to compare with at the end: had a refused clock command been applied in part,
    // 7 would be gone.
    ASSERT_EQ(run("clock 7"), SimScript::Outcome::Continue);
    for (const char* line :
         {"clock -1", "clock 4294967296", "clock 5x", "clock", "active 256", "speed fast",
          "rate nan", "limit inf", "wait -1", "teleport 3", "title Euro Truck Simulator 2"}) {
        EXPECT_EQ(run(line), SimScript::Outcome::Error) << line;
        EXPECT_FALSE(error_.empty()) << line;
    }
    EXPECT_EQ(ReadTelemetry(names_)->clock, 7U);
    EXPECT_EQ(run("hide"), SimScript::Outcome::Continue) << "no window to hide is fine";
}

}  // namespace
}  // namespace drovana::sim
