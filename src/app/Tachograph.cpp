/*
 * Holds the program's state and drives it from start to close through the interfaces in Platform.
 * FormCreate takes the instance guard, loads settings and accounts and sets phase_ to Running;
 * only then do Timer2Timer and FormClose act. Each tick reads the telemetry, books time, raises
 * alerts and saves now and then, and passes the outcome to the labels and the web page. Failures
 * are kept as texts that problem() ranks, or queued as notices for TakeNotices. A close that
 * cannot save leads to the rescue copy, which is numbered so that waiting copies stay untouched.
 */
#include "app/Tachograph.h"

#include <clocale>
#include <cstdio>
#include <exception>

#include "gamelink/ForegroundGameCheck.h"
#include "gamelink/TelemetryReader.h"
#include "hotkeys/HotkeyChord.h"
#include "sound/StatusReport.h"
#include "tacho/SpeedWarning.h"
#include "tacho/TimeAccounts.h"
#include "tacho/TimeFormat.h"

namespace drovana {

// The panel's callback holds this object's address, so the object must stay where it was built;
// the deleted copy operations also rule out a move.
Tachograph::Tachograph(Platform platform)
    : platform_(platform),
      channel_(platform.sharedMemory, platform.events, platform.sleeper),
      config_(platform.files),
      panel_(settings_, [this] { return SaveConfig(); }) {}

Tachograph::~Tachograph() {
    if (web_server_ != nullptr) {
        web_server_->stop();  // its threads read web_board_
    }
}

Tachograph::StartResult Tachograph::FormCreate() {
    // Checked before anything is loaded. On failure phase_ stays Created, so a later tick or
    // FormClose touches neither config.cfg nor the accounts.
    if (!platform_.instance.acquire(kInstanceName)) {
        return StartResult::AlreadyRunning;
    }
    // Number texts use "." whatever the user's regional settings.
    std::setlocale(LC_NUMERIC, "C");
    accounts_ = TachoAccounts{};
    runtime_.overspeed_ticks = 0;
    runtime_.announced_limit_kmh = 0.0F;
    save_counter_ = 0;
    const ConfigLoadResult loaded = config_.LoadConfig(settings_, accounts_);
    config_read_failed_ = loaded.readFailed;
    ResumeBreakStop(accounts_, runtime_);
    // An unreadable config.cfg goes aside: the file written in its place is a first start's.
    if (!loaded.fileFound || loaded.readFailed) {
        SetLimits(settings_, first_start_limits_);
    }
    if (config_read_failed_) {
        KeepUnreadableConfig();
    }
    panel_.ShowSwitches();
    status_labels_.Update(accounts_, settings_);
    panel_.FillEdits();
    allowed_.allowed_minutes = 60.0;
    allowed_.limit_reason.clear();
    catalogue_ = LoadSoundCatalogue(platform_.files);
    phase_ = Phase::Running;
    // A token lost from config.cfg (or not of our form) is made anew; the next save keeps it.
    if (webViewOn() && (!settings_.web_view_token.empty() || MakeWebToken())) {
        // The result is not needed here: a page that cannot be served does not stop the start, and
        // the reason waits in web_problem_.
        StartWebServer();
    }
    return StartResult::Started;
}

// A config.cfg that exists but cannot be read would be replaced by the first save, and the
// accounts in it lost; its bytes are moved aside first, under a name that is free.
void Tachograph::KeepUnreadableConfig() {
    // Each round tests the last name before making the next: with ".unreadable" and
    // ".unreadable.1" taken, the loop stops at ".unreadable.2".
    std::string kept(kConfigFileName);
    kept += ".unreadable";
    for (int n = 1; n < 100 && platform_.files.fileExists(kept); ++n) {
        kept = std::string(kConfigFileName) + ".unreadable." + std::to_string(n);
    }
    std::string error;
    // The start goes on either way; start_problem_ is not cleared afterwards, so the note stays
    // for the whole run.
    if (platform_.files.renameFile(kConfigFileName, kept, error)) {
        start_problem_ = UnreadableConfigKeptNote(kept);
    } else {
        start_problem_ = UnreadableConfigNote(error);
    }
}

void Tachograph::ReleaseInstance() {
    platform_.instance.release();
    phase_ = Phase::Ended;
}

void Tachograph::Timer2Timer() {
    if (phase_ != Phase::Running) {
        return;
    }
    // RunTick may return early, without a game in front or without telemetry; the page is
    // published after it all the same, so that it shows that state too.
    RunTick();
    if (webViewServing()) {
        PublishWebStatus();
    }
}

void Tachograph::RunTick() {
    // Done before the game check, so changed settings show even while no game is in front. Minutes
    // booked further down appear with the next tick.
    status_labels_.Update(accounts_, settings_);
    if (!IsGameForeground(platform_.foreground, game_)) {
        return;
    }
    if (!ReadTelemetry(platform_.sharedMemory, platform_.sleeper, snapshot_)) {
        label14_visible_ = true;
        NoteMissingTelemetry();
        return;
    }
    label14_visible_ = false;
    telemetry_seen_ = true;
    label7_ = std::string(kGameTimePrefix) +
              FormatGameTime(static_cast<std::int32_t>(snapshot_.game_minutes));
    try {
        // An exception skips the remaining steps of this tick only. The error text is cleared once
        // a later tick gets through all its steps.
        RunTickSteps();
        tick_error_.clear();
    } catch (const std::exception& error) {
        tick_error_ = error.what();
    } catch (...) {
        tick_error_ = "unknown error";
    }
    // Always, so that the minutes booked by this tick are never booked again.
    RememberGameMinute(snapshot_, runtime_);
}

void Tachograph::RunTickSteps() {
    CheckSpeed(snapshot_, settings_, runtime_, platform_.files, platform_.sound);
    if (snapshot_.active != 0) {
        // The order matters: the accounts are advanced first, the allowed time is worked out from
        // them, and the alerts are checked against that result.
        AdvanceAccounts(snapshot_, settings_, accounts_, runtime_, channel_, platform_.sound);
        EvaluateAllowedTime(snapshot_, settings_, accounts_, allowed_);
        CheckThresholdAlerts(catalogue_, allowed_, accounts_, snapshot_, alerts_, channel_,
                             platform_.sound, platform_.files);
        if (auto saved = config_.PeriodicSaveStep(save_counter_, settings_, accounts_)) {
            NoteSave(*saved);
        }
    }
    // Outside the test for active, so the player can ask for the report while no time is being
    // booked.
    if (IsHotkeyHeld(settings_.hotkey_tacho, platform_.keys)) {
        SendStatusReport(settings_, accounts_, allowed_, channel_, platform_.sound,
                         platform_.files);
    }
}

SaveResult Tachograph::FormClose() {
    if (phase_ != Phase::Running) {
        return SaveResult{};
    }
    // While the phase is Closing, a tick or a second close that comes in during the save returns
    // at once. A failed save sets Running again, so that booking goes on and the close can be
    // repeated.
    phase_ = Phase::Closing;
    SaveResult saved = SaveConfig();
    if (!saved.ok) {
        phase_ = Phase::Running;
        // Kept because QuitWithoutSaving, which runs later, names this error in its report.
        close_error_ = saved.error;
        return saved;
    }
    // The backup is never read back; config.cfg is safe, so a failed copy does not stop the
    // close.
    config_.SaveConfigBackup();
    phase_ = Phase::Ended;
    // Stopped only after a good save: when the save fails the program keeps running, and so does
    // the page.
    if (web_server_ != nullptr) {
        web_server_->stop();
    }
    return saved;
}

bool Tachograph::SwitchWebView(bool on) {
    web_problem_.clear();
    if (!on) {
        if (web_server_ != nullptr) {
            web_server_->stop();
        }
        settings_.web_view = "0";
        SaveConfig();
        return true;
    }
    if (web_server_ == nullptr) {
        web_problem_ = kWebViewUnavailable;
        return false;
    }
    // The token comes before web_view is set to "1", so a failed token leaves the setting as it
    // was.
    if (settings_.web_view_token.empty() && !MakeWebToken()) {
        return false;
    }
    settings_.web_view = "1";
    // Saved before the server starts: if the start fails, config.cfg still has the page on, and
    // the next FormCreate tries again. The value returned tells only about the server; a failed
    // save is recorded by NoteSave.
    SaveConfig();
    return StartWebServer();
}

void Tachograph::RenewWebToken() {
    // MakeWebToken changes the setting only on success, so without random numbers the old token
    // and its links stay in force.
    if (!MakeWebToken()) {
        return;
    }
    SaveConfig();
    if (webViewServing()) {
        // The running server asks web_board_ for its answers, so a new token takes effect there
        // without a restart.
        web_board_.SetAccess({settings_.web_view_token, web_server_->machineNames()});
    }
}

bool Tachograph::MakeWebToken() {
    std::vector<std::uint8_t> bytes;
    // Half the token's length in bytes is enough, since hex text spends two characters on each
    // byte. A short answer counts as a failure.
    if (web_server_ == nullptr || !web_server_->randomBytes(kWebTokenLength / 2, bytes) ||
        bytes.size() != kWebTokenLength / 2) {
        web_problem_ = kWebViewNoRandom;
        return false;
    }
    settings_.web_view_token = HexText(bytes);
    return true;
}

bool Tachograph::StartWebServer() {
    if (web_server_ == nullptr || settings_.web_view_token.empty()) {
        web_problem_ = web_server_ == nullptr ? kWebViewUnavailable : kWebViewNoToken;
        return false;
    }
    std::string error;
    if (!web_server_->ready(error)) {
        web_problem_ = error;
        return false;
    }
    // Access and figures must be on the board before start(): requests may arrive on the server's
    // threads as soon as it listens.
    web_board_.SetAccess({settings_.web_view_token, web_server_->machineNames()});
    PublishWebStatus();
    const auto port = static_cast<std::uint16_t>(settings_.web_view_port);
    if (!web_server_->start(
            port, [this](const WebRequest& request) { return web_board_.Answer(request); },
            error)) {
        web_problem_ = WebViewStartFailedNote(settings_.web_view_port, error);
        return false;
    }
    web_problem_.clear();
    return true;
}

void Tachograph::PublishWebStatus() {
    WebFigures& f = web_figures_;
    // Cuts the fixed prefix off label7_. Before the first telemetry read the label is only the
    // prefix, so gameTime is empty. The min keeps the position within the text, as assign throws
    // when it lies beyond the end.
    f.gameTime.assign(label7_, std::min(label7_.size(), kGameTimePrefix.size()));
    f.telemetryMissing = label14_visible_;
    f.problem = problem();
    f.lines = status_labels_.lines();
    TakeAccountFigures(settings_, accounts_, allowed_, snapshot_, runtime_, f);
    web_board_.Publish(f);
}

std::string Tachograph::webViewLink() const {
    if (!webViewServing()) {
        return {};
    }
    const std::vector<std::string> addresses = web_server_->localAddresses();
    // Without a local network address the link falls back to loopback, which opens only on this
    // machine.
    const std::string address = addresses.empty() ? std::string("127.0.0.1") : addresses.front();
    return "http://" + address + ":" + std::to_string(settings_.web_view_port) +
           "/?token=" + settings_.web_view_token;
}

void SayOnStandardError(std::string_view text) {
    if (!text.empty()) {
        // The length is passed along because a string_view need not end in a null.
        std::fprintf(stderr, "drovana: %.*s\n", static_cast<int>(text.size()), text.data());
    }
}

std::string RescueFileName(std::string_view dataFolder) {
    // Trailing separators go first, or the last name would be empty: "profiles/ets2/" gives
    // "ets2-config.cfg". A bare root such as "/" or "C:\" has no last name and gives plain
    // config.cfg.
    while (!dataFolder.empty() && (dataFolder.back() == '/' || dataFolder.back() == '\\')) {
        dataFolder.remove_suffix(1);
    }
    const auto cut = dataFolder.find_last_of("/\\:");
    const std::string_view last =
        cut == std::string_view::npos ? dataFolder : dataFolder.substr(cut + 1);
    return last.empty() ? std::string(kConfigFileName)
                        : std::string(last) + "-" + std::string(kConfigFileName);
}

std::string RescueCopyName(std::string_view firstName, int number) {
    if (number <= 1) {
        return std::string(firstName);
    }
    constexpr std::string_view kExtension = ".cfg";
    std::string_view stem = firstName;
    // A name without ".cfg" is kept whole and still gets the extension after the number.
    if (stem.ends_with(kExtension)) {
        stem.remove_suffix(kExtension.size());
    }
    return std::string(stem) + "-" + std::to_string(number) + std::string(kExtension);
}

std::string_view NoticeTitle(Notice::Kind kind) {
    switch (kind) {
        case Notice::Kind::PluginMissing:
            return kPluginMissingTitle;
        case Notice::Kind::RescueCopyWaiting:
            return kRescueCopyWaitingTitle;
        // No title means log only. There is no default case, so that compilers can warn about a
        // new kind not handled here.
        case Notice::Kind::SaveFailed:
            break;
    }
    return {};
}

namespace {

// `name` in `folder`, with the folder's own separator (a folder given with backslashes is a
// Windows one).
std::string InFolder(const std::string& folder, std::string_view name) {
    // The folder must not be empty, as back() on an empty string is undefined; the callers check
    // this first.
    const char last = folder.back();
    const bool separated = last == '/' || last == '\\';
    const char separator = folder.find('\\') != std::string::npos ? '\\' : '/';
    return folder + (separated ? "" : std::string(1, separator)) + std::string(name);
}

}  // namespace

void Tachograph::SetRescueCopy(std::string folder, std::string dataFolder) {
    rescue_folder_ = std::move(folder);
    // Must come before the next line, which moves dataFolder away.
    rescue_file_ = RescueFileName(dataFolder);
    data_folder_ = std::move(dataFolder);
    NoteWaitingRescueCopies();
}

std::string Tachograph::RescueCopyPath(int number) const {
    return InFolder(rescue_folder_, RescueCopyName(rescue_file_, number));
}

std::vector<int> Tachograph::WaitingRescueCopies() const {
    std::vector<int> waiting;
    if (rescue_folder_.empty()) {
        return waiting;
    }
    for (int number = 1; number <= kMostRescueCopies; ++number) {
        if (platform_.files.fileExists(RescueCopyPath(number))) {
            waiting.push_back(number);
        }
    }
    return waiting;
}

std::string Tachograph::rescuePath() const {
    const std::vector<int> waiting = WaitingRescueCopies();
    // Counts on from the highest number and leaves gaps alone: with copies 1 and 3 waiting the
    // next is 4, so the highest number is also the newest copy. With number 99 waiting there is no
    // next one, even if lower numbers are free.
    const int next = waiting.empty() ? 1 : waiting.back() + 1;
    if (rescue_folder_.empty() || next > kMostRescueCopies) {
        return {};
    }
    return RescueCopyPath(next);
}

void Tachograph::NoteWaitingRescueCopies() {
    const std::vector<int> waiting = WaitingRescueCopies();
    if (waiting.empty()) {
        rescue_note_.clear();
        return;
    }
    const std::string configPath = data_folder_.empty() ? std::string(kConfigFileName)
                                                        : InFolder(data_folder_, kConfigFileName);
    rescue_note_ = RescueCopyWaitingNotice(static_cast<int>(waiting.size()),
                                           RescueCopyPath(waiting.back()), configPath);
    notices_.push_back({Notice::Kind::RescueCopyWaiting, rescue_note_});
}

bool Tachograph::CloseByUser(const CloseDialogs& dialogs, std::string& report) {
    const SaveResult saved = FormClose();
    if (saved.ok) {
        return true;
    }
    // The flag is not reset, so after one failed close each later failure in this run leads
    // straight to the question.
    if (!close_failed_before_) {
        close_failed_before_ = true;
        dialogs.showSaveFailure(saved.error);
        return false;
    }
    if (!dialogs.askYesNo(QuitWithoutSavingQuestion(saved.error, rescuePath()))) {
        return false;
    }
    const EndResult end = QuitWithoutSaving();
    if (!end.ended) {
        // The phase is still Running here, so the program carries on with its accounts and the
        // user can try again.
        dialogs.showError(end.report);
        return false;
    }
    report = end.report;
    return true;
}

bool Tachograph::WriteRescueCopy(const std::string& path, std::string& error) {
    // rescuePath() gives an empty path for two reasons, no folder or too many copies; the folder
    // tells which one to report.
    if (path.empty()) {
        error = rescue_folder_.empty() ? std::string(kNoRescueFolderReason)
                                       : RescueCopiesFullReason(kMostRescueCopies);
        return false;
    }
    return platform_.files.createFolder(rescue_folder_, error) &&
           platform_.files.writeFile(path, config_.CurrentText(settings_, accounts_), error);
}

Tachograph::EndResult Tachograph::QuitWithoutSaving() {
    EndResult result;
    // A failed FormClose has put the phase back to Running, which is what lets the rescue go
    // ahead. In any other phase nothing is written, and ended is true only if the close was
    // already done.
    if (phase_ != Phase::Running) {
        result.ended = phase_ == Phase::Ended;
        return result;
    }
    std::string error;
    const std::string path = rescuePath();
    result.rescued = WriteRescueCopy(path, error);
    if (result.rescued) {
        phase_ = Phase::Ended;
        result.ended = true;
        result.report = RescuedReport(close_error_, path);
    } else {
        result.report = NotRescuedReport(close_error_, path, error);
    }
    return result;
}

Tachograph::EndResult Tachograph::EndForced() {
    const SaveResult saved = FormClose();
    if (saved.ok) {
        EndResult result;
        // A good result alone does not prove a save, since FormClose also returns a default one
        // without saving when the program is not running; the phase tells them apart.
        result.saved = phase_ == Phase::Ended;
        result.ended = true;
        return result;
    }
    EndResult result = QuitWithoutSaving();
    if (!result.rescued) {
        // The last resort: nobody can be asked any more, so the config text itself goes into the
        // report.
        result.report += UnsavedBytesFollow(config_.CurrentText(settings_, accounts_));
    }
    phase_ = Phase::Ended;
    result.ended = true;
    return result;
}

SaveResult Tachograph::StoreRecordedHotkey() {
    SaveResult result;
    // If the recorder does not call back, nothing is saved and the default result is returned.
    recorder_.Button2Click(settings_, [&] {
        result = SaveConfig();
        return result.ok;
    });
    return result;
}

SaveResult Tachograph::SaveConfig() {
    SaveResult result = config_.SaveConfig(settings_, accounts_);
    NoteSave(result);
    return result;
}

// Takes the result of user saves and periodic ones alike. A good save clears the sign in the
// window, but failure notices already queued stay until they are taken.
void Tachograph::NoteSave(const SaveResult& result) {
    if (result.ok) {
        save_problem_.clear();
    } else {
        save_problem_ = result.error;
        notices_.push_back({Notice::Kind::SaveFailed, SaveFailedNotice(result.error)});
    }
}

// A block that was there once means the plugin is installed: the game has just gone.
void Tachograph::NoteMissingTelemetry() {
    // The count rises only while the first two tests are false, and the ticks need not follow one
    // another. The 60th tick without a block gives the notice.
    if (telemetry_seen_ || plugin_notice_given_ || ++ticks_without_block_ < kPluginGraceTicks) {
        return;
    }
    plugin_notice_given_ = true;
    notices_.push_back({Notice::Kind::PluginMissing, std::string(kPluginMissingNotice)});
}

std::vector<Notice> Tachograph::TakeNotices() {
    std::vector<Notice> taken;
    // The swap empties the queue, so each notice is handed out once.
    taken.swap(notices_);
    return taken;
}

std::string Tachograph::problem() const {
    // The first text that is not empty wins, so a failed save hides the others until a save
    // succeeds, and a tick error shows only when no start or rescue note is set.
    if (!save_problem_.empty()) {
        return SavingFailedNote(save_problem_);
    }
    if (!start_problem_.empty()) {
        return start_problem_;
    }
    if (!rescue_note_.empty()) {
        return rescue_note_;
    }
    if (!tick_error_.empty()) {
        return TickErrorNote(tick_error_);
    }
    return web_problem_;  // the page turned on in config.cfg may not be served
}

}  // namespace drovana
