/*
 * Interprets simulator command lines and turns them into calls on the game controls, the game
 * window or the hooks. Each line is split into a command and its argument, numbers are checked
 * before they are passed on, and the outcome tells the caller to go on, stop or report an error.
 * The window is opened lazily, by the first command that needs it, and then kept for later
 * commands together with the current title.
 */
#include "SimScript.h"

#include <cstdint>
#include <optional>

#include "SimSupport.h"

namespace drovana::sim {

// Does nothing when the window is already open; otherwise it opens with the title set last, or the
// default one. After a failure window_ stays null, so the next command tries again.
bool SimScript::ensureWindow(std::string& error) {
    if (!window_) {
        window_ = hooks_.openWindow(title_, error);
    }
    return window_ != nullptr;
}

SimScript::Outcome SimScript::run(std::string_view line, std::string& error) {
    const std::optional<CommandLine> split = SplitCommandLine(line);
    if (!split) {
        return Outcome::Continue;
    }
    const auto [command, argument] = *split;
    const auto bad = [&](std::string_view what) {
        error = std::string(command) + ": " + std::string(what);
        return Outcome::Error;
    };

    if (command == "active") {
        const auto value = ParseNumber<unsigned int>(argument);
        // Parsing into a wider type lets 256 reach this check, where it is refused instead of
        // wrapping to 0 in the cast.
        if (!value || *value > 255) {
            return bad("expects a number from 0 to 255");
        }
        game_.setActive(static_cast<std::uint8_t>(*value));
    } else if (command == "clock") {
        const auto value = ParseNumber<std::uint32_t>(argument);
        if (!value) {
            return bad("expects whole minutes from 0 to 4294967295");
        }
        game_.setClock(*value);
    } else if (command == "speed" || command == "limit" || command == "rate" || command == "wait") {
        const auto value = ParseNumber<double>(argument);
        if (!value || (command == "wait" && *value < 0.0)) {
            return bad("expects a number");
        }
        if (command == "speed") {
            game_.setSpeedKmh(*value);
        } else if (command == "limit") {
            game_.setLimitKmh(*value);
        } else if (command == "rate") {
            game_.setRate(*value);
        } else if (!hooks_.wait(std::chrono::duration<double>(*value))) {
            // A wait that was cut short by a stop request ends the script like "quit".
            return Outcome::Quit;
        }
    } else if (command == "title") {
        // Stored first, because ensureWindow() opens a new window with title_.
        title_ = std::string(argument);
        if (window_) {
            window_->setTitle(title_);
            window_->show();
        } else if (!ensureWindow(error)) {
            return Outcome::Error;
        }
    } else if (command == "show" || command == "focus") {
        if (!window_ && !ensureWindow(error)) {
            return Outcome::Error;
        }
        command == "show" ? window_->show() : window_->focus();
    } else if (command == "hide") {
        // Without a window there is nothing to hide, and none is opened for it.
        if (window_) {
            window_->hide();
        }
    } else if (command == "echo") {
        hooks_.print("echo: " + std::string(argument));
    } else if (command == "quit") {
        return Outcome::Quit;
    } else {
        return bad("unknown command (see --help)");
    }
    return Outcome::Continue;
}

}  // namespace drovana::sim
