// An accelerated fortnight beside drovana-sim: days of driving and breaks, nights, weekends,
// sleeps and loaded saves that move the clock, game pauses, the game window in the background.
// The accounts in config.cfg must be what the tests' own booking model says, exactly, and the
// program's resident memory must not grow.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <sstream>
#include <thread>

#include "BookingModel.h"
#include "DesktopSession.h"
#include "GameSimulator.h"
#include "ReliabilitySupport.h"
#include "SavedConfig.h"
#include "SimWindow.h"
#include "TestSupport.h"
#include "app/MainWindow.h"
#include "platform/fake/WavBytes.h"

namespace drovana::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kMainTitle(kMainWindow.caption);
constexpr double kDriving = 80.0;
constexpr double kStanding = 0.0;
constexpr std::uint32_t kDay = 1440;
// Long enough for at least two ticks, also when one of them plays the reset sound.
constexpr auto kTicks = 1300ms;

std::string Describe(const BookingModel::Accounts& a) {
    std::ostringstream text;
    text << "driving " << a.driving << ", week " << a.week << ", two-week " << a.twoweek
         << ", pause " << a.pause << ", small " << a.small << ", shift start " << a.newshift
         << ", week start " << a.newweek << ", marks '" << a.marks << "'";
    return text.str();
}

// Empty when the saved accounts are the model's; else both.
std::string Compare(const SavedConfig& saved, const BookingModel::Accounts& a) {
    const BookingModel::Accounts found{
        saved.real("tacho_driving_time"),         saved.real("tacho_week_driving_time"),
        saved.real("tacho_twoweek_driving_time"), saved.real("tacho_pause_time"),
        saved.real("tacho_small_driving_time"),   saved.real("tacho_newshift_time"),
        saved.real("tacho_newweek_time"),         saved.marks()};
    const bool same = found.driving == a.driving && found.week == a.week &&
                      found.twoweek == a.twoweek && found.pause == a.pause &&
                      found.small == a.small && found.newshift == a.newshift &&
                      found.newweek == a.newweek && found.marks == a.marks;
    return same ? std::string() : "saved: " + Describe(found) + "\nmodel: " + Describe(a);
}

class SoakTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(session_.failure(), "");
        clock_ = 10080 + 6 * 60;  // Monday of the second game week, 06:00
        simulator().setClock(clock_);
        simulator().setSpeedKmh(kStanding);
        simulator().setActive(1);
        PutSoundFiles();
        program_.start();
        ASSERT_TRUE(session_.waitForWindow(kMainTitle)) << "the main window did not appear";
        other_ = session_.openWindow("Terminal");
        ASSERT_NE(other_, nullptr) << session_.failure();
        game_ = session_.openWindow("Euro Truck Simulator 2");
        ASSERT_NE(game_, nullptr) << session_.failure();
        Settle();
    }

    // The clock and speed stay as they are for at least two ticks; the model books them.
    void Settle() {
        std::this_thread::sleep_for(kTicks);
        model_.CountingTick(clock_, speed_);
        model_.CountingTick(clock_, speed_);
        Sample();
    }

    // One step: the speed changes while the clock stands, then the clock jumps to `minute`.
    void Jump(double speed, std::uint32_t minute) {
        if (speed == kStanding && model_.excessAtMarkMinute()) {
            ADD_FAILURE() << "the scenario stops where every minute of the stop would be marked";
        }
        speed_ = speed;
        simulator().setSpeedKmh(speed);
        clock_ = minute;
        simulator().setClock(clock_);
        Settle();
    }

    // `minutes` at `speed` with the game clock running at `rate`: a one-minute step first, so
    // that shift and week starts fall on a known minute; the clock stopped a little short of the
    // end, then a step to the exact end. Only driving within the daily maximum and stops off a
    // mark minute are run this way, so where the ticks fall inside the run changes nothing.
    void Run(double speed, std::uint32_t minutes, double rate) {
        const std::uint32_t end = clock_ + minutes;
        Jump(speed, clock_ + 1);
        if (speed != kStanding && model_.accounts().driving + minutes > BookingModel::kMaxDriving) {
            ADD_FAILURE() << "the scenario runs the clock past the daily maximum";
        }
        const auto stopAt = static_cast<std::uint32_t>(end - std::min<double>(rate / 4, minutes));
        simulator().setRate(rate);
        while (simulator().clock() < stopAt) {
            std::this_thread::sleep_for(5ms);
        }
        simulator().setRate(0);
        clock_ = simulator().clock();
        simulator().setClock(clock_);
        Settle();
        Jump(speed, end);
    }

    void Drive(std::uint32_t minutes) { Run(kDriving, minutes, 300); }
    void Rest(std::uint32_t minutes) { Run(kStanding, minutes, 600); }

    // The game paused: the flag drops, the clock moves, nothing of it is booked.
    void GamePause(std::uint32_t minutes) {
        simulator().setActive(0);
        std::this_thread::sleep_for(kTicks);
        clock_ += minutes;
        simulator().setClock(clock_);
        std::this_thread::sleep_for(kTicks);
        model_.IdleTick(clock_);
        simulator().setActive(1);
        Settle();
    }

    // Another window in front while the clock moves on and the truck starts: the first counting
    // tick back in the game books the whole gap at the speed it then reads.
    void InTheBackground(std::uint32_t minutes, double speedOnReturn) {
        other_->focus();
        std::this_thread::sleep_for(kTicks);
        clock_ += minutes;
        simulator().setClock(clock_);
        speed_ = speedOnReturn;
        simulator().setSpeedKmh(speed_);
        std::this_thread::sleep_for(kTicks);
        game_->focus();
        Settle();
    }

    // A working day from 06:00: two driving blocks with a break, then the night.
    void WorkingDay(int day) {
        const std::uint32_t morning = clock_;
        Drive(270);
        if (day % 3 == 1) {
            GamePause(25);
        }
        Rest(45);  // the break that allows another 4.5 hours
        if (day % 4 == 2) {
            InTheBackground(20, kDriving);  // back in the game while already moving
        }
        Drive(240);
        if (day % 5 == 3) {
            // An extended day: an hour past the maximum, one mark for each started extra hour.
            Jump(kDriving, clock_ + 30);
            Jump(kDriving, clock_ + 1);
            Jump(kDriving, clock_ + 29);
            Jump(kDriving, clock_ + 1);
            Jump(kDriving, clock_ + 9);
        }
        Checkpoint("day " + std::to_string(day + 1) + ", end of the driving");
        if (day % 4 == 0) {
            // A split rest: 3 hours, a short move, then the rest of the 11.
            Rest(180);
            Jump(kDriving, clock_ + 15);
            Checkpoint("day " + std::to_string(day + 1) + ", inside the split rest");
            Jump(kStanding, clock_ + 480);
        } else {
            Jump(kStanding, clock_ + 700);  // a sleep in the game
        }
        if (day % 3 == 2) {
            Jump(kStanding, clock_ - 120);  // an earlier save loaded: the clock goes back
        }
        Jump(kStanding, std::max(clock_, morning + kDay));
    }

    // Saturday to Monday 06:00 standing: the weekly rest.
    void Weekend() {
        Rest(120);
        Jump(kStanding, clock_ + 2 * kDay);
        Jump(kStanding, clock_ + (kDay - clock_ % kDay) + 6 * 60);
    }

    void Checkpoint(const std::string& when) {
        std::string difference;
        const bool same = WaitUntil(
            [&] {
                SavedConfig saved;
                const std::string problem =
                    CheckSavedForm(ReadFileBytes(program_.file("config.cfg")), saved);
                difference = problem.empty() ? Compare(saved, model_.accounts()) : problem;
                return difference.empty();
            },
            8s);
        EXPECT_TRUE(same) << when << ":\n" << difference;
    }

    void Sample() {
        if (const long kib = ResidentKilobytes(program_.process()->pid()); kib > 0) {
            rss_.push_back(kib);
        }
    }

    // Sound files to lie beside the program from its start.
    virtual void PutSoundFiles() {}

    sim::GameSimulator& simulator() { return session_.simulator(); }

    DesktopSession session_;
    ProgramRun& program_ = session_.program();
    sim::SimWindow* other_ = nullptr;
    sim::SimWindow* game_ = nullptr;
    BookingModel model_;
    std::uint32_t clock_ = 0;
    double speed_ = kStanding;
    std::vector<long> rss_;
};

int CountLines(const std::vector<sim::GameLine>& lines, std::string_view text) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const auto& line) { return line.text == text; }));
}

