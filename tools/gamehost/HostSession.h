#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "GameHost.h"
#include "PluginLibrary.h"
#include "SimSupport.h"

namespace drovana::gamehost {

struct SessionOptions {
    std::string pluginPath;
    HostOptions host;
    std::uint32_t clock = 0;
    double speedKmh = 0.0;
    double limitKmh = 0.0;
    bool started = false;
    double seconds = 2.0;
    std::chrono::milliseconds frameInterval{20};
    std::string scriptPath;   // "-" for standard input; empty: play `seconds` of frames
    bool live = false;        // frames go on while a command is awaited
    std::string windowTitle;  // shown as the game's window while the host runs; empty: none
};

// drovana-game-host's options; nullopt after --help (exitCode 0) or a bad option (exitCode 2).
std::optional<SessionOptions> ParseSessionOptions(int argc, char** argv, int& exitCode);

// The plugin file, its host and the commands, printing each try, log line and violation.
class HostSession {
public:
    explicit HostSession(SessionOptions options);
    // The exit code: 0, 1 when init failed or a rule was broken, 2 when the file did not load.
    int run();

private:
    bool load();
    void unload();
    bool initPlugin();
    // False for "quit" or after a failure that ends the session.
    bool execute(std::string_view line);
    void print(std::string_view text) { output_.print(text); }

    SessionOptions options_;
    sim::StampedOutput output_;
    std::unique_ptr<PluginLibrary> library_;
    std::unique_ptr<GameHost> host_;
    bool failed_ = false;
    std::size_t violationsShown_ = 0;
    void showViolations();
};

}  // namespace drovana::gamehost
