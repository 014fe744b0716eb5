// The real program killed with SIGKILL at random moments, many times, most of them while it is
// writing config.cfg: the file must always be whole, in its form, and never older than the newest
// save seen before the kill.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <mutex>
#include <random>
#include <thread>

#include "DesktopSession.h"
#include "GameSimulator.h"
#include "ReliabilitySupport.h"
#include "SavedConfig.h"
#include "SimWindow.h"
#include "TestSupport.h"
#include "platform/linux/UniqueFd.h"

namespace drovana::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Names created in, or renamed into, one folder, as inotify reports them.
class FolderWatch {
public:
    explicit FolderWatch(const std::string& folder)
        : fd_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
        if (!fd_ || ::inotify_add_watch(fd_.get(), folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
            throw std::runtime_error("inotify on " + folder + " failed");
        }
    }

    void drain() {
        waitFor([](std::uint32_t, std::string_view) { return false; }, 0ms);
    }

    // Waits for an event that `wanted` accepts; false on time-out.
    bool waitFor(const std::function<bool(std::uint32_t, std::string_view)>& wanted,
                 std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            for (; offset_ < length_;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer_ + offset_);
                offset_ += sizeof(inotify_event) + event->len;
                if (event->len > 0 && wanted(event->mask, event->name)) {
                    return true;
                }
            }
            const ssize_t got = ::read(fd_.get(), buffer_, sizeof(buffer_));
            if (got > 0) {
                offset_ = 0;
                length_ = static_cast<std::size_t>(got);
                continue;
            }
            if (Clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(200us);
        }
    }

private:
    UniqueFd fd_;
    alignas(inotify_event) char buffer_[8192];
    std::size_t offset_ = 0;
    std::size_t length_ = 0;
};

bool IsTemporary(std::uint32_t mask, std::string_view name) {
    return (mask & IN_CREATE) != 0 && name.starts_with(kTemporaryPrefix);
}

bool IsCompletedSave(std::uint32_t mask, std::string_view name) {
    return (mask & IN_MOVED_TO) != 0 && name == "config.cfg";
}

enum class KillMoment { DuringStart, DuringSave, AnyTimeAfterSave };

struct Tally {
    int kills = 0;
    int duringSave = 0;  // aimed at a save: killed right after its temporary file appeared
    int leftInSave = 0;  // of those, the kills that stopped the save before its rename
    int completedSaves = 0;
    double lastDriving = 0;
};

class CrashKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(session_.failure(), "");
        // Fast enough that every save writes new accounts.
        sim::GameSimulator& simulator = session_.simulator();
        simulator.setClock(10000);
        simulator.setSpeedKmh(80.0);
        simulator.setActive(1);
        simulator.setRate(120.0);
        // Bare Xvfb: a new program window does not take the focus from the game.
        ASSERT_NE(session_.openWindow("Euro Truck Simulator 2"), nullptr) << session_.failure();
    }

    // One lane: its own data and runtime folders, the program killed and restarted in them.
    void RunLane(std::atomic<int>& killsLeft, unsigned seed, Tally& tally) {
        ProgramRun program(session_.display());
        const std::string config = program.file("config.cfg");
        FolderWatch watch(program.folder());
        std::mt19937 random(seed);
        double floor = 0;        // tacho_driving_time of the newest save seen
        int temporaryFiles = 0;  // left behind by saves that a kill stopped
        while (killsLeft.fetch_sub(1) > 0) {
            watch.drain();
            program.start();
            const auto moment = PickMoment(random);
            const auto noteNewestSave = [&] {
                SavedConfig seen;
                if (CheckSavedForm(ReadFileBytes(config), seen).empty()) {
                    floor = std::max(floor, seen.real("tacho_driving_time"));
                }
            };
            if (!WaitForMoment(moment, watch, random, noteNewestSave, tally)) {
                ADD_FAILURE() << "no save within 20 s in " << program.folder();
                return;
            }
            const auto status = program.kill();
            ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL)
                << "the program had ended before the kill";
            ++tally.kills;
            const int temporaryNow = TemporaryFilesIn(program.folder());
            if (moment == KillMoment::DuringSave && temporaryNow > temporaryFiles) {
                ++tally.leftInSave;
            }
            temporaryFiles = temporaryNow;
            if (!std::filesystem::exists(config) && floor == 0) {
                continue;  // killed before the first save of the lane
            }
            SavedConfig after;
            const std::string problem = CheckSavedForm(ReadFileBytes(config), after);
            ASSERT_EQ(problem, "") << "after kill " << tally.kills << " in " << program.folder();
            ASSERT_GE(after.real("tacho_driving_time"), floor) << "an older save came back";
            EXPECT_EQ(after.values["max_driving_time"], "540");
            EXPECT_EQ(after.values["hotkey_tacho"], "[123]");
            floor = after.real("tacho_driving_time");
        }
        tally.lastDriving = floor;
    }

    static KillMoment PickMoment(std::mt19937& random) {
        const int roll = std::uniform_int_distribution<int>(0, 9)(random);
        return roll < 2   ? KillMoment::DuringStart
               : roll < 7 ? KillMoment::DuringSave
                          : KillMoment::AnyTimeAfterSave;
    }

    // Waits for the moment of the kill; `noteNewestSave` runs once before it, where reading the
    // file does not delay a kill aimed at a save.
    static bool WaitForMoment(KillMoment moment, FolderWatch& watch, std::mt19937& random,
                              const std::function<void()>& noteNewestSave, Tally& tally) {
        using Millis = std::uniform_int_distribution<int>;
        switch (moment) {
            case KillMoment::DuringStart:
                std::this_thread::sleep_for(std::chrono::milliseconds(Millis(0, 1500)(random)));
                noteNewestSave();
                return true;
            case KillMoment::DuringSave: {
                // Now and then let a save complete first, so that the accounts move on.
                if (Millis(0, 1)(random) == 1) {
                    if (!watch.waitFor(IsCompletedSave, 20s)) {
                        return false;
                    }
                    ++tally.completedSaves;
                }
                noteNewestSave();
                if (!watch.waitFor(IsTemporary, 20s)) {
                    return false;
                }
                ++tally.duringSave;
                const auto until =
                    Clock::now() + std::chrono::microseconds(Millis(0, 2000)(random));
                while (Clock::now() < until) {
                }
                return true;
            }
            case KillMoment::AnyTimeAfterSave:
                if (!watch.waitFor(IsCompletedSave, 20s)) {
                    return false;
                }
                ++tally.completedSaves;
                std::this_thread::sleep_for(std::chrono::milliseconds(Millis(0, 3500)(random)));
                noteNewestSave();
                return true;
        }
        return false;
    }

    DesktopSession session_{{.windowManager = false}};
};

TEST_F(CrashKillTest, ConfigFileSurvivesKillsAtRandomMomentsWholeAndNeverOlder) {
    const int kills = CountFromEnvironment("DROVANA_CRASH_KILLS", 200);
    const int lanes = std::min(CountFromEnvironment("DROVANA_CRASH_LANES", 10), kills);
    const unsigned seed = std::random_device{}();
    std::atomic<int> killsLeft{kills};
    std::vector<Tally> tallies(static_cast<std::size_t>(lanes));
    const auto started = Clock::now();
    {
        std::vector<std::jthread> threads;
        for (int lane = 0; lane < lanes; ++lane) {
            threads.emplace_back([&, lane] {
                RunLane(killsLeft, seed + static_cast<unsigned>(lane),
                        tallies[static_cast<std::size_t>(lane)]);
            });
        }
    }
    Tally total;
    for (const Tally& tally : tallies) {
        total.kills += tally.kills;
        total.duringSave += tally.duringSave;
        total.leftInSave += tally.leftInSave;
        total.completedSaves += tally.completedSaves;
        EXPECT_GT(tally.lastDriving, 0) << "a lane never saw its accounts move on";
    }
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count();
    std::cout << "kills survived: " << total.kills << " of " << kills << " in " << seconds
              << " s on " << lanes << " lanes (seed " << seed << "); aimed at a save "
              << total.duringSave << ", of them stopped before the rename " << total.leftInSave
              << "; saves seen completing " << total.completedSaves << "\n";
    EXPECT_EQ(total.kills, kills);
    EXPECT_GT(total.leftInSave, 0) << "no kill landed inside a save";
}

}  // namespace
}  // namespace drovana::testing
