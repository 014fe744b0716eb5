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

Tachograph::Tachograph(Platform platform)
    : platform_(platform),
      channel_(platform.sharedMemory, platform.events, platform.sleeper),
      config_(platform.files),
      panel_(settings_, [this] { return SaveConfig(); }) {}

Tachograph::StartResult Tachograph::FormCreate() {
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
    if (!loaded.fileFound) {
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
    return StartResult::Started;
}

// A config.cfg that exists but cannot be read would be replaced by the first save, and the
// accounts in it lost; its bytes are moved aside first, under a name that is free.
void Tachograph::KeepUnreadableConfig() {
    std::string kept(kConfigFileName);
    kept += ".unreadable";
    for (int n = 1; n < 100 && platform_.files.fileExists(kept); ++n) {
        kept = std::string(kConfigFileName) + ".unreadable." + std::to_string(n);
    }
    std::string error;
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
    status_labels_.Update(accounts_, settings_);
    if (!IsGameForeground(platform_.foreground)) {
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
        AdvanceAccounts(snapshot_, settings_, accounts_, runtime_, channel_, platform_.sound);
        EvaluateAllowedTime(snapshot_, settings_, accounts_, allowed_);
        CheckThresholdAlerts(catalogue_, allowed_, accounts_, snapshot_, alerts_, channel_,
                             platform_.sound, platform_.files);
        if (auto saved = config_.PeriodicSaveStep(save_counter_, settings_, accounts_)) {
            NoteSave(*saved);
        }
    }
    if (IsHotkeyHeld(settings_.hotkey_tacho, platform_.keys)) {
        SendStatusReport(settings_, accounts_, allowed_, channel_, platform_.sound,
                         platform_.files);
    }
}

SaveResult Tachograph::FormClose() {
    if (phase_ != Phase::Running) {
        return SaveResult{};
    }
    phase_ = Phase::Closing;
    SaveResult saved = SaveConfig();
    if (!saved.ok) {
        phase_ = Phase::Running;
        close_error_ = saved.error;
        return saved;
    }
    // The backup is never read back; config.cfg is safe, so a failed copy does not stop the
    // close.
    config_.SaveConfigBackup();
    phase_ = Phase::Ended;
    return saved;
}

void SayOnStandardError(std::string_view text) {
    if (!text.empty()) {
        std::fprintf(stderr, "drovana: %.*s\n", static_cast<int>(text.size()), text.data());
    }
}

std::string RescueFileName(std::string_view dataFolder) {
    while (!dataFolder.empty() && (dataFolder.back() == '/' || dataFolder.back() == '\\')) {
        dataFolder.remove_suffix(1);
    }
    const auto cut = dataFolder.find_last_of("/\\:");
    const std::string_view last =
        cut == std::string_view::npos ? dataFolder : dataFolder.substr(cut + 1);
    return last.empty() ? std::string(kConfigFileName)
                        : std::string(last) + "-" + std::string(kConfigFileName);
}

void Tachograph::SetRescueCopy(std::string folder, std::string fileName) {
    rescue_folder_ = std::move(folder);
    rescue_file_ = std::move(fileName);
}

std::string Tachograph::rescuePath() const {
    if (rescue_folder_.empty() || rescue_file_.empty()) {
        return {};
    }
    const char last = rescue_folder_.back();
    const bool separated = last == '/' || last == '\\';
    // A folder given with backslashes is a Windows one.
    const char separator = rescue_folder_.find('\\') != std::string::npos ? '\\' : '/';
    return rescue_folder_ + (separated ? "" : std::string(1, separator)) + rescue_file_;
}

bool Tachograph::CloseByUser(const CloseDialogs& dialogs, std::string& report) {
    const SaveResult saved = FormClose();
    if (saved.ok) {
        return true;
    }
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
        dialogs.showError(end.report);
        return false;
    }
    report = end.report;
    return true;
}

bool Tachograph::WriteRescueCopy(std::string& error) {
    const std::string path = rescuePath();
    if (path.empty()) {
        error = "no folder for it";
        return false;
    }
    return platform_.files.createFolder(rescue_folder_, error) &&
           platform_.files.writeFile(path, config_.CurrentText(settings_, accounts_), error);
}

Tachograph::EndResult Tachograph::QuitWithoutSaving() {
    EndResult result;
    if (phase_ != Phase::Running) {
        result.ended = phase_ == Phase::Ended;
        return result;
    }
    std::string error;
    result.rescued = WriteRescueCopy(error);
    if (result.rescued) {
        phase_ = Phase::Ended;
        result.ended = true;
        result.report = RescuedReport(close_error_, rescuePath());
    } else {
        result.report = NotRescuedReport(close_error_, rescuePath(), error);
    }
    return result;
}

Tachograph::EndResult Tachograph::EndForced() {
    const SaveResult saved = FormClose();
    if (saved.ok) {
        EndResult result;
        result.saved = phase_ == Phase::Ended;
        result.ended = true;
        return result;
    }
    EndResult result = QuitWithoutSaving();
    if (!result.rescued) {
        result.report += UnsavedBytesFollow(config_.CurrentText(settings_, accounts_));
    }
    phase_ = Phase::Ended;
    result.ended = true;
    return result;
}

SaveResult Tachograph::StoreRecordedHotkey() {
    SaveResult result;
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
    if (telemetry_seen_ || plugin_notice_given_) {
        return;
    }
    plugin_notice_given_ = true;
    notices_.push_back({Notice::Kind::PluginMissing, std::string(kPluginMissingNotice)});
}

std::vector<Notice> Tachograph::TakeNotices() {
    std::vector<Notice> taken;
    taken.swap(notices_);
    return taken;
}

std::string Tachograph::problem() const {
    if (!save_problem_.empty()) {
        return SavingFailedNote(save_problem_);
    }
    if (!start_problem_.empty()) {
        return start_problem_;
    }
    if (!tick_error_.empty()) {
        return TickErrorNote(tick_error_);
    }
    return {};
}

}  // namespace drovana
