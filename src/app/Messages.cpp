#include "app/Messages.h"

namespace drovana {

std::string SaveFailureMessage(std::string_view error) {
    return "config.cfg could not be saved:\n" + std::string(error);
}

std::string SavingFailedNote(std::string_view error) {
    return "Saving failed: " + std::string(error);
}

std::string UnreadableConfigKeptNote(std::string_view keptAs) {
    return "config.cfg could not be read; it is kept as " + std::string(keptAs);
}

std::string UnreadableConfigNote(std::string_view error) {
    return "config.cfg could not be read: " + std::string(error);
}

std::string TickErrorNote(std::string_view error) {
    return "Error: " + std::string(error);
}

std::string WebViewStartFailedNote(std::int32_t port, std::string_view error) {
    return "Port " + std::to_string(port) + " could not be opened (" + std::string(error) +
           "); choose another with web_view_port in config.cfg.";
}

}  // namespace drovana
