#pragma once

#include <span>

namespace drovana {

// The one table between Windows virtual-key codes and X keysyms (US layout for punctuation).
// Keysyms are passed as unsigned long, the type behind Xlib's KeySym, so that callers such as
// the Qt view (QKeyEvent::nativeVirtualKey()) need no X11 header.

// The keysyms whose keys count as the virtual key being down: both sides for 16, 17 and 18, one
// side for 160 to 165. Empty for a code that no key has.
std::span<const unsigned long> KeysymsOfVirtualKey(int virtualKey);

// The virtual-key code of a key event's keysym, shifted symbols included ("!" gives 49, the digit
// 1 key); Shift, Ctrl and Alt give their side-neutral codes 16, 17 and 18. 0 when none.
int VirtualKeyFromKeysym(unsigned long keysym);

}  // namespace drovana
