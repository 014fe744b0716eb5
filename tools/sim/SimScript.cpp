#include "SimScript.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace drovana::sim {
namespace {

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, code] = std::from_chars(text.data(), end, value);
    if (text.empty() || code != std::errc() || stop != end) {
        return std::nullopt;
    }
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) {
            return std::nullopt;
        }
    }
    return value;
}

}  // namespace

std::string_view CommandHelp() {
    return "Commands (one per line; blank lines and lines starting with # are skipped):\n"
           "  active N      the flag at offset 0 (0 to 255; nonzero: Drovana books the minutes)\n"
           "  clock N       the game clock in minutes (0 to 4294967295)\n"
           "  speed KMH     the truck's speed in km/h (written as m/s)\n"
           "  limit KMH     the speed limit in km/h, 0 for none\n"
           "  rate R        advance the clock by R game minutes per real second (0 stops it;\n"
           "                the clock runs whatever the flag says)\n"
           "  wait SECONDS  pause the script\n"
           "  title TEXT    show the game window with this title (it takes the focus)\n"
           "  show          show the game window again and give it the focus\n"
           "  focus         give the game window the focus\n"
           "  hide          hide the game window\n"
           "  echo TEXT     print \"echo: TEXT\" (to see how far a script has run)\n"
           "  quit          remove the game objects and end\n";
}

bool SimScript::ensureWindow(std::string& error) {
    if (!window_) {
        window_ = SimWindow::Open(title_, hooks_.displayName, error);
    }
    return window_ != nullptr;
}

SimScript::Outcome SimScript::run(std::string_view line, std::string& error) {
    line = Trim(line);
    if (line.empty() || line.front() == '#') {
        return Outcome::Continue;
    }
    const auto space = line.find_first_of(" \t");
    const std::string_view command = line.substr(0, space);
    const std::string_view argument =
        space == std::string_view::npos ? std::string_view() : Trim(line.substr(space));
    const auto bad = [&](std::string_view what) {
        error = std::string(command) + ": " + std::string(what);
        return Outcome::Error;
    };

    if (command == "active") {
        const auto value = ParseNumber<unsigned int>(argument);
        if (!value || *value > 255) {
            return bad("expects a number from 0 to 255");
        }
        simulator_.setActive(static_cast<std::uint8_t>(*value));
    } else if (command == "clock") {
        const auto value = ParseNumber<std::uint32_t>(argument);
        if (!value) {
            return bad("expects whole minutes from 0 to 4294967295");
        }
        simulator_.setClock(*value);
    } else if (command == "speed" || command == "limit" || command == "rate" || command == "wait") {
        const auto value = ParseNumber<double>(argument);
        if (!value || (command == "wait" && *value < 0.0)) {
            return bad("expects a number");
        }
        if (command == "speed") {
            simulator_.setSpeedKmh(*value);
        } else if (command == "limit") {
            simulator_.setLimitKmh(*value);
        } else if (command == "rate") {
            simulator_.setRate(*value);
        } else if (!hooks_.wait(std::chrono::duration<double>(*value))) {
            return Outcome::Quit;
        }
    } else if (command == "title") {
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
