#pragma once

#include <string>

#include "tacho/TachoAccounts.h"
#include "tacho/TachoSettings.h"

namespace drovana {

// The four status lines of the main window: Label10 to Label13.
struct StatusLines {
    std::string label10;  // rest
    std::string label11;  // full day, with the extension marks
    std::string label12;  // one week
    std::string label13;  // two weeks, rounded half to even
};

StatusLines UpdateStatusLabels(const TachoAccounts& accounts, const TachoSettings& settings);

// Nearest whole minute with halves to the even minute, saturating like TruncateMinutes.
std::int32_t RoundMinutesHalfEven(double minutes);

}  // namespace drovana
