#include "tacho/TimeAccounts.h"

#include <cmath>
#include <cstdint>

#include "tacho/Movement.h"

namespace drovana {
namespace {

constexpr const char* kResetSound = "sound_reset.wav";
constexpr const char* kBreakResetLine = "Reset of Break drive time!";
constexpr double kBreakMinutes = 20.0;
constexpr double kMaxDrivingAfterBreak = 60.0;

// Steps 1 to 3: the minutes since the previous tick; none on the first tick or when the clock
// went back.
void TakeElapsedMinutes(std::uint32_t gm, TachoRuntime& runtime) {
    if (runtime.prev_game_minutes == 0 || runtime.prev_game_minutes > gm) {
        runtime.prev_game_minutes = gm;
    }
    runtime.elapsed_minutes = static_cast<std::int64_t>(gm - runtime.prev_game_minutes);
}

// A start that is not yet set is taken to lie where the driving done since the reset began.
// The start stays unset when that gives exactly 0; the next tick tries again.
void FillUnsetStarts(double gm, TachoAccounts& accounts) {
    if (accounts.tacho_newshift_time == 0.0) {
        accounts.tacho_newshift_time = gm - accounts.tacho_driving_time;
    }
    if (accounts.tacho_newweek_time == 0.0) {
        accounts.tacho_newweek_time = gm - accounts.tacho_week_driving_time;
    }
}

void BookDriving(double gm, double elapsed, const TachoSettings& settings,
                 TachoAccounts& accounts) {
    if (accounts.tacho_driving_time == 0.0) {
        accounts.tacho_newshift_time = gm;
    }
    if (accounts.tacho_week_driving_time == 0.0) {
        accounts.tacho_newweek_time = gm;
    }
    accounts.tacho_driving_time += elapsed;
    accounts.tacho_week_driving_time += elapsed;
    accounts.tacho_twoweek_driving_time += elapsed;

    double& pause = accounts.tacho_pause_time;
    // Counted before the rest may be cleared below, also on the first tick after a full rest.
    if (pause >= kBreakMinutes) {
        accounts.tacho_small_driving_time += elapsed;
    }
    // A rest survives driving only as a break: at least 20 minutes, short of both rest lengths.
    if (pause >= settings.sleeping_time || pause >= settings.sleeping_week_time ||
        pause < kBreakMinutes) {
        pause = 0.0;
    }
    if (accounts.tacho_small_driving_time > kMaxDrivingAfterBreak) {
        pause = 0.0;
        accounts.tacho_small_driving_time = 0.0;
    }
}

// Week before day: a jump that completes both rests announces both, in this order.
void MakeResets(const TachoSettings& settings, TachoAccounts& accounts, GameMessageChannel& channel,
                SoundPlayer& sound) {
    if (accounts.tacho_pause_time >= settings.sleeping_week_time &&
        accounts.tacho_week_driving_time > 0.0) {
        accounts.tacho_twoweek_driving_time = accounts.tacho_week_driving_time;
        accounts.tacho_week_driving_time = 0.0;
        accounts.ext_driving_hours_per_week.clear();
        channel.SendGameMessage("Reset of One week drive time!");
        sound.play(kResetSound, kPlaySync);
    }
    if (accounts.tacho_pause_time >= settings.sleeping_time && accounts.tacho_driving_time > 0.0) {
        accounts.tacho_driving_time = 0.0;
        accounts.tacho_small_driving_time = 0.0;
        channel.SendGameMessage("Reset of Full day drive time!");
        sound.play(kResetSound, kPlaySync);
    }
}

// Something to end: driving, or a first part taken, since the last break.
bool BreakPeriodOpen(const TachoAccounts& accounts) {
    return accounts.tacho_break_driving_time > 0.0 || accounts.tacho_break_first_part;
}

// A stop that ends as the first part of a split break: at least break_first_part_time and short
// of break_time (a longer one has ended the period while the vehicle stood). Judged when the
// vehicle moves again, so that one stop never counts as both parts; a stop that has ended the
// period is no first part of the next.
void TakeFirstPart(double stop, const TachoSettings& settings, TachoAccounts& accounts) {
    if (BreakPeriodOpen(accounts) && settings.break_first_part_time > 0 &&
        stop >= settings.break_first_part_time && stop < settings.break_time) {
        accounts.tacho_break_first_part = true;
    }
}

bool BreakTaken(double stop, const TachoSettings& settings, const TachoAccounts& accounts) {
    return stop >= settings.break_time ||
           (accounts.tacho_break_first_part &&
            stop >= settings.break_time - settings.break_first_part_time);
}

void EndBreakPeriod(TachoAccounts& accounts) {
    accounts.tacho_break_driving_time = 0.0;
    accounts.tacho_break_first_part = false;
}

// The driving since the last break, kept whether or not the break competes, so that switching
// it on mid-day starts right. True when a break has just ended a driving period; a completed
// daily or weekly rest ends it too, without a line of its own.
bool AdvanceBreak(bool moving, double elapsed, const TachoSettings& settings,
                  TachoAccounts& accounts, TachoRuntime& runtime) {
    double& stop = runtime.break_stop_minutes;
    if (moving) {
        TakeFirstPart(stop, settings, accounts);
        stop = 0.0;
        accounts.tacho_break_driving_time += elapsed;
        return false;
    }
    stop += elapsed;
    const double pause = accounts.tacho_pause_time;
    if (pause >= settings.sleeping_time || pause >= settings.sleeping_week_time) {
        EndBreakPeriod(accounts);
        return false;
    }
    if (BreakPeriodOpen(accounts) && BreakTaken(stop, settings, accounts)) {
        EndBreakPeriod(accounts);
        return true;
    }
    return false;
}

// One "*" at the first minute of each started hour beyond the daily maximum, at most one per
// game minute. Only a tick that booked a minute reaches a new excess: moving on after a stop
// within the minute of a mark leaves the excess where the mark put it.
void MarkExtendedDriving(std::uint32_t gm, const TachoSettings& settings, TachoAccounts& accounts,
                         TachoRuntime& runtime) {
    if (runtime.elapsed_minutes < 1 || !(accounts.tacho_driving_time > settings.max_driving_time)) {
        return;
    }
    // fmod on the truncated excess: exact for every double, no conversion to an integer.
    const double excess = std::trunc(accounts.tacho_driving_time - settings.max_driving_time);
    if (std::fmod(excess, 60.0) == 1.0 && gm != runtime.last_mark_minute) {
        accounts.ext_driving_hours_per_week += '*';
        runtime.last_mark_minute = gm;
    }
}

}  // namespace

void AdvanceAccounts(const TelemetrySnapshot& snapshot, const TachoSettings& settings,
                     TachoAccounts& accounts, TachoRuntime& runtime, GameMessageChannel& channel,
                     SoundPlayer& sound) {
    const std::uint32_t gm = snapshot.game_minutes;
    TakeElapsedMinutes(gm, runtime);
    const auto elapsed = static_cast<double>(runtime.elapsed_minutes);
    FillUnsetStarts(gm, accounts);

    const bool moving = VehicleMoves(snapshot.speed_kmh);
    if (moving) {
        BookDriving(gm, elapsed, settings, accounts);
    } else {
        accounts.tacho_pause_time += elapsed;
    }
    MakeResets(settings, accounts, channel, sound);
    if (AdvanceBreak(moving, elapsed, settings, accounts, runtime) &&
        IsSwitchOn(settings.use_break_time)) {
        channel.SendGameMessage(kBreakResetLine);
        sound.play(kResetSound, kPlaySync);
    }
    // Marks only while driving: a stop at an excess of x mod 60 = 1 would otherwise add one at
    // every game minute of the stop.
    if (moving) {
        MarkExtendedDriving(gm, settings, accounts, runtime);
    }
}

void ResumeBreakStop(const TachoAccounts& accounts, TachoRuntime& runtime) {
    runtime.break_stop_minutes =
        accounts.tacho_small_driving_time == 0.0 ? accounts.tacho_pause_time : 0.0;
}

void RememberGameMinute(const TelemetrySnapshot& snapshot, TachoRuntime& runtime) {
    runtime.prev_game_minutes = snapshot.game_minutes;
}

}  // namespace drovana
