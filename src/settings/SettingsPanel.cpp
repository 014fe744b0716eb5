/*
 * Holds the settings panel's state without any toolkit and turns named control events into changes
 * of that state and of the shared settings. HandleEvent looks the control up by name, passes the
 * event to the handler for edits, boxes or buttons and tells the view what to do next. Typed
 * limits stay plain text until Save parses them, while presets and check boxes write to the
 * settings at once. Whether Save is enabled follows from comparing a fingerprint of the edits with
 * the saved one, so FillEdits has to run first to set it.
 */
#include "settings/SettingsPanel.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

#include "settings/ConfigValues.h"

namespace drovana {
namespace {

// 1-based control number to array index.
std::size_t Index(int number, int count) {
    // Checked while still signed: 0 or a negative number would turn into a huge index in the cast.
    if (number < 1 || number > count) {
        throw std::out_of_range("no such control number");
    }
    return static_cast<std::size_t>(number - 1);
}

// The 1-based number of the control of that name in `controls`; 0 when it is not there.
template <typename Controls, typename NameOf>
int NumberOf(const Controls& controls, std::string_view name, NameOf nameOf) {
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (nameOf(controls[i]) == name) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

int EditNumber(std::string_view name) {
    return NumberOf(kPanelLimitEdits, name, [](std::string_view edit) { return edit; });
}

int BoxNumber(std::string_view name) {
    return NumberOf(kPanelSwitchBoxes, name, [](const PanelSwitchBox& box) { return box.name; });
}

}  // namespace

std::string FingerprintText(std::string_view text) {
    // For "abc", in hex: 61, then 62 rotated by 1 = C4, then 63 rotated by 2 = 18C; 61 ^ C4 = A5
    // and A5 ^ 18C = 129.
    std::uint32_t h = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Through unsigned char, so that bytes from 0x80 up are not sign-extended into the upper
        // 24 bits.
        const std::uint32_t byte = static_cast<unsigned char>(text[i]);
        const auto shift = static_cast<unsigned>(i % 32);
        // A shift of 0 is handled apart because shifting a 32-bit value right by 32 is undefined.
        h ^= shift == 0 ? byte : (byte << shift) | (byte >> (32 - shift));
    }
    char buffer[9];
    std::snprintf(buffer, sizeof buffer, "%.8X", static_cast<unsigned>(h));
    return buffer;
}

std::vector<std::string_view> SettingsPanel::controlNames() {
    std::vector<std::string_view> names(kPanelLimitEdits.begin(), kPanelLimitEdits.end());
    for (const PanelSwitchBox& box : kPanelSwitchBoxes) {
        names.push_back(box.name);
    }
    names.insert(names.end(), {kPanelSaveButton, kPanelHotkeyButton, kPanelEuButton,
                               kPanelUsaButton, kPanelWebViewButton});
    return names;
}

SettingsPanel::SettingsPanel(TachoSettings& settings, std::function<SaveResult()> saveConfig)
    : settings_(settings), save_config_(std::move(saveConfig)) {}

ControlEventOutcome SettingsPanel::HandleEvent(std::string_view control,
                                               const ControlEvent& event) {
    if (const int edit = EditNumber(control); edit != 0) {
        return EditEvent(edit, event);
    }
    // Past the edits only clicks count; another kind of event for a box or button comes back as
    // not handled.
    if (event.kind != ControlEvent::Kind::Click) {
        return {};
    }
    if (const int box = BoxNumber(control); box != 0) {
        // The event carries no new state, so a click means the opposite of the stored one.
        CheckBoxClick(box, !checkBoxChecked(box));
        return {.handled = true, .redraw = true};
    }
    return ButtonClick(control);
}

ControlEventOutcome SettingsPanel::EditEvent(int edit, const ControlEvent& event) {
    switch (event.kind) {
        case ControlEvent::Kind::TextChanged:
            SetEditText(edit, event.text);
            return {.handled = true};
        case ControlEvent::Kind::KeyPress:
            return {.handled = true, .keyPasses = EditKeyPress(event.key)};
        case ControlEvent::Kind::KeyUp:
            EditKeyUp();
            return {.handled = true, .redraw = true};
        case ControlEvent::Kind::Click:
            break;
    }
    return {};
}

ControlEventOutcome SettingsPanel::ButtonClick(std::string_view button) {
    if (button == kPanelSaveButton) {
        return {.handled = true, .redraw = true, .saved = Button2Click()};
    }
    if (button == kPanelEuButton) {
        SpeedButton2Click();
    } else if (button == kPanelUsaButton) {
        SpeedButton3Click();
    } else if (button == kPanelHotkeyButton) {
        return {.handled = true, .showHotkeyDialog = true};
    } else if (button == kPanelWebViewButton) {
        return {.handled = true, .showWebViewWindow = true};
    } else {
        return {};
    }
    return {.handled = true, .redraw = true};
}

std::vector<ControlView> SettingsPanel::controlViews() const {
    std::vector<ControlView> views;
    for (int edit = 1; edit <= kEditCount; ++edit) {
        views.push_back(
            {.name = kPanelLimitEdits[Index(edit, kEditCount)], .text = editText(edit)});
    }
    for (int box = 1; box <= kCheckBoxCount; ++box) {
        views.push_back({.name = kPanelSwitchBoxes[Index(box, kCheckBoxCount)].name,
                         .checked = checkBoxChecked(box),
                         .enabled = checkBoxEnabled(box)});
    }
    views.push_back({.name = kPanelSaveButton, .enabled = button2_enabled_});
    return views;
}

void SettingsPanel::FillEdits() {
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        edits_[i] = std::to_string(settings_.*kLimitFields[i]);
    }
    saved_fingerprint_ = SettingsFingerprint();
    button2_enabled_ = false;
}

