/*
 * Turns successive readings of the game clock and speed into driving and pause accounts. Each
 * counting tick books the minutes since previous_ as driving or as pause, then applies Resets and
 * last Marks. A driving tick clears a finished sleep before Resets sees it, so one sleep is
 * counted once.
 */
#include "BookingModel.h"

#include <cmath>

namespace drovana::testing {

void BookingModel::CountingTick(std::uint32_t gameMinutes, double speedKmh) {
    // No earlier reading, or the clock went back: this tick books nothing.
    if (previous_ == 0 || previous_ > gameMinutes) {
        previous_ = gameMinutes;
    }
    const double minutes = gameMinutes - previous_;
    // Zero means not set, so the start is worked back from the minutes already driven: clock 1000
    // with 30 driven gives 970.
    if (accounts_.newshift == 0) {
        accounts_.newshift = gameMinutes - accounts_.driving;
    }
    if (accounts_.newweek == 0) {
        accounts_.newweek = gameMinutes - accounts_.week;
    }
    if (std::fabs(speedKmh) >= 1.0) {
        Drive(gameMinutes, minutes);
    } else {
        accounts_.pause += minutes;
    }
    Resets();
    if (minutes >= 1) {  // a tick that booked no minute reaches no new excess
        Marks(gameMinutes);
    }
    previous_ = gameMinutes;
}

void BookingModel::Drive(std::uint32_t gameMinutes, double minutes) {
    Accounts& a = accounts_;
    if (a.driving == 0) {
        a.newshift = gameMinutes;
    }
    if (a.week == 0) {
        a.newweek = gameMinutes;
    }
    a.driving += minutes;
    a.week += minutes;
    a.twoweek += minutes;
    // A break of 20 minutes or more survives driving until more than an hour has been driven.
    const bool breakCarried = a.pause >= 20;
    if (breakCarried) {
        a.small += minutes;
    }
    if (!breakCarried || a.pause >= kSleeping || a.pause >= kSleepingWeek) {
        a.pause = 0;
    }
    // With a pause of 25, driving 30 and then 31 minutes brings small to 61, which drops both.
    if (a.small > 60) {
        a.pause = 0;
        a.small = 0;
    }
}

void BookingModel::Resets() {
    Accounts& a = accounts_;
    // Requiring week > 0 keeps a sleep that goes on from resetting again at the next tick.
    if (a.pause >= kSleepingWeek && a.week > 0) {
        a.twoweek = a.week;
        a.week = 0;
        a.marks.clear();
        ++weeklyResets_;
    }
    if (a.pause >= kSleeping && a.driving > 0) {
        a.driving = 0;
        a.small = 0;
        ++dailyResets_;
    }
}

void BookingModel::Marks(std::uint32_t gameMinutes) {
    if (excessAtMarkMinute() && gameMinutes != lastMark_) {
        accounts_.marks += '*';
        lastMark_ = gameMinutes;
    }
}

bool BookingModel::excessAtMarkMinute() const {
    if (accounts_.driving <= kMaxDriving) {
        return false;
    }
    // The excess is cut to whole minutes: 541 or 601 driven gives a mark, 600 does not.
    const auto excess = static_cast<long long>(accounts_.driving - kMaxDriving);
    return excess % 60 == 1;
}

}  // namespace drovana::testing
