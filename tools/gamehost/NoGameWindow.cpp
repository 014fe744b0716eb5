#include "GameWindow.h"

namespace drovana::gamehost {

std::unique_ptr<sim::SimWindowControls> OpenGameWindow(std::string_view /*title*/,
                                                       std::string& error) {
    error = "this build has no windows";
    return nullptr;
}

}  // namespace drovana::gamehost
