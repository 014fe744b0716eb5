#pragma once

#include <QKeyEvent>

#include "platform/linux/x11/X11KeyLayout.h"

namespace drovana::qt {

// Windows virtual-key code of a key event, Shift, Ctrl and Alt by their side-neutral codes; 0
// when the key has no code. With a display, the layout's table by the event's X keycode (the
// table the chord detection uses); without one (offscreen), the X keysym of the event where the
// platform gives one, else the Qt key.
int VirtualKeyOf(const QKeyEvent& event, X11KeyLayout* layout = nullptr);

// The Qt key alone, for platforms that give no native key (offscreen tests).
int VirtualKeyFromQtKey(int qtKey);

}  // namespace drovana::qt
