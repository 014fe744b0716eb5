#pragma once

#include <cstdint>
#include <string>

namespace drovana::testing {

// The tests' own statement of how counting ticks book game minutes (EU limits), kept apart from
// the program's code so that the two can disagree.
class BookingModel {
public:
    struct Accounts {
        double driving = 0;
        double week = 0;
        double twoweek = 0;
        double pause = 0;
        double small = 0;
        double newshift = 0;
        double newweek = 0;
        std::string marks;
    };

    static constexpr int kSleeping = 660;
    static constexpr int kSleepingWeek = 2700;
    static constexpr int kMaxDriving = 540;

    // A counting tick that read `gameMinutes` and `speedKmh`.
    void CountingTick(std::uint32_t gameMinutes, double speedKmh);
    // A tick that read the block with the flag at 0: the clock is followed, nothing is booked.
    void IdleTick(std::uint32_t gameMinutes) { previous_ = gameMinutes; }

    const Accounts& accounts() const { return accounts_; }
    int dailyResets() const { return dailyResets_; }
    int weeklyResets() const { return weeklyResets_; }
    // Whether a stop now would append marks at every game minute it lasts.
    bool excessAtMarkMinute() const;

private:
    void Drive(std::uint32_t gameMinutes, double minutes);
    void Resets();
    void Marks(std::uint32_t gameMinutes);

    Accounts accounts_;
    std::uint32_t previous_ = 0;
    std::uint32_t lastMark_ = 0;
    int dailyResets_ = 0;
    int weeklyResets_ = 0;
};

}  // namespace drovana::testing
