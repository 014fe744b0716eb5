#include "GameWindow.h"

#include "WinSimWindow.h"

namespace drovana::gamehost {

std::unique_ptr<sim::SimWindowControls> OpenGameWindow(std::string_view title, std::string& error) {
    return sim::WinSimWindow::Open(title, error);
}

}  // namespace drovana::gamehost
