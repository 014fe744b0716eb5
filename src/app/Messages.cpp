/*
 * Builds the wording for failed saves, unreadable configs, rescue copies and a web view that
 * cannot start, each from the pieces its caller passes in. The functions share no state and do no
 * file work, so a text is only as true as the moment it is asked for. Each view is copied into the
 * returned string, which may outlive the arguments.
 */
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

std::string SaveFailedNotice(std::string_view error) {
    return "Saving config.cfg failed: " + std::string(error);
}

std::string QuitWithoutSavingQuestion(std::string_view error, std::string_view rescuePath) {
    std::string text = "config.cfg could not be saved:\n" + std::string(error) + "\n\n";
    // An empty path means no rescue copy can be promised, so the question warns of loss instead.
    if (rescuePath.empty()) {
        return text + "Quit without saving? The changes since the last save will be lost.";
    }
    return text + "Quit without saving? The settings and accounts will be written to " +
           std::string(rescuePath) + ".";
}

// Worded in the past tense, so it holds only once the copy has been written.
std::string RescuedReport(std::string_view error, std::string_view rescuePath) {
    return "config.cfg could not be saved (" + std::string(error) +
           "); the settings and accounts were written to " + std::string(rescuePath);
}

std::string NotRescuedReport(std::string_view error, std::string_view rescuePath,
                             std::string_view rescueError) {
    return "config.cfg could not be saved (" + std::string(error) + "), nor their rescue copy " +
           std::string(rescuePath) + " (" + std::string(rescueError) + ")";
}

// Opens with a semicolon to continue a report that ends without a full stop, as NotRescuedReport
// does; the config text is copied whole, however long.
std::string UnsavedBytesFollow(std::string_view configText) {
    return "; they follow:\n" + std::string(configText);
}

std::string RescueCopyWaitingNotice(int count, std::string_view newestPath,
                                    std::string_view configPath) {
    // Short enough for a Windows balloon (255 characters) with the usual paths.
    const std::string waiting =
        count == 1 ? "A rescue copy of your settings and accounts waits in "
                   : std::to_string(count) +
                         " rescue copies of your settings and accounts wait; the newest is ";
    // The path completes either wording: 1 gives "waits in PATH", 3 gives "3 rescue copies ... the
    // newest is PATH".
    return waiting + std::string(newestPath) + ". To take it back, quit Drovana and move it over " +
           std::string(configPath) + ".";
}

std::string RescueCopiesFullReason(int most) {
    return std::to_string(most) + " rescue copies are waiting already";
}

std::string WebViewStartFailedNote(std::int32_t port, std::string_view error) {
    return "Port " + std::to_string(port) + " could not be opened (" + std::string(error) +
           "); choose another with web_view_port in config.cfg.";
}

}  // namespace drovana
