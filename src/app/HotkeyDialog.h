/*
 * Lays out the hotkey dialog as compile-time data: an array of controls, and a window description
 * that takes this array as its controls. From top to bottom come the recorded keys with their
 * clear button, a divider made of two lines and a label, and the storing button beside the stored
 * hotkey. Edit1 starts disabled and read-only, and the click area over it takes the click that
 * clears it.
 */
#pragma once

#include <array>

#include "app/WindowDescription.h"

namespace drovana {

// TForm3, the hotkey dialog: records a chord by key names and stores it.
inline constexpr std::array<ControlDescription, 9> kHotkeyDialogControls = {{
    {.name = "Label1",
     .kind = ControlKind::Label,
     .place = {16, 16, 80, 13},
     .caption = "Press any keys...",
     .about = "caption of the recorded keys"},
    {.name = "Edit1",
     .kind = ControlKind::Edit,
     .place = {16, 32, 289, 21},
     .start = {.enabled = false, .readOnly = true},
     .about = "the keys recorded since the dialog opened or was cleared"},
    {.name = "Edit1Image",
     .kind = ControlKind::ClickArea,
     .place = {16, 32, 289, 25},
     .about = "lies on Edit1 and 4 pixels below it: a left click clears Edit1"},
    {.name = "SpeedButton1",
     .kind = ControlKind::FlatButton,
     .place = {216, 64, 89, 22},
     .caption = "Clear",
     .about = "clears Edit1"},
    {.name = "Bevel1",
     .kind = ControlKind::TopLine,
     .place = {24, 112, 57, 9},
     .about = "line left of Label2"},
    {.name = "Label2",
     .kind = ControlKind::Label,
     .place = {88, 104, 133, 13},
     .caption = "... and then save them for ...",
     .about = "links the recorded keys to Button2"},
    {.name = "Bevel2",
     .kind = ControlKind::TopLine,
     .place = {232, 112, 65, 9},
     .about = "line right of Label2"},
    {.name = "Button2",
     .kind = ControlKind::PushButton,
     .place = {16, 128, 137, 25},
     .caption = "Show tachograph info",
     .about = "stores the recorded keys as the status-report hotkey"},
    {.name = "Edit3",
     .kind = ControlKind::Edit,
     .place = {168, 128, 137, 21},
     .start = {.enabled = false},
     .about = "the hotkey now stored, by key names"},
}};

// Each place reads left, top, width, height. The widest rows end at 16 + 289 = 305, which leaves
// 16 of the 321 on the right, as on the left.
inline constexpr WindowDescription kHotkeyDialog = {
    .name = "TForm3",
    .caption = "Hotkeys config",
    .clientWidth = 321,
    .clientHeight = 175,
    .controls = kHotkeyDialogControls,
    .statusPanels = {},
};

}  // namespace drovana
