#pragma once

#include <QKeyEvent>

namespace drovana::qt {

// Windows virtual-key code of a key event, Shift, Ctrl and Alt by their side-neutral codes.
// Uses the X keysym of the event where the platform gives one, else the Qt key; 0 when the key
// has no code.
int VirtualKeyOf(const QKeyEvent& event);

// The Qt key alone, for platforms that give no native key (offscreen tests).
int VirtualKeyFromQtKey(int qtKey);

}  // namespace drovana::qt
