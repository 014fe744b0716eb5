#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace drovana {

// The program's own texts outside the windows' captions.
inline constexpr std::string_view kProgramName = "Drovana";  // message boxes, tray tooltip
inline constexpr std::string_view kAlreadyRunning = "The program is already running!";
// The desktop notification when a game is in front without a telemetry block.
inline constexpr std::string_view kPluginMissingTitle = "Drovana records nothing";
inline constexpr std::string_view kPluginMissingNotice =
    "The game is in front, but its telemetry plugin is missing, so Drovana records nothing. "
    "Install the plugin with: drovana-plugin install";
// drovana.exe --game: the profile folder could not be made or entered (the folder follows).
inline constexpr std::string_view kProfileNotMade = "Drovana cannot use its profile folder:";
// drovana.exe --game: the voice pack beside the program could not be copied into a new profile.
inline constexpr std::string_view kVoicePackNotCopied =
    "The voice pack beside drovana.exe could not be copied into this profile, so alerts may stay "
    "silent; the next start tries again. If this stays, reinstall Drovana. The voice pack:";
// The desktop notification at start while rescue copies of config.cfg wait.
inline constexpr std::string_view kRescueCopyWaitingTitle = "Drovana has a rescue copy";
inline constexpr std::string_view kGameTimePrefix = "Current game time: ";  // Label7

// The page for a second screen, when it cannot be served.
inline constexpr std::string_view kWebViewUnavailable = "This build cannot serve the page.";
inline constexpr std::string_view kWebViewNoRandom =
    "No link was made: the system gave no random numbers.";
inline constexpr std::string_view kWebViewNoToken = "Turn the page on to make its link.";
std::string WebViewStartFailedNote(std::int32_t port, std::string_view error);

// The note in the main window: what went wrong last.
std::string SavingFailedNote(std::string_view error);
std::string UnreadableConfigKeptNote(std::string_view keptAs);
std::string UnreadableConfigNote(std::string_view error);
std::string TickErrorNote(std::string_view error);

// The message box after a save the user asked for (Save, the hotkey dialog, close) failed.
std::string SaveFailureMessage(std::string_view error);
// The notice of a failed save, for the log.
std::string SaveFailedNotice(std::string_view error);

// The question before quitting without saving; names the rescue copy that will be written.
std::string QuitWithoutSavingQuestion(std::string_view error, std::string_view rescuePath);
// What a close that could not save reports: the rescue copy written, or not; and then the
// unsaved bytes themselves.
std::string RescuedReport(std::string_view error, std::string_view rescuePath);
std::string NotRescuedReport(std::string_view error, std::string_view rescuePath,
                             std::string_view rescueError);
std::string UnsavedBytesFollow(std::string_view configText);
// The start notice when rescue copies wait: how many, the newest, and how to take it back.
std::string RescueCopyWaitingNotice(int count, std::string_view newestPath,
                                    std::string_view configPath);
// Why no rescue copy could be written.
inline constexpr std::string_view kNoRescueFolderReason = "no folder for it";
std::string RescueCopiesFullReason(int most);

}  // namespace drovana
