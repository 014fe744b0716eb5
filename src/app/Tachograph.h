#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/Messages.h"
#include "app/StatusLines.h"
#include "app/WebView.h"
#include "gamelink/ForegroundGameCheck.h"
#include "gamelink/GameMessageChannel.h"
#include "gamelink/TelemetrySnapshot.h"
#include "hotkeys/HotkeyRecorder.h"
#include "platform/Platform.h"
#include "platform/WebServer.h"
#include "settings/ConfigFile.h"
#include "settings/SettingsPanel.h"
#include "sound/SoundCatalogue.h"
#include "sound/ThresholdAlerts.h"
#include "tacho/AllowedTime.h"
#include "tacho/TachoAccounts.h"
#include "tacho/TachoSettings.h"

namespace drovana {

inline constexpr std::string_view kInstanceName = "Drovana for ETS2/ATS";

// What the player should learn even when the window is out of sight. Every notice goes to the
// log; those with a title also to the desktop's notifications.
struct Notice {
    enum class Kind { PluginMissing, SaveFailed, RescueCopyWaiting };
    Kind kind;
    std::string text;
};

// The title of a notice that goes to the desktop; empty for one that is only logged.
std::string_view NoticeTitle(Notice::Kind kind);

// The rescue copies' file names for a data folder: RescueFileName for the first, then "-2",
// "-3" ... before ".cfg" ("ets2-config-2.cfg"), so that no copy replaces another.
std::string RescueCopyName(std::string_view firstName, int number);
inline constexpr int kMostRescueCopies = 99;

// "drovana: " and the text on standard error, for a close that has nobody to show it to;
// nothing for an empty text.
void SayOnStandardError(std::string_view text);

// The rescue copy's file name for a data folder: its last name and "-config.cfg" ("ets2" gives
// "ets2-config.cfg"), so that the copies of two profiles do not meet.
std::string RescueFileName(std::string_view dataFolder);

// The program-wide state and the order in which it is started, ticked and closed. The views
// call it and show what it holds; tests drive it with the fake platform.
class Tachograph {
public:
    enum class StartResult { Started, AlreadyRunning };

    explicit Tachograph(Platform platform);
    Tachograph(const Tachograph&) = delete;
    Tachograph& operator=(const Tachograph&) = delete;
    ~Tachograph();

    // The server of the page for a second screen; without one, the page cannot be turned on.
    // Set before FormCreate, which starts it when web_view is on.
    void AttachWebServer(WebServer& server) { web_server_ = &server; }

    // The limits a first start begins with, while there is no config.cfg to read (EU by
    // default).
    void setFirstStartLimits(const LimitSet& limits) { first_start_limits_ = limits; }

    // The game whose windows count (both games by default).
    void setGame(Game game) { game_ = game; }

    // The main window's set-up. AlreadyRunning when another copy holds the guard: the caller
    // shows "The program is already running!", calls ReleaseInstance and ends.
    StartResult FormCreate();
    void ReleaseInstance();

    // One 500 ms tick; does nothing before FormCreate has finished or once FormClose began.
    void Timer2Timer();

    // Saves config.cfg, then writes config.cfg.bak with the same bytes. When the save fails,
    // no backup is written, the program keeps running and the failure is returned.
    SaveResult FormClose();

    // Where config.cfg's bytes go when the program has to end without saving them: a new file
    // in `folder` (the user's state folder, made when first needed) named after `dataFolder`,
    // the folder that holds config.cfg (RescueCopyName). Set by the program entry; without it
    // nothing can be rescued. Rescue copies already waiting there are a RescueCopyWaiting
    // notice and the window's note.
    void SetRescueCopy(std::string folder, std::string dataFolder);
    // The path the next rescue copy gets: after the newest waiting one; empty when there is no
    // folder for it or kMostRescueCopies are waiting.
    std::string rescuePath() const;

    // The boxes the user's close may show; the view supplies them.
    struct CloseDialogs {
        std::function<void(const std::string& error)> showSaveFailure;
        // A question with Yes and No, No by default; true for Yes.
        std::function<bool(const std::string& question)> askYesNo;
        std::function<void(const std::string& text)> showError;
    };
    struct EndResult {
        bool saved = false;    // config.cfg and its backup were written
        bool rescued = false;  // else: config.cfg's bytes are in rescuePath()
        bool ended = false;    // the close is done; the program ends
        std::string report;    // what happened, when not saved: for standard error or a box
    };
    // The user closes the main window: FormClose. The first failed save is shown; when the save
    // fails again at a later close, the user is asked whether to quit without saving
    // (QuitWithoutSavingQuestion) and on Yes config.cfg's bytes go to the rescue copy; the
    // program ends only when they got there. True when the program ends; `report` then says
    // what happened when nothing was saved.
    bool CloseByUser(const CloseDialogs& dialogs, std::string& report);
    // A signal or the end of the desktop session: FormClose, and when the save fails the rescue
    // copy. Always ends; if even the rescue copy fails, the report carries the bytes.
    EndResult EndForced();

