#include "GameWindow.h"

#include "SimWindow.h"

namespace drovana::gamehost {

std::unique_ptr<sim::SimWindowControls> OpenGameWindow(std::string_view title, std::string& error) {
    return sim::SimWindow::Open(title, "", error);
}

}  // namespace drovana::gamehost
