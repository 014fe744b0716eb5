#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "settings/ConfigFile.h"
#include "tacho/TachoSettings.h"

namespace drovana {

// The fingerprint of a text: h = XOR over its bytes of (byte rotated left by index mod 32),
// as "%.8X". "abc" gives "00000129", the empty text "00000000".
std::string FingerprintText(std::string_view text);

// The settings panel's state and handlers, without a toolkit: five limit edits (Edit1 to
// Edit5), the Save button (Button2), the two preset buttons and five check boxes. A view binds
// its widgets to the getters and setters and forwards its events to the handlers.
class SettingsPanel {
public:
    // Edits are numbered as their controls: 1 = max_driving_time, 2 = max_week_driving_time,
    // 3 = max_twoweek_driving_time, 4 = sleeping_time, 5 = sleeping_week_time. Check boxes 1
    // to 5 stand for use_newshift_time, use_newweek_time, show_remaining_time,
    // use_speed_warning and use_speed_limit_changing.
    static constexpr int kEditCount = 5;
    static constexpr int kCheckBoxCount = 5;

    // `saveConfig` runs SaveConfig with the program's settings and accounts.
    SettingsPanel(TachoSettings& settings, std::function<SaveResult()> saveConfig);

    // Start: the edits show the five limits, their fingerprint becomes the saved one, and
    // Save is disabled.
    void FillEdits();

    // Sets each check box from its switch, in order, running its click handler as a box set
    // by LoadConfig does; so CheckBox5 ends up enabled exactly when CheckBox4 is checked.
    void ShowSwitches();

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

    // Takes the five limits from the edits (a text that is not a whole number in full gives
    // the default; no bounds) and saves. On success the saved fingerprint follows the edits
    // and Save is disabled; on failure the limits stay in force, Save stays enabled for a
    // retry, and the failure is returned for the view to show.
    SaveResult Button2Click();

    // "Defaults EU" and "Defaults USA": edits and limits set at once; nothing is saved.
    void SpeedButton2Click();
    void SpeedButton3Click();

    bool checkBoxChecked(int box) const;
    bool checkBoxEnabled(int box) const;

    // A box's state changed (by the user, or by ShowSwitches): its switch follows it.
    void CheckBox1Click(bool checked) { CheckBoxClick(1, checked); }
    void CheckBox2Click(bool checked) { CheckBoxClick(2, checked); }
    void CheckBox3Click(bool checked) { CheckBoxClick(3, checked); }
    void CheckBox4Click(bool checked) { CheckBoxClick(4, checked); }
    void CheckBox5Click(bool checked) { CheckBoxClick(5, checked); }

private:
    using Limits = std::array<std::int32_t, kEditCount>;

    void CheckBoxClick(int box, bool checked);
    void ApplyPreset(const Limits& preset);
    void SetLimits(const Limits& limits);
    std::string& SwitchOf(int box);

    TachoSettings& settings_;
    std::function<SaveResult()> save_config_;
    std::array<std::string, kEditCount> edits_;
    std::array<bool, kCheckBoxCount> checked_{};
    bool check_box5_enabled_ = true;
    bool button2_enabled_ = false;
    std::string saved_fingerprint_;
};

}  // namespace drovana
