/*
 * Holds the state of the settings panel: the limit texts, the check boxes and whether the save
 * button is enabled. Typed limits stay text until Button2Click parses them into the settings and
 * saves; presets and check boxes change the settings at once but do not save. A fingerprint of the
 * edit texts, taken when they are filled and after a successful save, tells whether they have
 * changed. Call FillEdits and ShowSwitches after the settings are loaded, since they copy the
 * values of that moment.
 */
#include "settings/SettingsPanel.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

#include "settings/ConfigValues.h"

namespace drovana {
namespace {

// The limit each edit stands for, in edit order.
constexpr const auto& kEditLimits = kLimitFields;
static_assert(SettingsPanel::kEditCount == kLimitCount);

// Box n uses entry n - 1. The two box numbers below refer to this order and must change with it.
constexpr std::array<std::string TachoSettings::*, SettingsPanel::kCheckBoxCount> kBoxSwitches = {
    &TachoSettings::use_newshift_time,        &TachoSettings::use_newweek_time,
    &TachoSettings::show_remaining_time,      &TachoSettings::use_speed_warning,
    &TachoSettings::use_speed_limit_changing,
};

constexpr int kSpeedWarningBox = 4;
constexpr int kSpeedLimitBox = 5;

// 1-based control number to array index.
std::size_t Index(int number, int count) {
    if (number < 1 || number > count) {
        throw std::out_of_range("no such control number");
    }
    return static_cast<std::size_t>(number - 1);
}

}  // namespace

// XORs the bytes together, each rotated left by its position modulo 32, so that order counts. For
// "12", 0x31 and 0x32 rotated by one (0x64) give 0x55, written "00000055".
std::string FingerprintText(std::string_view text) {
    std::uint32_t h = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint32_t byte = static_cast<unsigned char>(text[i]);
        const auto shift = static_cast<unsigned>(i % 32);
        // Positions 0, 32 and so on take the byte as it is, because a shift right by 32 is
        // undefined for a 32-bit value.
        h ^= shift == 0 ? byte : (byte << shift) | (byte >> (32 - shift));
    }
    char buffer[9];
    std::snprintf(buffer, sizeof buffer, "%.8X", static_cast<unsigned>(h));
    return buffer;
}

SettingsPanel::SettingsPanel(TachoSettings& settings, std::function<SaveResult()> saveConfig)
    : settings_(settings), save_config_(std::move(saveConfig)) {}

void SettingsPanel::FillEdits() {
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        edits_[i] = std::to_string(settings_.*kEditLimits[i]);
    }
    saved_fingerprint_ = SettingsFingerprint();
    button2_enabled_ = false;
}

// Goes through CheckBoxClick so that box 5 is enabled or disabled along with box 4, just as on a
// click.
void SettingsPanel::ShowSwitches() {
    for (int box = 1; box <= kCheckBoxCount; ++box) {
        CheckBoxClick(box, IsSwitchOn(SwitchOf(box)));
    }
}

const std::string& SettingsPanel::editText(int edit) const {
    return edits_[Index(edit, kEditCount)];
}

void SettingsPanel::SetEditText(int edit, std::string text) {
    edits_[Index(edit, kEditCount)] = std::move(text);
}

// Lets through digits and backspace (8), so a sign or a space cannot be typed. SetEditText does
// not apply this filter.
bool SettingsPanel::EditKeyPress(char key) {
    return (key >= '0' && key <= '9') || key == 8;
}

// Compares with the saved state, not the previous key, so typing a change and undoing it disables
// the button again.
void SettingsPanel::EditKeyUp() {
    button2_enabled_ = SettingsFingerprint() != saved_fingerprint_;
}

std::string SettingsPanel::SettingsFingerprint() const {
    std::string joined;
    for (const auto& edit : edits_) {
        joined += edit;
    }
    return FingerprintText(joined);
}

SaveResult SettingsPanel::Button2Click() {
    const TachoSettings defaults;
    Limits limits{};
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        // An edit that is empty or out of the 32-bit range gives the default of its own field.
        limits[i] = ParseWholeNumber(edits_[i]).value_or(defaults.*kEditLimits[i]);
    }
    // Must come before the save: save_config_ takes no arguments, so the new limits reach it only
    // through the settings.
    SetLimits(limits);
    SaveResult result = save_config_();
    if (result.ok) {
        saved_fingerprint_ = SettingsFingerprint();
        button2_enabled_ = false;
    } else {
        // The limits are already set in memory; the button stays enabled so that the save can be
        // tried again.
        button2_enabled_ = true;
    }
    return result;
}

void SettingsPanel::SpeedButton2Click() {
    ApplyPreset(kEuLimits);
}

void SettingsPanel::SpeedButton3Click() {
    ApplyPreset(kUsaLimits);
}

// Edits and settings change together, in memory only. EditKeyUp then enables the save button
// unless the preset matches the texts last saved.
void SettingsPanel::ApplyPreset(const Limits& preset) {
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        edits_[i] = std::to_string(preset[i]);
    }
    SetLimits(preset);
    EditKeyUp();
}

void SettingsPanel::SetLimits(const Limits& limits) {
    for (std::size_t i = 0; i < limits.size(); ++i) {
        settings_.*kEditLimits[i] = limits[i];
    }
}

bool SettingsPanel::checkBoxChecked(int box) const {
    return checked_[Index(box, kCheckBoxCount)];
}

bool SettingsPanel::checkBoxEnabled(int box) const {
    // Called only for its range check, which throws for a box number that does not exist.
    Index(box, kCheckBoxCount);
    return box != kSpeedLimitBox || check_box5_enabled_;
}

// Keeps the box and its switch text in step. Unchecking box 4 disables box 5 but leaves box 5's
// own check and switch as they were, so they are still there when it is enabled again.
void SettingsPanel::CheckBoxClick(int box, bool checked) {
    checked_[Index(box, kCheckBoxCount)] = checked;
    SwitchOf(box) = FlagText(checked);
    if (box == kSpeedWarningBox) {
        check_box5_enabled_ = checked;
    }
}

std::string& SettingsPanel::SwitchOf(int box) {
    return settings_.*kBoxSwitches[Index(box, kCheckBoxCount)];
}

}  // namespace drovana
