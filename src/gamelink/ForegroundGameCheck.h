#pragma once

#include "platform/ForegroundWindow.h"

namespace drovana {

// Whether the window in front carries one of the four game titles, compared as whole texts,
// exactly and case-sensitively. The title counts up to its first zero byte and at most 255 bytes.
bool IsGameForeground(ForegroundWindow& foreground);

}  // namespace drovana
