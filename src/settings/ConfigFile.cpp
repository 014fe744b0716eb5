/*
 * Carries settings and accounts between their structs and the key and value texts of the config
 * file. LoadConfig fills list_ from the file, and the Read functions then take each value from it,
 * with defaults and bounds applied on the way. Saving goes the other way: FillList sets the values
 * in the same list_, and Write serialises it to a file. The list is shared and not emptied before
 * it is filled, so what one call leaves there is what the next one starts from. SaveConfigBackup
 * relies on this and writes the list as it stands.
 */
#include "settings/ConfigFile.h"

#include <algorithm>
#include <array>

#include "settings/ConfigValues.h"

namespace drovana {
namespace {

// Pairs a key with a pointer to its member, so that ReadAccounts and FillList walk one table and
// cannot disagree on a name.
struct RealKey {
    std::string_view key;
    double TachoAccounts::*field;
};

// Read and written in this order.
constexpr std::array<RealKey, 8> kRealKeys = {{
    {"tacho_small_driving_time", &TachoAccounts::tacho_small_driving_time},
    {"tacho_driving_time", &TachoAccounts::tacho_driving_time},
    {"tacho_week_driving_time", &TachoAccounts::tacho_week_driving_time},
    {"tacho_twoweek_driving_time", &TachoAccounts::tacho_twoweek_driving_time},
    {"tacho_pause_time", &TachoAccounts::tacho_pause_time},
    {"tacho_newshift_time", &TachoAccounts::tacho_newshift_time},
    {"tacho_newweek_time", &TachoAccounts::tacho_newweek_time},
    {"tacho_break_driving_time", &TachoAccounts::tacho_break_driving_time},
}};

// The switches are kept as text in the settings, not as bool. fallback is what ReadFlag is given
// for a text that does not decide the matter.
struct FlagKey {
    std::string_view key;
    std::string TachoSettings::*field;
    bool fallback;
};

constexpr std::array<FlagKey, 6> kFlagKeys = {{
    {"use_newshift_time", &TachoSettings::use_newshift_time, false},
    {"use_newweek_time", &TachoSettings::use_newweek_time, true},
    {"show_remaining_time", &TachoSettings::show_remaining_time, true},
    {"use_speed_warning", &TachoSettings::use_speed_warning, true},
    {"use_speed_limit_changing", &TachoSettings::use_speed_limit_changing, true},
    {"use_break_time", &TachoSettings::use_break_time, false},
}};

struct IntegerKey {
    std::string_view key;
    std::int32_t TachoSettings::*field;
};

// Serves the writing only: ReadSettings reads these keys one by one, because their rules and lower
// bounds differ. A new limit needs an entry here and a read there.
constexpr std::array<IntegerKey, 8> kLimitKeys = {{
    {"sleeping_time", &TachoSettings::sleeping_time},
    {"sleeping_week_time", &TachoSettings::sleeping_week_time},
    {"max_driving_time", &TachoSettings::max_driving_time},
    {"max_week_driving_time", &TachoSettings::max_week_driving_time},
    {"max_twoweek_driving_time", &TachoSettings::max_twoweek_driving_time},
    {"max_break_driving_time", &TachoSettings::max_break_driving_time},
    {"break_time", &TachoSettings::break_time},
    {"break_first_part_time", &TachoSettings::break_first_part_time},
}};

constexpr std::string_view kBreakFirstPartKey = "tacho_break_first_part";

// Also for writing only; ReadFlagsAndRest reads these three with a rule for each.
constexpr std::array<IntegerKey, 3> kUnchangedKeys = {{
    {"alert_time", &TachoSettings::alert_time},
    {"alert_time_period", &TachoSettings::alert_time_period},
    {"allowed_overspeed", &TachoSettings::allowed_overspeed},
}};

void ReadSettings(const SettingsTextList& list, TachoSettings& s) {
    const TachoSettings defaults;
    const std::string_view hotkey = list.Lookup("hotkey_tacho");
    // An empty entry counts as unset, so the hotkey cannot be cleared through the file.
    s.hotkey_tacho = hotkey.empty() ? defaults.hotkey_tacho : std::string(hotkey);

    s.sleeping_time = ReadIntegerRuleF(list.Lookup("sleeping_time"), defaults.sleeping_time);
    s.sleeping_week_time =
        ReadIntegerRuleF(list.Lookup("sleeping_week_time"), defaults.sleeping_week_time);

    // The lower bound is applied last, so it holds for the default too: a value read as 90 becomes
    // 120, while 600 stays. There is no upper bound here.
    s.max_driving_time =
        std::max(ReadIntegerRuleZ(list.Lookup("max_driving_time"), defaults.max_driving_time),
                 std::int32_t{120});
    s.max_week_driving_time = std::max(
        ReadIntegerRuleZ(list.Lookup("max_week_driving_time"), defaults.max_week_driving_time),
        std::int32_t{840});
    s.max_twoweek_driving_time = std::max(ReadIntegerRuleZ(list.Lookup("max_twoweek_driving_time"),
                                                           defaults.max_twoweek_driving_time),
                                          std::int32_t{1680});
    // The break's limits: a maximum as the others (0 gives the default), two stop lengths that
    // stand as they are (0 first part: no split).
    s.max_break_driving_time =
        ReadIntegerRuleZ(list.Lookup("max_break_driving_time"), defaults.max_break_driving_time);
    s.break_time = ReadIntegerRuleF(list.Lookup("break_time"), defaults.break_time);
    s.break_first_part_time =
        ReadIntegerRuleF(list.Lookup("break_first_part_time"), defaults.break_first_part_time);
}

constexpr std::string_view kWebViewKey = "web_view";
constexpr std::string_view kWebViewPortKey = "web_view_port";
constexpr std::string_view kWebViewTokenKey = "web_view_token";

// A token that is not of the form the program makes (edited by hand, cut short) is dropped: a
// new one is made at the next turn-on, so that no guessable token guards the page.
bool IsWebToken(std::string_view token) {
    // Only lower-case hex digits pass; the same token in capitals is dropped.
    return token.size() == kWebTokenLength &&
           token.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

void ReadWebView(const SettingsTextList& list, TachoSettings& s) {
    const TachoSettings defaults;
    s.web_view = FlagText(ReadFlag(list.Lookup(kWebViewKey), false));
    const std::int32_t port =
        ReadIntegerRuleF(list.Lookup(kWebViewPortKey), defaults.web_view_port);
    // Checked while still 32 bits wide: 0 or 70000 gives the default port instead of being cut to
    // 16 bits.
    s.web_view_port = port >= 1 && port <= 65535 ? port : defaults.web_view_port;
    const std::string_view token = list.Lookup(kWebViewTokenKey);
    s.web_view_token = IsWebToken(token) ? std::string(token) : std::string();
}

// Until the player first turns the page on, config.cfg keeps the bytes it always had.
void WriteWebView(SettingsTextList& list, const TachoSettings& s) {
    // The last test matters once the file has a web_view entry: without it, turning the page off
    // with no token set would leave the old entry in the list, and the next load would turn the
    // page on again.
    const bool used =
        IsSwitchOn(s.web_view) || !s.web_view_token.empty() || !list.Lookup(kWebViewKey).empty();
    if (!used) {
        return;
    }
    // Goes through a bool, so whatever text the setting holds is written in FlagText's own form.
    list.Set(kWebViewKey, FlagText(IsSwitchOn(s.web_view)));
    list.Set(kWebViewPortKey, std::to_string(s.web_view_port));
    list.Set(kWebViewTokenKey, s.web_view_token);
}

void ReadAccounts(const SettingsTextList& list, TachoAccounts& a) {
    // Taken over as text, with no check or default.
    a.ext_driving_hours_per_week = std::string(list.Lookup("ext_driving_hours_per_week"));
    for (const auto& real : kRealKeys) {
        // The dot binds tighter than .*, so this reads as a.*(real.field): the member the table
        // entry points to.
        a.*real.field = ReadReal(list.Lookup(real.key));
    }
    a.tacho_break_first_part = ReadFlag(list.Lookup(kBreakFirstPartKey), false);
}

void ReadFlagsAndRest(const SettingsTextList& list, TachoSettings& s) {
    const TachoSettings defaults;
    for (const auto& flag : kFlagKeys) {
        s.*flag.field = FlagText(ReadFlag(list.Lookup(flag.key), flag.fallback));
    }

    s.alert_time_period =
        ReadIntegerRuleZ(list.Lookup("alert_time_period"), defaults.alert_time_period);
    // Has to come before the cap below. With a period of 90 and an alert time read as 45, the
    // alert time is raised to 60 and the period is then cut to 60; capping first would give 45.
    s.alert_time = std::max(ReadIntegerRuleZ(list.Lookup("alert_time"), defaults.alert_time),
                            std::int32_t{60});
    s.alert_time_period = std::min(s.alert_time_period, s.alert_time);

    s.allowed_overspeed =
        ReadIntegerRuleF(list.Lookup("allowed_overspeed"), defaults.allowed_overspeed);
}

}  // namespace

// Both structs are filled whatever happens to the file: without one, or with one that cannot be
// read, the readers work on an empty list. The result tells the two cases apart, as readFailed is
// set only together with fileFound.
ConfigLoadResult ConfigFile::LoadConfig(TachoSettings& settings, TachoAccounts& accounts) {
    ConfigLoadResult result;
    // Drops the entries of an earlier load or save, which would otherwise pass for the file's
    // contents when it is missing or unreadable.
    list_.Assign({});
    if (files_.fileExists(kConfigFileName)) {
        result.fileFound = true;
        if (const auto text = files_.readFile(kConfigFileName)) {
            list_.Assign(*text);
        } else {
            result.readFailed = true;
        }
    }
    ReadSettings(list_, settings);
    ReadAccounts(list_, accounts);
    ReadFlagsAndRest(list_, settings);
    ReadWebView(list_, settings);
    return result;
}

SaveResult ConfigFile::SaveConfig(const TachoSettings& settings, const TachoAccounts& accounts) {
    FillList(settings, accounts);
    return Write(kConfigFileName);
}

// Gives the text SaveConfig would write, without touching the file. It does change list_, so a
// backup saved afterwards holds these values.
std::string ConfigFile::CurrentText(const TachoSettings& settings, const TachoAccounts& accounts) {
    FillList(settings, accounts);
    return list_.Serialise();
}

void ConfigFile::FillList(const TachoSettings& settings, const TachoAccounts& accounts) {
    list_.Set("hotkey_tacho", settings.hotkey_tacho);
    for (const auto& limit : kLimitKeys) {
        list_.Set(limit.key, std::to_string(settings.*limit.field));
    }
    list_.Set("ext_driving_hours_per_week", accounts.ext_driving_hours_per_week);
    for (const auto& real : kRealKeys) {
        list_.Set(real.key, WriteReal(accounts.*real.field));
    }
    list_.Set(kBreakFirstPartKey, FlagText(accounts.tacho_break_first_part));
    for (const auto& flag : kFlagKeys) {
        list_.Set(flag.key, FlagText(IsSwitchOn(settings.*flag.field)));
    }
    for (const auto& other : kUnchangedKeys) {
        list_.Set(other.key, std::to_string(settings.*other.field));
    }
    // Looks at the web_view entry already in the list, so it depends on the list not being emptied
    // before this.
    WriteWebView(list_, settings);
    // Comes after the last Set, so that the web view's keys are sorted in as well.
    list_.Sort();
}

// Takes no settings: after LoadConfig it writes what was loaded, after SaveConfig or CurrentText
// the values those put in.
SaveResult ConfigFile::SaveConfigBackup() {
    return Write(kConfigBackupFileName);
}

// Saves on every sixth call: from 0 the counter goes 1 to 5, then back to 0 with a save. nullopt
// means that no save was due, which differs from a save that failed. A failed one also leaves the
// counter at 0, so the next try is six calls later.
std::optional<SaveResult> ConfigFile::PeriodicSaveStep(std::int32_t& counter,
                                                       const TachoSettings& settings,
                                                       const TachoAccounts& accounts) {
    // Taken modulo 6, which keeps the rhythm of any start value and cannot overflow.
    const std::int64_t next = std::int64_t{counter} + 1;
    // The remainder keeps its sign, so a negative start works too: from -4 the counter goes -3,
    // -2, -1, 0 and the fourth call saves.
    counter = static_cast<std::int32_t>(next % 6);
    if (counter != 0) {
        return std::nullopt;
    }
    return SaveConfig(settings, accounts);
}

SaveResult ConfigFile::Write(std::string_view name) {
    std::string error;
    if (files_.writeFile(name, list_.Serialise(), error)) {
        return {};
    }
    // Puts the file name first, as the same path serves the config and its backup.
    return {false, std::string(name) + ": " + error};
}

}  // namespace drovana
