#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tacho/TachoAccounts.h"
#include "tacho/TachoSettings.h"

namespace drovana {

// The status lines of the main window: Label10 to Label13, and Label15 for the break.
struct StatusLines {
    std::string label10;  // rest
    std::string label11;  // full day, with the extension marks
    std::string label12;  // one week
    std::string label13;  // two weeks, rounded half to even
    std::string label15;  // the break; shown while use_break_time is on
    bool label15Visible = false;
    bool operator==(const StatusLines&) const = default;
};

StatusLines UpdateStatusLabels(const TachoAccounts& accounts, const TachoSettings& settings);

// UpdateStatusLabels for a caller that asks twice a second, mostly with nothing changed: the
// lines are formatted again only when one of the minutes, marks or limits they show has changed.
class StatusLabels {
public:
    const StatusLines& Update(const TachoAccounts& accounts, const TachoSettings& settings);
    const StatusLines& lines() const { return lines_; }

    // What the lines are made of, as shown; equal figures give equal lines.
    struct Figures {
        std::int32_t rest = 0;
        std::int32_t day = 0;
        std::int32_t week = 0;
        std::int32_t twoWeeks = 0;
        std::string dayMarks;
        std::int32_t restLimit = 0;
        std::int32_t dayLimit = 0;
        std::int32_t weekLimit = 0;
        std::int32_t twoWeeksLimit = 0;
        std::int32_t breakDriving = 0;
        std::int32_t breakLimit = 0;
        bool breakShown = false;
        bool operator==(const Figures&) const = default;
    };

private:
    std::optional<Figures> shown_;
    StatusLines lines_;
};

// Nearest whole minute with halves to the even minute, saturating like TruncateMinutes.
std::int32_t RoundMinutesHalfEven(double minutes);

}  // namespace drovana
