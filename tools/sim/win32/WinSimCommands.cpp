/*
 * Carries out one command line at a time on the simulator and the game window. run splits the
 * line, handles quit and echo itself, and sends window commands to window and the rest to number.
 * The outcome tells the caller to go on, to end, or to report `error`. The window is opened by the
 * first title, show or focus and then kept for later commands.
 */
#include "WinSimCommands.h"

#include <cstdint>

namespace drovana::sim {
namespace {

WinSimCommands::Outcome Bad(std::string_view command, std::string_view what, std::string& error) {
    error = std::string(command) + ": " + std::string(what);
    return WinSimCommands::Outcome::Error;
}

}  // namespace

WinSimCommands::Outcome WinSimCommands::run(std::string_view line, std::string& error) {
    const std::optional<CommandLine> split = SplitCommandLine(line);
    if (!split) {
        return Outcome::Continue;
    }
    const auto [command, argument] = *split;
    if (command == "quit") {
        return Outcome::Quit;
    }
    if (command == "echo") {
        print_("echo: " + std::string(argument));
        return Outcome::Continue;
    }
    if (command == "title" || command == "show" || command == "focus" || command == "hide") {
        return window(command, argument, error);
    }
    // Unknown words end up here too; number rejects them.
    return number(command, argument, error);
}

WinSimCommands::Outcome WinSimCommands::number(std::string_view command, std::string_view argument,
                                               std::string& error) {
    if (command == "active") {
        const auto value = ParseNumber<unsigned int>(argument);
        // Parsed wider than the byte it is stored in, so that 256 is refused and doesn't wrap to
        // 0.
        if (!value || *value > 255) {
            return Bad(command, "expects a number from 0 to 255", error);
        }
        simulator_.setActive(static_cast<std::uint8_t>(*value));
        return Outcome::Continue;
    }
    if (command == "clock") {
        const auto value = ParseNumber<std::uint32_t>(argument);
        if (!value) {
            return Bad(command, "expects whole minutes from 0 to 4294967295", error);
        }
        simulator_.setClock(*value);
        return Outcome::Continue;
    }
    using Setter = void (WinGameSimulator::*)(double);
    // Stays null for "wait" alone, which shares the number parsing below but has no setter.
    Setter setter = nullptr;
    if (command == "speed") {
        setter = &WinGameSimulator::setSpeedKmh;
    } else if (command == "limit") {
        setter = &WinGameSimulator::setLimitKmh;
    } else if (command == "rate") {
        setter = &WinGameSimulator::setRate;
    } else if (command != "wait") {
        return Bad(command, "unknown command (see --help)", error);
    }
    const auto value = ParseNumber<double>(argument);
    // Only a pause has to be non-negative: "wait -1" is an error, while "speed -5" goes to its
    // setter.
    if (!value || (setter == nullptr && *value < 0.0)) {
        return Bad(command, "expects a number", error);
    }
    if (setter != nullptr) {
        (simulator_.*setter)(*value);
        return Outcome::Continue;
    }
    // A pause cut short by a stop ends the run just as quit does.
    return wait_(std::chrono::duration<double>(*value)) ? Outcome::Continue : Outcome::Quit;
}

WinSimCommands::Outcome WinSimCommands::window(std::string_view command, std::string_view argument,
                                               std::string& error) {
    // Handled first so that hiding never opens a window.
    if (command == "hide") {
        if (window_) {
            window_->hide();
        }
        return Outcome::Continue;
    }
    if (command == "title") {
        // Remembered even without a window, because the Open call below uses it.
        title_ = std::string(argument);
        if (window_) {
            window_->setTitle(title_);
        }
    }
    if (!window_) {
        window_ = WinSimWindow::Open(title_, error);
        if (!window_) {
            return Outcome::Error;
        }
        // Open has already shown and focused the new window.
        return Outcome::Continue;
    }
    // "title" takes the show() branch, so a new title also brings back a hidden window.
    command == "focus" ? window_->focus() : window_->show();
    return Outcome::Continue;
}

}  // namespace drovana::sim
