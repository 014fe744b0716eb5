// drovana-game-host: loads a telemetry plugin as the game does, for tests and by hand.
#include "HostSession.h"

int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = drovana::gamehost::ParseSessionOptions(argc, argv, exitCode);
    if (!options) {
        return exitCode;
    }
    return drovana::gamehost::HostSession(std::move(*options)).run();
}
