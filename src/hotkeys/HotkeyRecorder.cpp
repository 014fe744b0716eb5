/*
 * Collects pressed keys as bracketed names in edit1_, and on Button2Click turns them into codes in
 * the settings. Clearing empties only edit1_, so edit3_ and the settings keep the stored hotkey
 * until then.
 */
#include "hotkeys/HotkeyRecorder.h"

#include "hotkeys/KeyNameTable.h"

namespace drovana {
namespace {

constexpr int kEscKey = 27;
constexpr int kAltKey = 18;

}  // namespace

void HotkeyRecorder::FormShow(const TachoSettings& settings) {
    edit1_.clear();
    edit3_ = HotkeyToNames(settings.hotkey_tacho);
}

KeyDownResult HotkeyRecorder::FormKeyDown(int code) {
    const std::string name = KeyCodeToName("[" + std::to_string(code) + "]");
    // Every item is bracketed, so a substring search finds exactly the keys recorded.
    if (edit1_.find(name) == std::string::npos) {
        edit1_ += name;
    }
    // Esc and Alt are recorded like other keys before they get their special treatment.
    return KeyDownResult{.closeDialog = code == kEscKey, .consumeKey = code == kAltKey};
}

void HotkeyRecorder::SpeedButton1Click() {
    edit1_.clear();
}

void HotkeyRecorder::Edit1ImageClick() {
    edit1_.clear();
}

bool HotkeyRecorder::Button2Click(TachoSettings& settings, const std::function<bool()>& save) {
    // With nothing recorded this stores an empty hotkey; save runs last so that it comes after the
    // new value is set.
    settings.hotkey_tacho = HotkeyToCodes(edit1_);
    edit3_ = edit1_;
    return save();
}

}  // namespace drovana
