/*
 * Holds the result of the driving-limit evaluation and the texts that name the winning limit. The
 * three structs are only declared here because the function takes them by reference; a source file
 * that reads their fields must include their headers.
 */
#pragma once

#include <string>

namespace drovana {

struct TachoAccounts;
struct TachoSettings;
struct TelemetrySnapshot;

inline constexpr const char* kReasonFullDay = "Full day DT";
inline constexpr const char* kReasonOneWeek = "One week DT";
inline constexpr const char* kReasonTwoWeeks = "Two weeks DT";
inline constexpr const char* kReasonEndOfShift = "End of shift";
inline constexpr const char* kReasonEndOfWeek = "End of week";
inline constexpr const char* kReasonBreak = "Break";

// Minutes of driving left and the limit that sets them; memory only.
struct AllowedTime {
    // The 60 stands only until the first EvaluateAllowedTime call, which overwrites it.
    double allowed_minutes = 60.0;
    std::string limit_reason;
    double day_remaining = 0.0;
    double week_remaining = 0.0;
    double twoweek_remaining = 0.0;
    double shift_remaining = 0.0;
    double weekend_remaining = 0.0;
    double break_remaining = 0.0;  // stored while use_break_time is on
};

void EvaluateAllowedTime(const TelemetrySnapshot& snapshot, const TachoSettings& settings,
                         const TachoAccounts& accounts, AllowedTime& allowed);

}  // namespace drovana
