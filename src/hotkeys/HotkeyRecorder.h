#pragma once

#include <functional>
#include <string>

#include "tacho/TachoSettings.h"

namespace drovana {

// What the view does with a key-down after the recorder has seen it.
struct KeyDownResult {
    bool closeDialog = false;  // Esc: close the dialog
    bool consumeKey = false;   // Alt: no further handling of the window sees the key
};

// The hotkey dialog's state and handlers, free of any toolkit: `Edit1` holds the keys recorded
// since the dialog was shown or cleared (name form), `Edit3` the stored hotkey (name form).
class HotkeyRecorder {
public:
    const std::string& edit1() const { return edit1_; }
    const std::string& edit3() const { return edit3_; }

    // Each showing starts with nothing recorded and shows the stored hotkey.
    void FormShow(const TachoSettings& settings);

    // Records the key of this Windows virtual-key code once, by name (or bracketed code when it
    // has no name), in the order first pressed.
    KeyDownResult FormKeyDown(int code);

    // "Clear", and a click on the recorded-keys field.
    void SpeedButton1Click();
    void Edit1ImageClick();

    // "Show tachograph info": stores the recorded keys in code form as `hotkey_tacho`, shows
    // them as the stored hotkey, then writes the settings through `save`. Returns its result.
    bool Button2Click(TachoSettings& settings, const std::function<bool()>& save);

private:
    std::string edit1_;
    std::string edit3_;
};

}  // namespace drovana
