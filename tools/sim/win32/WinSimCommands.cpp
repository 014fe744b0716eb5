#include "WinSimCommands.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

namespace drovana::sim {
namespace {

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

template <typename T>
std::optional<T> Parse(std::string_view text) {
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

WinSimCommands::Outcome Bad(std::string_view command, std::string_view what, std::string& error) {
    error = std::string(command) + ": " + std::string(what);
    return WinSimCommands::Outcome::Error;
}

}  // namespace

std::string_view WinCommandHelp() {
    return "Commands (one per line; blank lines and lines starting with # are skipped):\n"
           "  active N      the flag at offset 0 (0 to 255; nonzero: the clock counts)\n"
           "  clock N       the game clock in minutes (0 to 4294967295)\n"
           "  speed KMH     the truck's speed in km/h (written as m/s)\n"
           "  limit KMH     the speed limit in km/h, 0 for none\n"
           "  rate R        advance the clock by R game minutes per real second (0 stops it)\n"
           "  wait SECONDS  pause the script\n"
           "  title TEXT    show the game window with this title (it takes the focus)\n"
           "  show          show the game window again and give it the focus\n"
           "  focus         give the game window the focus\n"
           "  hide          hide the game window\n"
           "  echo TEXT     print \"echo: TEXT\" (to see how far a script has run)\n"
           "  quit          remove the game objects and end\n";
}

WinSimCommands::Outcome WinSimCommands::run(std::string_view line, std::string& error) {
    line = Trim(line);
    if (line.empty() || line.front() == '#') {
        return Outcome::Continue;
    }
    const auto space = line.find_first_of(" \t");
    const std::string_view command = line.substr(0, space);
    const std::string_view argument =
        space == std::string_view::npos ? std::string_view() : Trim(line.substr(space));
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
    return number(command, argument, error);
}

WinSimCommands::Outcome WinSimCommands::number(std::string_view command, std::string_view argument,
                                               std::string& error) {
    if (command == "active") {
        const auto value = Parse<unsigned int>(argument);
        if (!value || *value > 255) {
            return Bad(command, "expects a number from 0 to 255", error);
        }
        simulator_.setActive(static_cast<std::uint8_t>(*value));
        return Outcome::Continue;
    }
    if (command == "clock") {
        const auto value = Parse<std::uint32_t>(argument);
        if (!value) {
            return Bad(command, "expects whole minutes from 0 to 4294967295", error);
        }
        simulator_.setClock(*value);
        return Outcome::Continue;
    }
    using Setter = void (WinGameSimulator::*)(double);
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
    const auto value = Parse<double>(argument);
    if (!value || (setter == nullptr && *value < 0.0)) {
        return Bad(command, "expects a number", error);
    }
    if (setter != nullptr) {
        (simulator_.*setter)(*value);
        return Outcome::Continue;
    }
    return wait_(std::chrono::duration<double>(*value)) ? Outcome::Continue : Outcome::Quit;
}

WinSimCommands::Outcome WinSimCommands::window(std::string_view command, std::string_view argument,
                                               std::string& error) {
    if (command == "hide") {
        if (window_) {
            window_->hide();
        }
        return Outcome::Continue;
    }
    if (command == "title") {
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
        return Outcome::Continue;
    }
    command == "focus" ? window_->focus() : window_->show();
    return Outcome::Continue;
}

}  // namespace drovana::sim
