/*
 * Works out how many minutes may still be driven and which limit sets that number. The day's
 * remainder is the first candidate; week, two weeks, end of shift, end of week and break then
 * challenge it in turn through Compete. The accounts and settings are only read, and every result
 * goes into the caller's AllowedTime. A remainder turns negative once its limit is exceeded and
 * can still win.
 */
#include "tacho/AllowedTime.h"

#include "gamelink/TelemetrySnapshot.h"
#include "tacho/TachoAccounts.h"
#include "tacho/TachoSettings.h"

namespace drovana {
namespace {

constexpr double kMinutesPerDay = 1440.0;
constexpr double kMinutesPerSixDays = 8640.0;

// A later candidate wins only when strictly smaller, so ties stay with the earlier limit.
void Compete(double candidate, const char* reason, AllowedTime& allowed) {
    if (allowed.allowed_minutes > candidate) {
        allowed.allowed_minutes = candidate;
        allowed.limit_reason = reason;
    }
}

}  // namespace

void EvaluateAllowedTime(const TelemetrySnapshot& snapshot, const TachoSettings& settings,
                         const TachoAccounts& accounts, AllowedTime& allowed) {
    const auto gm = static_cast<double>(snapshot.game_minutes);

    // Assigned without a comparison, so a smaller result left from the previous call cannot
    // survive.
    allowed.day_remaining = settings.max_driving_time - accounts.tacho_driving_time;
    allowed.limit_reason = kReasonFullDay;
    allowed.allowed_minutes = allowed.day_remaining;

    allowed.week_remaining = settings.max_week_driving_time - accounts.tacho_week_driving_time;
    Compete(allowed.week_remaining, kReasonOneWeek, allowed);

    allowed.twoweek_remaining =
        settings.max_twoweek_driving_time - accounts.tacho_twoweek_driving_time;
    Compete(allowed.twoweek_remaining, kReasonTwoWeeks, allowed);

    // The shift and week ends are stored while switched on, but compete only until the rest
    // that lifts them is complete.
    if (IsSwitchOn(settings.use_newshift_time)) {
        // With sleeping_time 660, a shift begun at minute 1000 must end by 1780, so at minute 1300
        // this gives 480.
        allowed.shift_remaining =
            accounts.tacho_newshift_time + kMinutesPerDay - settings.sleeping_time - gm;
        if (accounts.tacho_pause_time < settings.sleeping_time) {
            Compete(allowed.shift_remaining, kReasonEndOfShift, allowed);
        }
    }
    if (IsSwitchOn(settings.use_newweek_time)) {
        allowed.weekend_remaining = accounts.tacho_newweek_time + kMinutesPerSixDays - gm;
        if (accounts.tacho_pause_time < settings.sleeping_week_time) {
            Compete(allowed.weekend_remaining, kReasonEndOfWeek, allowed);
        }
    }
    if (IsSwitchOn(settings.use_break_time)) {
        allowed.break_remaining =
            settings.max_break_driving_time - accounts.tacho_break_driving_time;
        // Competes last: with 270 left both here and for the day, the reason stays kReasonFullDay.
        Compete(allowed.break_remaining, kReasonBreak, allowed);
    }
}

}  // namespace drovana
