#pragma once

#include <string_view>

#include "platform/KeyState.h"

namespace drovana {

// Whether every key of a code-form hotkey ("[17][123]") is down. Each distinct item is queried
// once, in order; a hotkey without any item is never held. An item that is not a decimal whole
// number within the int range (only a hand-edited config.cfg holds one) counts as a key that is
// never down and is not queried.
bool IsHotkeyHeld(std::string_view hotkey, KeyState& keys);

}  // namespace drovana
