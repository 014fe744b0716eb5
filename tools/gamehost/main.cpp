// drovana-game-host: loads a telemetry plugin as the game does, for tests and by hand.
#include <cstdio>

#include "GameWindow.h"
#include "HostSession.h"

int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = drovana::gamehost::ParseSessionOptions(argc, argv, exitCode);
    if (!options) {
        return exitCode;
    }
    std::unique_ptr<drovana::sim::SimWindowControls> window;
    if (!options->windowTitle.empty()) {
        std::string error;
        window = drovana::gamehost::OpenGameWindow(options->windowTitle, error);
        if (!window) {
            std::fprintf(stderr, "drovana-game-host: cannot show the window: %s\n", error.c_str());
            return 2;
        }
    }
    return drovana::gamehost::HostSession(std::move(*options)).run();
}
