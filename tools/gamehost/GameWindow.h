#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "SimControls.h"

namespace drovana::gamehost {

// The game's window for --window: shown with the title and given the focus, as the game's own
// would be. nullptr and a reason in `error` when it cannot be shown.
std::unique_ptr<sim::SimWindowControls> OpenGameWindow(std::string_view title, std::string& error);

}  // namespace drovana::gamehost
