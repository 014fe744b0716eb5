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

// The code of a key by its own (unshifted) symbol, for the keys named by their symbol on every
// layout: letters, digits, F-keys and the named keys (Shift, Ctrl and Alt side-neutral). 0 for
// punctuation and every other symbol: those keys go by their position (X11KeyLayout).
int NamedVirtualKeyFromKeysym(unsigned long keysym);

// The one-sided code (160 to 165) of a Shift, Ctrl or Alt keysym, AltGr counting as the right
// Alt; 0 for any other keysym.
int SideVirtualKeyFromKeysym(unsigned long keysym);

}  // namespace drovana
