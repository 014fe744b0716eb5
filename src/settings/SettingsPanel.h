#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/ConfigFile.h"
#include "tacho/TachoSettings.h"

namespace drovana {

// The fingerprint of a text: h = XOR over its bytes of (byte rotated left by index mod 32),
// as "%.8X". "abc" gives "00000129", the empty text "00000000".
std::string FingerprintText(std::string_view text);

// What happened to a control of the panel, as the view saw it.
struct ControlEvent {
    enum class Kind { Click, TextChanged, KeyPress, KeyUp };
    Kind kind = Kind::Click;
    std::string text = {};  // TextChanged: the control's whole text now
    char key = 0;           // KeyPress: the character typed
};

// What the view does after the panel has taken an event.
struct ControlEventOutcome {
    bool handled = false;   // the control is the panel's and takes this event
    bool keyPasses = true;  // KeyPress: whether the typed character reaches the edit
    bool redraw = false;    // what controlViews() gives has changed: draw it
    bool showHotkeyDialog = false;
    bool showWebViewWindow = false;        // "Second screen": the view opens TForm4
    std::optional<SaveResult> saved = {};  // Save ran; a failure is for the view to show
};

// What one control of the panel shows, for the view to draw.
struct ControlView {
    std::string_view name;
    std::optional<std::string> text = {};  // the edits
    std::optional<bool> checked = {};      // the check boxes
    bool enabled = true;
};

// The settings panel's controls by their names in the main window's description: the limit
// edits in the order of kLimitFields (Edit1 is max_driving_time), and the check boxes in their
// numbers' order with the switch each sets.
inline constexpr std::array<std::string_view, kLimitCount> kPanelLimitEdits = {
    "Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8"};
struct PanelSwitchBox {
    std::string_view name;
    std::string TachoSettings::*flag;
    std::string_view enabledWhile = {};  // enabled only while the box of that name is checked
};
inline constexpr std::array<PanelSwitchBox, 6> kPanelSwitchBoxes = {{
    {"CheckBox1", &TachoSettings::use_newshift_time},
    {"CheckBox2", &TachoSettings::use_newweek_time},
    {"CheckBox3", &TachoSettings::show_remaining_time},
    {"CheckBox4", &TachoSettings::use_speed_warning},
    {"CheckBox5", &TachoSettings::use_speed_limit_changing, "CheckBox4"},
    {"CheckBox6", &TachoSettings::use_break_time},
}};
inline constexpr std::string_view kPanelSaveButton = "Button2";
inline constexpr std::string_view kPanelHotkeyButton = "SpeedButton1";
inline constexpr std::string_view kPanelEuButton = "SpeedButton2";
inline constexpr std::string_view kPanelUsaButton = "SpeedButton3";
inline constexpr std::string_view kPanelWebViewButton = "SpeedButton4";

// The settings panel's state and handlers, without a toolkit: the limit edits, the Save button
// (Button2), the preset buttons, the hotkey button and the check boxes, each known by its name
// in the main window's description. A view hands every event of these controls to
// HandleEvent by name and draws controlViews() when the outcome says so.
class SettingsPanel {
public:
    static constexpr int kEditCount = static_cast<int>(kPanelLimitEdits.size());
    static constexpr int kCheckBoxCount = static_cast<int>(kPanelSwitchBoxes.size());

    // The names of every control the panel handles.
    static std::vector<std::string_view> controlNames();

    // `saveConfig` runs SaveConfig with the program's settings and accounts.
    SettingsPanel(TachoSettings& settings, std::function<SaveResult()> saveConfig);

    // The one entry point of the views: an event of the control of that name.
    ControlEventOutcome HandleEvent(std::string_view control, const ControlEvent& event);
    // Every control of the panel as it is to be shown.
    std::vector<ControlView> controlViews() const;

    // Start: the edits show the limits, their fingerprint becomes the saved one, and
    // Save is disabled.
    void FillEdits();

    // Sets each check box from its switch, in order, running its click handler as a box set
    // by LoadConfig does; so CheckBox5 ends up enabled exactly when CheckBox4 is checked.
    void ShowSwitches();

    // Edits and boxes by number, 1 to kEditCount or kCheckBoxCount; std::out_of_range else.
    const std::string& editText(int edit) const;
    // The view's text after any change (typing, pasting). Does not touch the Save state.
    void SetEditText(int edit, std::string text);

    // Edit1KeyPress to Edit5KeyPress: whether a typed character reaches the edit (digits and
    // backspace only).
    static bool EditKeyPress(char key);
    // Edit1KeyUp to Edit5KeyUp: Save is enabled while the fingerprint differs from the saved.
    void EditKeyUp();

    std::string SettingsFingerprint() const;
    const std::string& saved_fingerprint() const { return saved_fingerprint_; }
    bool button2Enabled() const { return button2_enabled_; }

    // Takes the limits from the edits (a text that is not a whole number in full gives the
    // default; no bounds) and saves. On success the saved fingerprint follows the edits and
    // Save is disabled; on failure the limits stay in force, Save stays enabled for a retry,
    // and the failure is returned for the view to show.
    SaveResult Button2Click();

    // "Defaults EU" and "Defaults USA": edits and limits set at once; nothing is saved.
    void SpeedButton2Click();
    void SpeedButton3Click();

    bool checkBoxChecked(int box) const;
    bool checkBoxEnabled(int box) const;

    // A box's state changed (by the user, or by ShowSwitches): its switch follows it.
    void CheckBoxClick(int box, bool checked);
    void CheckBox1Click(bool checked) { CheckBoxClick(1, checked); }
    void CheckBox2Click(bool checked) { CheckBoxClick(2, checked); }
    void CheckBox3Click(bool checked) { CheckBoxClick(3, checked); }
    void CheckBox4Click(bool checked) { CheckBoxClick(4, checked); }
    void CheckBox5Click(bool checked) { CheckBoxClick(5, checked); }
    void CheckBox6Click(bool checked) { CheckBoxClick(6, checked); }

private:
    ControlEventOutcome EditEvent(int edit, const ControlEvent& event);
    ControlEventOutcome ButtonClick(std::string_view button);
    void ApplyPreset(const LimitSet& preset);
    void SetLimits(const LimitSet& limits);
    std::string& SwitchOf(int box);

    TachoSettings& settings_;
    std::function<SaveResult()> save_config_;
    std::array<std::string, kPanelLimitEdits.size()> edits_;
    std::array<bool, kPanelSwitchBoxes.size()> checked_{};
    bool button2_enabled_ = false;
    std::string saved_fingerprint_;
};

}  // namespace drovana