    // "Show tachograph info" in the hotkey dialog: stores the recorded chord and saves.
    SaveResult StoreRecordedHotkey();

    // The page for a second screen. On: a token is made when there is none, the server starts
    // and config.cfg keeps the choice. False when it could not start (webViewProblem says why).
    bool SwitchWebView(bool on);
    // A new token: every link given before stops working at once.
    void RenewWebToken();
    bool webViewOn() const { return IsSwitchOn(settings_.web_view); }
    bool webViewServing() const { return web_server_ != nullptr && web_server_->running(); }
    // The address to open, "http://<address>:<port>/?token=<token>"; empty while not serving.
    std::string webViewLink() const;
    const std::string& webViewProblem() const { return web_problem_; }

    const std::string& label7() const { return label7_; }
    bool label14Visible() const { return label14_visible_; }
    const StatusLines& statusLines() const { return status_labels_.lines(); }
    // What went wrong last, for a non-blocking sign in the window: the last save that failed
    // (until a save succeeds again), an error that ended the last tick early, or why the page
    // for a second screen is not served. Empty when all is well.
    std::string problem() const;

    // The notices since the last call, oldest first. PluginMissing comes once per run, after
    // kPluginGraceTicks ticks with a game in front and no telemetry block (a game may show its
    // window before it loads its plugins), unless a block was read before.
    std::vector<Notice> TakeNotices();
    static constexpr int kPluginGraceTicks = 60;  // 30 s of ticks

    SettingsPanel& panel() { return panel_; }
    HotkeyRecorder& recorder() { return recorder_; }

    const TachoSettings& settings() const { return settings_; }
    const TachoAccounts& accounts() const { return accounts_; }
    const TachoRuntime& runtime() const { return runtime_; }
    const AllowedTime& allowed() const { return allowed_; }
    const SoundCatalogue& catalogue() const { return catalogue_; }
    const TelemetrySnapshot& snapshot() const { return snapshot_; }
    std::int32_t saveCounter() const { return save_counter_; }
    bool configReadFailed() const { return config_read_failed_; }

private:
    enum class Phase { Created, Running, Closing, Ended };

    void KeepUnreadableConfig();
    std::string RescueCopyPath(int number) const;
    // The numbers of the rescue copies waiting, in order.
    std::vector<int> WaitingRescueCopies() const;
    void NoteWaitingRescueCopies();
    bool WriteRescueCopy(const std::string& path, std::string& error);
    EndResult QuitWithoutSaving();
    void RunTickSteps();
    SaveResult SaveConfig();
    void NoteSave(const SaveResult& result);
    void NoteMissingTelemetry();
    void RunTick();
    bool StartWebServer();
    bool MakeWebToken();
    void PublishWebStatus();

    Platform platform_;
    GameMessageChannel channel_;
    ConfigFile config_;

    TelemetrySnapshot snapshot_;
    TachoSettings settings_;
    TachoAccounts accounts_;
    TachoRuntime runtime_;
    AllowedTime allowed_;
    SoundCatalogue catalogue_;
    AlertMinutes alerts_;
    std::int32_t save_counter_ = 0;

    SettingsPanel panel_;
    HotkeyRecorder recorder_;

    Phase phase_ = Phase::Created;
    std::string label7_{kGameTimePrefix};
    bool label14_visible_ = false;
    StatusLabels status_labels_;
    bool config_read_failed_ = false;
    std::string save_problem_;
    std::string start_problem_;
    std::string tick_error_;
    LimitSet first_start_limits_ = kEuLimits;
    Game game_ = Game::Any;
    std::string rescue_folder_;
    std::string rescue_file_;
    std::string data_folder_;
    std::string rescue_note_;
    std::string close_error_;
    bool close_failed_before_ = false;
    bool telemetry_seen_ = false;
    int ticks_without_block_ = 0;
    bool plugin_notice_given_ = false;
    std::vector<Notice> notices_;
    WebServer* web_server_ = nullptr;
    WebStatusBoard web_board_;
    WebFigures web_figures_;  // kept: its strings keep their capacity from tick to tick
    std::string web_problem_;
};

}  // namespace drovana
