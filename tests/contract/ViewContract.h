#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "PortContract.h"
#include "app/Tachograph.h"
#include "platform/fake/FakePlatform.h"

namespace drovana::contract {

// One view (the Qt or the Win32 windows) on the fake platform, started, with its main window
// shown; driven as the user drives it, through the widgets' own events. Controls are named as
// in the window descriptions.
class ViewHarness : public HarnessPart {
public:
    ViewHarness();

    fake::FakePlatform fake;
    Tachograph tacho{fake.ports()};

    // The main window.
    virtual void click(std::string_view control) = 0;
    // Types `keys` at the end of the edit's text, key by key as the keyboard sends them;
    // '\b' is Backspace.
    virtual void type(std::string_view edit, std::string_view keys) = 0;
    virtual void pressEscape(std::string_view control) = 0;
    virtual std::string text(std::string_view control) = 0;
    virtual bool checked(std::string_view control) = 0;
    virtual bool enabled(std::string_view control) = 0;
    virtual bool shown(std::string_view control) = 0;
    // Shown and not minimised.
    virtual bool onScreen() = 0;
    // Timer2 fires: one tick, then the window shows what the core holds.
    virtual void tick() = 0;

    // The hotkey dialog, opened as "Hotkey config" opens it but without waiting for it.
    virtual void openHotkeyDialog() = 0;
    // Keys pressed and released on the dialog, by virtual-key code.
    virtual void pressInHotkeyDialog(const std::vector<int>& virtualKeys) = 0;
    virtual std::string hotkeyDialogText(std::string_view control) = 0;
    virtual bool hotkeyDialogShown() = 0;
};

using ViewAdapter = Adapter<ViewHarness>;
class ViewContract : public PortContract<ViewHarness> {};

}  // namespace drovana::contract
