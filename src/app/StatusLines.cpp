/*
 * Turns the accounts and settings into the texts of the main window's status lines. FiguresOf
 * first reduces both to the whole minutes, marks and limits that are shown, and FormatLines builds
 * the texts from these figures alone. StatusLabels relies on that split: it compares figures and
 * skips the formatting when they are equal, so a value newly shown in a line must also become a
 * figure.
 */
#include "app/StatusLines.h"

#include <cmath>
#include <utility>

#include "tacho/TimeFormat.h"

namespace drovana {

std::int32_t RoundMinutesHalfEven(double minutes) {
    // NaN and the infinities have no usable fraction, so TruncateMinutes alone decides what they
    // become.
    if (!std::isfinite(minutes)) {
        return TruncateMinutes(minutes);
    }
    const double lower = std::floor(minutes);
    const double fraction = minutes - lower;
    double rounded = lower;
    // 2.5 has the even lower minute 2 and stays there; 3.5 has the odd 3 and goes up to 4; -2.5
    // has the lower minute -3 and goes up to -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(lower, 2.0) != 0.0)) {
        rounded = lower + 1.0;
    }
    return TruncateMinutes(rounded);
}

namespace {

StatusLabels::Figures FiguresOf(const TachoAccounts& accounts, const TachoSettings& settings) {
    return {.rest = TruncateMinutes(accounts.tacho_pause_time),
            .day = TruncateMinutes(accounts.tacho_driving_time),
            .week = TruncateMinutes(accounts.tacho_week_driving_time),
            .twoWeeks = RoundMinutesHalfEven(accounts.tacho_twoweek_driving_time),
            .dayMarks = accounts.ext_driving_hours_per_week,
            .restLimit = settings.sleeping_time,
            .dayLimit = settings.max_driving_time,
            .weekLimit = settings.max_week_driving_time,
            .twoWeeksLimit = settings.max_twoweek_driving_time,
            .breakDriving = TruncateMinutes(accounts.tacho_break_driving_time),
            .breakLimit = settings.max_break_driving_time,
            .breakShown = IsSwitchOn(settings.use_break_time)};
}

StatusLines FormatLines(const StatusLabels::Figures& figures) {
    const auto pair = [](std::int32_t done, std::int32_t limit) {
        return FormatMinutes(done) + " (" + FormatMinutes(limit) + ")";
    };
    StatusLines lines;
    lines.label10 = "Rest time: " + pair(figures.rest, figures.restLimit);
    lines.label11 =
        "Full day drive time: " + pair(figures.day, figures.dayLimit) + figures.dayMarks;
    lines.label12 = "One week drive time: " + pair(figures.week, figures.weekLimit);
    lines.label13 = "Two weeks drive time: " + pair(figures.twoWeeks, figures.twoWeeksLimit);
    lines.label15 = "Break drive time: " + pair(figures.breakDriving, figures.breakLimit);
    lines.label15Visible = figures.breakShown;
    return lines;
}

}  // namespace

StatusLines UpdateStatusLabels(const TachoAccounts& accounts, const TachoSettings& settings) {
    return FormatLines(FiguresOf(accounts, settings));
}

const StatusLines& StatusLabels::Update(const TachoAccounts& accounts,
                                        const TachoSettings& settings) {
    Figures figures = FiguresOf(accounts, settings);
    // shown_ is empty before the first call and so differs from any figures, which makes that call
    // format the lines.
    if (figures != shown_) {
        lines_ = FormatLines(figures);
        shown_ = std::move(figures);
    }
    return lines_;
}

}  // namespace drovana