void SettingsPanel::ShowSwitches() {
    for (int box = 1; box <= kCheckBoxCount; ++box) {
        // Also rewrites the switch itself, so a flag text other than "1" that counts as on becomes
        // "1".
        CheckBoxClick(box, IsSwitchOn(SwitchOf(box)));
    }
}

const std::string& SettingsPanel::editText(int edit) const {
    return edits_[Index(edit, kEditCount)];
}

void SettingsPanel::SetEditText(int edit, std::string text) {
    edits_[Index(edit, kEditCount)] = std::move(text);
}

bool SettingsPanel::EditKeyPress(char key) {
    // Filters typed characters only. Pasted text arrives through SetEditText unfiltered, which is
    // why Button2Click still has to parse.
    return (key >= '0' && key <= '9') || key == 8;
}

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
    LimitSet limits{};
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        // An edit that is empty or holds "12a" gives its field's default here, while the edit
        // keeps its text; "-5" is taken as it stands.
        limits[i] = ParseWholeNumber(edits_[i]).value_or(defaults.*kLimitFields[i]);
    }
    // Has to come before the save, because the callback writes out the settings, not the edits.
    SetLimits(limits);
    SaveResult result = save_config_();
    if (result.ok) {
        saved_fingerprint_ = SettingsFingerprint();
        button2_enabled_ = false;
    } else {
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

void SettingsPanel::ApplyPreset(const LimitSet& preset) {
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        edits_[i] = std::to_string(preset[i]);
    }
    SetLimits(preset);
    // Compares the preset's texts with the saved fingerprint, so choosing the preset that is
    // already saved leaves Save disabled.
    EditKeyUp();
}

void SettingsPanel::SetLimits(const LimitSet& limits) {
    // Qualified because this member hides the namespace function of the same name.
    drovana::SetLimits(settings_, limits);
}

bool SettingsPanel::checkBoxChecked(int box) const {
    return checked_[Index(box, kCheckBoxCount)];
}

bool SettingsPanel::checkBoxEnabled(int box) const {
    const std::string_view master = kPanelSwitchBoxes[Index(box, kCheckBoxCount)].enabledWhile;
    // Worked out on each call from the master's check, so a click on CheckBox4 needs no update of
    // CheckBox5, whose own check is kept. A master name absent from the table would give number 0
    // and make Index throw.
    return master.empty() || checkBoxChecked(BoxNumber(master));
}

void SettingsPanel::CheckBoxClick(int box, bool checked) {
    checked_[Index(box, kCheckBoxCount)] = checked;
    SwitchOf(box) = FlagText(checked);
}

std::string& SettingsPanel::SwitchOf(int box) {
    return settings_.*kPanelSwitchBoxes[Index(box, kCheckBoxCount)].flag;
}

}  // namespace drovana