TEST_F(SoakTest, AcceleratedFortnightBooksExactlyWhatTheDriveImpliesWithSteadyMemory) {
    const int days = CountFromEnvironment("DROVANA_SOAK_DAYS", 7);
    const std::uint32_t firstMinute = clock_;
    const auto started = Clock::now();
    std::size_t warmSamples = 0;
    for (int day = 0; day < days; ++day) {
        if (day % 7 < 5) {
            WorkingDay(day);
        } else if (day % 7 == 5) {
            Weekend();
        } else {
            continue;  // Sunday is part of the weekend
        }
        Checkpoint("after day " + std::to_string(day + 1));
        if (day == 0) {
            warmSamples = rss_.size();
        }
    }

    ASSERT_TRUE(program_.end(30s)) << "the close";
    const std::string saved = ReadFileBytes(program_.file("config.cfg"));
    EXPECT_EQ(ReadFileBytes(program_.file("config.cfg.bak")), saved);
    SavedConfig config;
    ASSERT_EQ(CheckSavedForm(saved, config), "");
    EXPECT_EQ(Compare(config, model_.accounts()), "");
    const auto lines = simulator().lines();
    EXPECT_EQ(CountLines(lines, "Reset of Full day drive time!"), model_.dailyResets());
    EXPECT_EQ(CountLines(lines, "Reset of One week drive time!"), model_.weeklyResets());

    // Memory: after the first day, the later half of the run stays within 2 MB of the early one.
    ASSERT_GT(rss_.size(), warmSamples + 4);
    const std::size_t half = warmSamples + (rss_.size() - warmSamples) / 2;
    const long early = *std::max_element(rss_.begin() + static_cast<long>(warmSamples),
                                         rss_.begin() + static_cast<long>(half));
    const long late = *std::max_element(rss_.begin() + static_cast<long>(half), rss_.end());
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count();
    std::cout << "soak: " << (clock_ - firstMinute) / double(kDay) << " game days in " << seconds
              << " s; daily resets " << model_.dailyResets() << ", weekly " << model_.weeklyResets()
              << "; VmRSS KiB first " << rss_.front() << ", after day 1 " << rss_[warmSamples]
              << ", early peak " << early << ", late peak " << late << ", last " << rss_.back()
              << " (" << rss_.size() << " samples)\n";
    if (UnderAddressSanitizer()) {
        std::cout << "soak: resident memory not judged under AddressSanitizer (its quarantine "
                     "grows by design); leaks are LeakSanitizer's part at the close\n";
    } else {
        EXPECT_LE(late, early + 2048) << "resident memory grew";
    }
}

// An alert file for every count of minutes left, so that each minute driven sounds one.
class SoakAlertsTest : public SoakTest {
protected:
    static constexpr int kMostMinutesLeft = 600;
    void PutSoundFiles() override {
        const std::string wav = fake::SilentWav(100);
        for (int minutes = 0; minutes <= kMostMinutesLeft; ++minutes) {
            WriteFileBytes(program_.file("sound_tacho_" + std::to_string(minutes) + ".wav"), wav);
        }
    }
    int alertsSoFar() {
        const auto lines = simulator().lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const auto& line) {
            return line.text.starts_with("ATTENTION! Allowed driving time: ");
        }));
    }
    // One game minute driven, then the wait for its alert; whether it came.
    bool DriveOneMinuteToItsAlert() {
        const int before = alertsSoFar();
        clock_ += 1;
        simulator().setClock(clock_);
        return WaitUntil([&] { return alertsSoFar() > before; }, 10s);
    }
    // Resident memory once the player has let the last sound go.
    long SettledResidentKilobytes() {
        std::this_thread::sleep_for(kTicks);
        return ResidentKilobytes(program_.process()->pid());
    }
};

TEST_F(SoakAlertsTest, HundredAlertsLeaveResidentMemoryWhereTheFirstLeftIt) {
    const long beforeAny = SettledResidentKilobytes();
    speed_ = kDriving;
    simulator().setSpeedKmh(speed_);
    ASSERT_TRUE(DriveOneMinuteToItsAlert()) << "no alert sounded";
    const long afterFirst = SettledResidentKilobytes();
    for (int alert = 2; alert <= 100; ++alert) {
        ASSERT_TRUE(DriveOneMinuteToItsAlert()) << "alert " << alert << " did not sound";
    }
    const long afterHundred = SettledResidentKilobytes();
    std::cout << "soak alerts: VmRSS KiB before the first " << beforeAny << ", after the first "
              << afterFirst << ", after 100 " << afterHundred << "\n";
    // The sounds play in helper processes: the audio stack never enters the program.
    const std::string maps =
        ReadFileBytes("/proc/" + std::to_string(program_.process()->pid()) + "/maps");
    EXPECT_EQ(maps.find("libSDL2"), std::string::npos) << "the program loaded SDL";
    if (UnderAddressSanitizer()) {
        std::cout << "soak alerts: resident memory not judged under AddressSanitizer\n";
    } else {
        // A few pages of code first run by a later alert are all the difference allowed.
        EXPECT_LE(afterHundred, afterFirst + 256) << "each alert kept some of its sound";
    }
    EXPECT_TRUE(program_.end());  // under the sanitizers, also no leak at the close
}

}  // namespace
}  // namespace drovana::testing
